// FMT, DIS and the screen procedures of the DB3 dialect: the designed screen in front of
// the user of the generated application.
#include <algorithm>
#include <string>

#include "common/text_util.h"
#include "compiler/generators.h"
#include "compiler/say_screens.h"

namespace qf {

namespace {

TemplateVars ItemVars(const FieldItem& item) {
    return {{"position", item.position}, {"word", item.word}, {"name", item.name},
            {"picture", item.picture}, {"range", item.range}};
}

// One screen row as the text of a SAY: field markers become blanks, double quotes and
// 1Ah bytes are written so that the string stays closed around them (InDoubleQuotes).
// The text takes whole cells only while its line, with the closing quote, fits a dBASE
// command line: a row full of double quotes would otherwise lose its closing quote.
std::string RowText(const ScreenImage& screen, int row, std::size_t room) {
    std::string text;
    for (int column = 1; column <= 80; ++column) {
        const std::uint8_t c = screen.character(row, column);
        const std::string cell =
            c == kFieldMarker ? std::string(" ") : InDoubleQuotes(std::string(1, static_cast<char>(c)));
        if (text.size() + cell.size() > room) break;
        text += cell;
    }
    return text;
}

// One line per field in an 80-character work text; memo fields have no memory variable
// and are edited in the database field itself.
void EmitFieldLines(ProgramWriter& w, const Compilation& c, std::string_view line) {
    for (int n = 1; n <= c.fields.fieldCount; ++n) {
        const FieldDef& field = c.fields.slot(n);
        if (field.fieldType == "M")
            w.EmitWorkText({{"get", MemoGetLine(field)}}, "$get$");
        else
            w.EmitWorkText(ItemVars(BuildFieldItem(field)), line);
    }
}

}  // namespace

// DB3+ calls the binary module; every other dialect clears the screen and paints it.
TemplateBlock ScreenShowing(const Compilation& c, const std::string& module, const TemplateBlock& painting) {
    if (c.isDb3Plus()) return {"CALL " + module};
    TemplateBlock lines = {"CLEAR"};
    lines.insert(lines.end(), painting.begin(), painting.end());
    return lines;
}

TemplateBlock DataEntryScreen(const Compilation& c) { return ScreenShowing(c, c.bareName, {"DO DB3"}); }
TemplateBlock OutputScreen(const Compilation& c) { return ScreenShowing(c, "ROZAV", {"DO QFO"}); }
TemplateBlock MenuScreen(const Compilation& c) { return ScreenShowing(c, c.menuName, {"DO " + c.menuName}); }

std::string MemoGetLine(const FieldDef& field) {
    const FieldItem item = BuildFieldItem(field);
    return item.position + " GET " + item.name;
}

// A memo is edited in its record: past the last record (where Add stands while a new
// record is typed) there is none, and the memo's place stays blank.
void GenerateFMT(ProgramWriter& w, const Compilation& c) {
    w.BeginProcedure("FMT", "Screen Format file");
    for (int n = 1; n <= c.fields.fieldCount; ++n) {
        const FieldDef& field = c.fields.slot(n);
        if (field.fieldType != "M") {
            w.EmitWorkText(ItemVars(BuildFieldItem(field)), "$position$ $word$ MA_$name$ $picture$ $range$");
            continue;
        }
        w.Emit({{"position", BuildFieldItem(field).position}, {"get", MemoGetLine(field)}}, R"(
            IF EOF()
               $position$ SAY SPACE(4)
            ELSE
               $get$
            ENDIF
        )");
    }
    w.EndProcedure();
}

void GenerateDIS(ProgramWriter& w, const Compilation& c) {
    w.BeginProcedure("DIS", "Display only Format file");
    EmitFieldLines(w, c, "$position$ SAY MA_$name$ $picture$");
    w.EndProcedure();
}

bool GenerateDb3ScreenProcedures(ProgramWriter& w, const Compilation& c) {
    const std::string screenFile = c.params.screenPath.str() + c.bareName + ".SCR";
    const std::optional<Bytes> bytes = ReadFileBytes(screenFile);
    if (!bytes || bytes->size() < kImageBytes) {
        w.Report("File " + c.bareName + ".SCR missing\n");
        return false;
    }
    ScreenImage screen;
    std::copy_n(bytes->begin(), kImageBytes, screen.bytes.begin());
    GenerateDB3(w, c, screen);
    GenerateQFO(w, c);
    GenerateMenuScreen(w, c);
    return true;
}

void GenerateDB3(ProgramWriter& w, const Compilation&, const ScreenImage& screen) {
    w.BeginProcedure("DB3", "Screen Format file for DB3");
    for (int row = 1; row <= 24; ++row) {
        const std::string position = std::to_string(row - 1);
        const std::size_t room = kMaxLine - std::string("@ ,0 SAY \"\"").size() - position.size();
        const std::string text = RowText(screen, row, room);
        if (Trim(text).empty()) continue;
        w.Emit({{"row", position}, {"text", text}}, R"(@ $row$,0 SAY "$text$")");
    }
    w.EndProcedure();
}

void GenerateQFO(ProgramWriter& w, const Compilation&) {
    w.BeginProcedure("QFO", "Screen Format ROZAV for DB3");
    EmitSayLines(w, OutputDefinitionScreen());
    w.EndModule();
}

void GenerateMenuScreen(ProgramWriter& w, const Compilation& c) {
    w.BeginModule(c.menuName);
    w.EmitHeader(c.bareName + ".Mnu", "Screen Format main menu for DB3");
    EmitSayLines(w, MenuHintScreen());
    w.EndModule();
}

}  // namespace qf
