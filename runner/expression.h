#pragma once
// dBASE III expressions: the tokens and the parse to a tree. The parser never evaluates;
// an expression holding a macro (&name) is kept as its text, expanded and parsed when it is
// evaluated.
//
// Precedence, loosest first: .OR., .AND., .NOT. (and !), the relations = <> # < > <= >=
// and $, + and -, * / and %, ** and ^, unary + and -.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runner/value.h"

namespace qf::runner {

struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;
struct FunctionInfo;

// The operators, resolved when parsed (op keeps the text).
enum class Operator : std::uint8_t {
    None, Add, Subtract, Multiply, Divide, Modulo, Power, Contains, And, Or,
    Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Not, Negate, Plus,
};

// Where a name last resolved to a memory variable, for the context that resolved it: valid
// while `scope` is the context's current one (a context starts a new scope whenever
// variables come or go). `variable` is the context's own; nothing when there was none.
struct VariableCache {
    std::uint64_t scope = 0;
    void* variable = nullptr;
};

// Which field of an open table a name last was (WorkArea::openNumber), or that it was none.
struct FieldCache {
    std::uint64_t table = 0;
    std::optional<std::size_t> field;
};

struct Expr {
    enum class Kind {
        Literal,  // value
        Name,     // name: a field of the selected work area, else a memory variable
        Field,    // alias->name (alias "M" is a memory variable)
        Unary,    // op ("-", "+", ".NOT.") on args[0]
        Binary,   // op on args[0] and args[1]
        Call,     // name(args), name the function's full name
        Macro,    // text holding &name, parsed after expansion
    };
    Kind kind = Kind::Literal;
    Value value;
    std::string name;
    std::string alias;
    Operator code = Operator::None;
    const FunctionInfo* function = nullptr;  // Call
    std::string text;
    std::vector<ExprPtr> args;
    int depth = 1;  // levels of the tree from this node down
    mutable VariableCache variable;  // Name, Field of M
    mutable FieldCache field;        // Name
};

// Whether `word` names `keyword`: the same letters in any case, or its first four or more.
bool KeywordMatches(const std::string& word, const std::string& keyword);
// A name as dBASE keeps it: capitals, the first 10 characters.
std::string CanonicalName(const std::string& name);

// Parses the longest expression that starts at `pos` (blanks skipped), leaving `pos` at
// the first character after it (blanks skipped). Throws DbaseError "Syntax error" when no
// expression starts there, "Unknown function" (detail: the name) for a call of a function
// dBASE does not have.
ExprPtr ParseExpressionAt(const std::string& text, std::size_t& pos);
// The whole text as one expression; "Syntax error" when anything is left after it.
ExprPtr ParseExpression(const std::string& text);

// True when the text holds a macro: & followed by a letter or _.
bool HasMacro(const std::string& text);

}  // namespace qf::runner
