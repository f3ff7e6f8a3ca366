#pragma once
// The limits of the interpreter, kept together. Each keeps a hostile or mistaken program
// (endless recursion, a macro naming itself, thousands of nested parentheses) to a dBASE
// error well before the process stack runs out, the sanitizer builds included; no program
// an application needs comes near them.

namespace qf::runner {

// Procedures and programs running at once, the main program included.
inline constexpr int kMaxDoNesting = 64;
inline constexpr const char* kDoNestingMessage = "Allowed DO nesting level exceeded";

// IF, DO WHILE and DO CASE inside one another in one procedure.
inline constexpr int kMaxStructureNesting = 32;
inline constexpr const char* kStructureNestingMessage = "Structure nesting is too deep";

// Levels of one expression's tree: parentheses, function arguments, unary and binary
// operators (a chain of 1+1+...+1 counts each operator).
inline constexpr int kMaxExpressionDepth = 200;
// Macros expanded inside one another: &A whose text holds &B, and so on.
inline constexpr int kMaxMacroDepth = 16;
inline constexpr const char* kExpressionTooComplexMessage = "Expression too complex";

// Statements run without a look at the keyboard before Esc is watched for, and between
// two looks after that: a program that reads keys itself (the menus' INKEY() loops) keeps
// its own Esc.
inline constexpr unsigned kStatementsBeforeEscapeWatch = 20000;
inline constexpr unsigned kStatementsBetweenEscapeLooks = 4096;

}  // namespace qf::runner
