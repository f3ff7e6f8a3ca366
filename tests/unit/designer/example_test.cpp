// The example definition in examples/ is made by this scripted session of the real
// designer: it paints a membership screen, places and defines its fields, fills in the
// system and file forms and saves. The test checks that the committed files are what the
// designer writes today; QF_WRITE_EXAMPLE=<directory> writes them there instead
// (scripts/make_example.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <set>

#include "common/platform/cp437.h"
#include "common/platform/dos_files.h"
#include "common/platform/scripted_console.h"
#include "designer/designer.h"
#include "designer/screens.h"
#include "form_rig.h"
#include "tests/support/scratch_dir.h"

namespace qf {
namespace {

// Builds the key script, keeping track of where the special character screen's cursor
// is so that choosing a character is the arrows a user would press.
class SessionScript {
public:
    std::string keys;

    void Type(const std::string& text) { keys += text; }
    // Home, then down and right: the cursor ends on the cell wherever it was.
    void At(int row, int column) {
        keys += "{Home}";
        for (int r = 1; r < row; ++r) keys += "{Down}";
        for (int c = 1; c < column; ++c) keys += "{Right}";
    }
    void Repeat(const std::string& key, int times) {
        for (int i = 0; i < times; ++i) keys += key;
    }
    // F1, F1, the arrows to the character on the special character screen, Enter: the
    // character is written at the cursor, which moves right.
    void Special(std::uint8_t character) {
        keys += "{F1}{F1}" + PathTo(character) + "{Enter}";
    }
    void Field(int row, int column, int length) {
        At(row, column);
        Repeat("{F5}", length);
    }
    // A line of box drawing from (row, column): first, `middle` times fill, last.
    void Line(int row, std::uint8_t first, std::uint8_t fill, std::uint8_t last) {
        At(row, 1);
        Special(first);
        Special(fill);
        Repeat("{C-Right}", 77);
        Special(last);
    }

private:
    struct Pos {
        int row, column;
        bool operator<(const Pos& o) const { return row != o.row ? row < o.row : column < o.column; }
    };
    Pos chooser_{4, 2};

    static Pos Step(Pos p, const std::string& key) {
        const ScreenImage& chart = SpecialCharScreen();
        do {
            if (key == "{Right}" && ++p.column > 80) { p.column = 1; if (++p.row > 20) p.row = 4; }
            if (key == "{Left}" && --p.column < 1) { p.column = 80; if (--p.row < 4) p.row = 20; }
            if (key == "{Down}" && ++p.row > 20) p.row = 4;
            if (key == "{Up}" && --p.row < 4) p.row = 20;
        } while (chart.character(p.row, p.column) == ' ');
        return p;
    }

    // The shortest arrow path on the chooser to the character.
    std::string PathTo(std::uint8_t character) {
        const ScreenImage& chart = SpecialCharScreen();
        std::map<Pos, std::string> path{{chooser_, ""}};
        std::deque<Pos> queue{chooser_};
        while (!queue.empty()) {
            const Pos p = queue.front();
            queue.pop_front();
            if (chart.character(p.row, p.column) == character) {
                chooser_ = p;
                return path[p];
            }
            for (const char* key : {"{Right}", "{Left}", "{Down}", "{Up}"}) {
                const Pos next = Step(p, key);
                if (path.count(next)) continue;
                path[next] = path[p] + key;
                queue.push_back(next);
            }
        }
        ADD_FAILURE() << "no special character " << int(character);
        return "";
    }
};

constexpr std::uint8_t kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8, kBottomRight = 0xBC;
constexpr std::uint8_t kDouble = 0xCD, kSide = 0xBA, kTeeLeft = 0xCC, kTeeRight = 0xB9;
constexpr std::uint8_t kThinTeeLeft = 0xC7, kThinTeeRight = 0xB6, kThin = 0xC4;

// What one field's form is told, item by item; empty texts keep what the form shows.
struct FieldAnswers {
    int row, column;
    const char* name;
    char origin;
    char type;
    const char* decimals = "";
    const char* editRule = "";
    const char* low = "";
    const char* high = "";
    const char* description = "";
    const char* picture = "";
    const char* initialValue = "";
    const char* calculation = "";
    const char* sameAs = "";
};

std::string Padded(const std::string& text, std::size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// A text item: typed over its whole width, which ends the item by itself; Enter alone
// keeps what the form shows.
std::string TextItem(const char* text, std::size_t width) { return text[0] ? Padded(text, width) : "{Enter}"; }

// Keys for the field form, from item 1 to the Esc that closes it.
std::string DefineField(const FieldAnswers& a) {
    std::string k = "{F6}{Enter}";  // Field Number stays
    k += a.sameAs[0] ? std::string(a.sameAs) : "{Enter}";  // two digits fill the box
    k += Padded(a.name, 7);
    k += std::string(1, a.origin);  // asked while the type is still the default C
    k += std::string(1, a.type);
    if (a.origin != 'C') k += "{Enter}";  // the file name stays the database's
    if (a.type == 'N') k += a.decimals[0] ? std::string(a.decimals) + "{Enter}" : "{Enter}";
    if (a.origin == 'F' && a.type != 'M') k += TextItem(a.editRule, 40);
    if (a.type == 'D') k += std::string(a.low) + a.high;  // six digits fill "99/99/99"
    if (a.type == 'N') k += std::string(a.low) + "{Enter}" + a.high + "{Enter}";
    k += TextItem(a.description, 76);
    if (a.type != 'M') {
        k += TextItem(a.picture, 75);
        k += TextItem(a.initialValue, 75);
        k += TextItem(a.calculation, 75);
    }
    return k + "{Esc}";
}

struct ExampleField {
    FieldAnswers answers;
    int length;
};

const ExampleField kFields[] = {
    {{5, 16, "MEMNO", 'F', 'C', "", "VAL(MA_MEMNO) = 0", "", "", "Membership number, five digits", "99999"}, 5},
    {{5, 42, "JOINED", 'F', 'D', "", "", "010150", "123199", "Date the member joined the club"}, 8},
    {{5, 73, "ACTIVE", 'F', 'L', "", "", "", "", "Is the membership active (Y/N)?", "Y", ".T."}, 1},
    {{6, 16, "LNAME", '0', 'C', "", "", "", "", "Last name of the member", "@!"}, 20},
    {{6, 55, "FNAME", '1', 'C', "", "", "", "", "First name of the member"}, 15},
    {{7, 16, "STREET", 'F', 'C', "", "", "", "", "Street address"}, 30},
    {{8, 16, "CITY", 'F', 'C', "", "", "", "", "City", "", "\"Riverside\""}, 20},
    {{8, 45, "STATE", 'F', 'C', "", "%FIND(STATES)", "", "", "State, two letters", "!!", "\"CA\""}, 2},
    {{8, 55, "ZIP", 'F', 'C', "", "", "", "", "Zip code", "99999-9999"}, 10},
    {{9, 16, "PHONE", 'F', 'C', "", "", "", "", "Home telephone", "(999)999-9999"}, 13},
    {{11, 16, "CLASS", 'F', 'C', "", "%LIST(ASJ)", "", "", "Membership class: Adult, Senior or Junior", "!", "\"A\""}, 1},
    {{12, 16, "NOTES", 'F', 'M', "", "", "", "", "Notes on the member"}, 4},
    {{13, 16, "DUES", 'C', 'N', "2", "", "", "", "Annual dues by class", "9999.99", "",
      "IIF(MA_CLASS=\"S\",45.00,IIF(MA_CLASS=\"J\",25.00,60.00))"}, 7},
    {{13, 39, "PAID", 'F', 'N', "2", "MA_PAID > MA_DUES", "0", "9999", "Dues paid this year", "9999.99"}, 7},
    {{13, 63, "BALANCE", 'D', 'N', "", "", "", "", "Dues still to pay", "9999.99", "", "MA_DUES-MA_PAID", "14"}, 7},
};

std::string SessionKeys() {
    SessionScript s;
    s.Type("{Enter}");  // leaves the title screen

    // The frame: a double box with a double divider under the title and a thin one
    // between the address and the dues.
    s.Line(1, kTopLeft, kDouble, kTopRight);
    s.Line(4, kTeeLeft, kDouble, kTeeRight);
    s.Line(10, kThinTeeLeft, kThin, kThinTeeRight);
    s.Line(15, kBottomLeft, kDouble, kBottomRight);
    for (int column : {1, 80}) {
        for (int row : {2, 5, 11}) {
            s.At(row, column);
            s.Special(kSide);
            s.At(row, column);
            const int until = row == 2 ? 4 : row == 5 ? 10 : 15;
            s.Repeat("{C-PgDn}", until - row);
        }
    }

    s.At(2, 30);
    s.Type("RIVERSIDE TENNIS CLUB");
    s.At(3, 33);
    s.Type("Membership List");
    s.At(5, 3);
    s.Type("Member No..:");
    s.At(5, 30);
    s.Type("Joined....:");
    s.At(5, 65);
    s.Type("Active:");
    s.At(6, 3);
    s.Type("Last Name..:");
    s.At(6, 43);
    s.Type("First Name:");
    s.At(7, 3);
    s.Type("Street.....:");
    s.At(8, 3);
    s.Type("City.......:");
    s.At(8, 38);
    s.Type("State:");
    s.At(8, 50);
    s.Type("Zip:");
    s.At(9, 3);
    s.Type("Phone......:");
    s.At(11, 3);
    s.Type("Class......:");
    s.At(11, 20);
    s.Type("(A)dult  (S)enior  (J)unior");
    s.At(12, 3);
    s.Type("Notes......:");
    s.At(12, 23);
    s.Type("(Ctrl+PgDn to edit)");
    s.At(13, 3);
    s.Type("Annual Dues:");
    s.At(13, 31);
    s.Type("Paid:");
    s.At(13, 51);
    s.Type("Balance:");
    s.At(14, 3);
    s.Type("PgUp/PgDn: previous/next member");

    for (const ExampleField& f : kFields) s.Field(f.answers.row, f.answers.column, f.length);
    for (const ExampleField& f : kFields) {
        s.At(f.answers.row, f.answers.column);
        s.Type(DefineField(f.answers));
    }

    // The system: name (also the screen name), date, programmer, holder, description
    // and the modules (all but the help module).
    s.Type("{F10}P");
    s.Type("MEMBERS ");
    s.Type("1988");
    s.Type("Ann Whitfield{Enter}");
    s.Type(Padded("Riverside Tennis Club", 50));
    s.Type("Members, classes and dues of the Riverside Tennis Club{Enter}");
    s.Type("YYYYYYN");  // PRG ADD CAL DIS FMT FND HLP
    // The database: renaming WORK to MEMBERS moves every field with it.
    s.Type("{F10}");
    s.Type("MEMBERS ");
    s.Type("MEMNAME ");
    s.Type("membership list{Enter}");
    s.Type("member{Esc}");

    s.Type("{F10}S{Enter}");  // saved under the system name
    s.Type("{F10}Q");
    return s.keys;
}

const char* const kExampleFiles[] = {"MEMBERS.SCR", "MEMBERS.BIN", "MEMBERS.Spr", "MEMBERS.FLD", "MEMBERS.SPM",
                                     "QF.PRM"};

TEST(Example, TheDesignerWritesTheExampleDefinition) {
    const std::string keys = SessionKeys();
    std::map<std::string, Bytes> written;
    {
        testing::ScratchDir dir;
        ScriptedConsole console(keys);
        Designer designer(console);
        const bool quit = designer.RunUntilScriptEnds();
        if (!quit)
            for (int row = 1; row <= 25; ++row) std::printf("%2d|%s|\n", row, Cp437ToUtf8(RowText(console.video(), row)).c_str());
        ASSERT_TRUE(quit) << "the session did not reach Quit";
        for (const char* name : kExampleFiles) {
            auto bytes = ReadFileBytes(name);
            ASSERT_TRUE(bytes) << name;
            written[name] = *bytes;
        }
        EXPECT_EQ(designer.fieldTable.fieldCount, 15);
    }
    EXPECT_EQ(written["MEMBERS.FLD"].size(), 15u * 409u);
    const FieldDef notes = DecodeField(written["MEMBERS.FLD"].data() + 11 * 409);
    EXPECT_EQ(notes.fieldType, "M");
    const FieldDef balance = DecodeField(written["MEMBERS.FLD"].data() + 14 * 409);
    EXPECT_EQ(balance.origin, "D");
    EXPECT_EQ(balance.decimals, 2);  // from Same As PAID
    EXPECT_EQ(balance.fileName, "MEMBERS ");
    const SystemDef system = DecodeSystem(written["MEMBERS.SPM"].data());
    EXPECT_EQ(system.files[0].recordNoun, PadRight("member", 20));
    EXPECT_EQ(system.flag(6), "N");

    const std::filesystem::path examples = std::filesystem::path(QF_SOURCE_DIR) / "examples";
    if (const char* target = std::getenv("QF_WRITE_EXAMPLE")) {
        for (const auto& [name, bytes] : written) {
            std::FILE* out = std::fopen((std::filesystem::path(target) / name).c_str(), "wb");
            ASSERT_TRUE(out) << name;
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
        return;
    }
    for (const auto& [name, bytes] : written) {
        const auto committed = ReadFileBytes((examples / name).string());
        ASSERT_TRUE(committed) << "examples/" << name << " is missing: run scripts/make_example.sh";
        EXPECT_EQ(*committed, bytes) << "examples/" << name << " differs: run scripts/make_example.sh";
    }
}

}  // namespace
}  // namespace qf
