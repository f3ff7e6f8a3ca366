#pragma once
// The program-text writer: every line of generated dBASE text passes through here. It
// owns the open program file, the indentation, the line counts, the comment block and
// module header, the PROCEDURE start and end with their report lines, and the builder
// of a field's @ SAY/GET pieces.
//
// Generated text is written as templates that read like their output:
//
//     w.Emit({{"index", index}}, R"(
//     IF .NOT. File("$index$.NDX")
//        @24,0 SAY SPACE(78)
//     ENDIF
//     )");
//
// Every template line is exactly one output line. The indentation common to the
// template's lines is the C++ source's and is removed; what is left in front of a line
// is put there by the writer, on top of its own level. $name$ is replaced by the value
// of name (never rescanned), $$ is one "$"; a name without a value is a hard error.
// A line that holds nothing but $name$ of a block stands for the block's lines, each
// written at that line's indentation (the lines that show a screen, by dialect).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/defstore.h"
#include "common/platform/dos_files.h"
#include "compiler/compilation.h"
#include "compiler/dbase_text.h"

namespace qf {

// A template's values, looked up by name (a handful each, so a list is quicker than a map).
using TemplateVars = std::vector<std::pair<std::string, std::string>>;
using TemplateBlock = std::vector<std::string>;
using TemplateBlocks = std::map<std::string, TemplateBlock, std::less<>>;

// The longest line dBASE III reads (indentation included), and the work text in which
// most generator lines are assembled. Generators keep their lines within kMaxLine;
// EmitLine cuts a longer one as the last resort and counts it.
inline constexpr std::size_t kMaxLine = 254;
inline constexpr std::size_t kWorkText = 80;
inline constexpr int kIndentStep = 3;

// The text cut to at most limit characters.
std::string CutText(std::string text, std::size_t limit);
// A line assembled in the 80-character work text. Beyond 80 only blanks are dropped: a
// line whose text goes on is kept whole (up to the kMaxLine of EmitLine), because a cut
// would leave a quoted string unclosed or shorten a clause or name.
void FitWorkText(std::string& text);

// Thrown for a template that names a value it was not given, or is malformed.
class TemplateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The five pieces of an @ command for one field. None is cut: the longest, a picture
// clause of 76 characters, still leaves its line within what dBASE reads.
struct FieldItem {
    std::string position;  // "@5,10": row and column counted from 0
    std::string word;      // "SAY" for Display and Calc fields, otherwise "GET"
    std::string name;      // trimmed field name
    std::string picture;   // PICTURE "..." with the trimmed picture, or empty (another
                           // delimiter when the picture holds a double quote)
    std::string range;     // " RANGE 1,100" for N and D file fields, or empty; a blank
                           // bound is the widest the field takes (" RANGE -99,100")
};
FieldItem BuildFieldItem(const FieldDef& field);


class ProgramWriter {
public:
    // The lifetime of `compilation` must exceed that of the writer.
    explicit ProgramWriter(const Compilation& compilation);
    ~ProgramWriter();

    // Creates (replaces) the program file; text is committed by Close.
    void Create(const std::string& dosName);
    // Writes to an output the caller opened (tests, devices).
    void Attach(std::unique_ptr<TextOutput> output);
    void Close();
    bool isOpen() const { return output_ != nullptr; }

    // Indentation (at most 80 blanks) and the text, cut at kMaxLine, then CR LF; counts
    // one line.
    void EmitLine(std::string_view text);
    void IndentIn() { indentation_ += kIndentStep; }
    void IndentOut() { indentation_ -= kIndentStep; }
    int indentation() const { return indentation_; }

    // A template as described above.
    void Emit(const TemplateVars& vars, const TemplateBlocks& blocks, std::string_view text);
    void Emit(const TemplateVars& vars, std::string_view text) { Emit(vars, {}, text); }
    void Emit(std::string_view text) { Emit({}, {}, text); }
    // The same, each line assembled in an 80-character work text (FitWorkText).
    void EmitWorkText(const TemplateVars& vars, std::string_view text);

    // "*", "* " + text, "*".
    void EmitComment(const std::string& text);
    // The 20-line module header block.
    void EmitHeader(const std::string& moduleText, const std::string& description);
    // Reports "Creating NAME.CODE " and emits the PROCEDURE line, which is not counted.
    void BeginModule(const std::string& code);
    // Three empty lines, then the count on the report line; adds it to the total.
    void EndModule();
    // BeginModule(code) and the header of module bare name + "." + code.
    void BeginProcedure(const std::string& code, const std::string& description);
    // "RETURN" and EndModule.
    void EndProcedure();

    // The main program counts its own lines: reset at its start, reported at its end.
    void ResetLineCount() { lineCount_ = 0; }
    // Reports the count right-aligned in 4, " lines." and a line end; adds it to the total.
    void ReportLineCount();
    std::int16_t lineCount() const { return lineCount_; }
    // Lines that EmitLine had to cut: none, for every definition.
    int cutLines() const { return cutLines_; }
    std::int16_t totalLines() const { return totalLines_; }

    // A screen line of the compiler's report (no line end unless the text has one).
    void Report(const std::string& text) const;

    const Compilation& compilation() const { return compilation_; }

private:
    void EmitTemplate(const TemplateVars& vars, const TemplateBlocks& blocks, std::string_view text,
                      bool workText);

    const Compilation& compilation_;
    std::unique_ptr<TextOutput> output_;
    int indentation_ = 0;
    std::int16_t lineCount_ = 0;
    std::int16_t totalLines_ = 0;
    int cutLines_ = 0;
    int countWidth_ = 4;     // of the count on the listing line of the current module
    std::string line_;       // the line EmitLine writes, kept for its room
    std::string assembled_;  // a template line with its values put in
};

}  // namespace qf
