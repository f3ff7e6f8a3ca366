#include "common/screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "common/platform/runtime_error.h"
#include "common/platform/scripted_console.h"
#include "tests/support/scratch_dir.h"

namespace qf {
namespace {

class ScreenTest : public ::testing::Test {
protected:
    ScriptedConsole console;
    Screen screen{console};
    const VideoBuffer& video() const { return console.video(); }
};

TEST_F(ScreenTest, WriteAtWritesCharactersWithTheAttribute) {
    screen.SetCursor(7, 33);
    screen.WriteAt(3, 5, "Hello", 0x70);
    EXPECT_EQ(RowText(video(), 3, 4, 10), " Hello ");
    for (int column = 5; column <= 9; ++column) EXPECT_EQ(video().at(3, column).attribute, 0x70);
    EXPECT_EQ(video().at(3, 10).attribute, 0x07);
    EXPECT_EQ(screen.cursorRow(), 7);
    EXPECT_EQ(screen.cursorColumn(), 33);
}

TEST_F(ScreenTest, WriteAtWrapsToTheNextRowAndFromRow25ToRow1) {
    screen.WriteAt(10, 78, "abcde", kNormalAttr);
    EXPECT_EQ(RowText(video(), 10, 78, 80), "abc");
    EXPECT_EQ(RowText(video(), 11, 1, 3), "de ");

    screen.WriteAt(25, 79, "wxyz", kNormalAttr);
    EXPECT_EQ(RowText(video(), 25, 79, 80), "wx");
    EXPECT_EQ(RowText(video(), 1, 1, 3), "yz ");
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(ScreenTest, WriteAtCutsTextTo80Characters) {
    screen.WriteAt(2, 1, std::string(80, 'a') + "bc", kNormalAttr);
    EXPECT_EQ(RowText(video(), 2), std::string(80, 'a'));
    EXPECT_EQ(RowText(video(), 3, 1, 2), "  ");
}

TEST_F(ScreenTest, CellReadersAndWriters) {
    screen.WriteCell(4, 80, 0xC9, 0x8F);
    Screen::CellValue cell = screen.ReadCell(4, 80);
    EXPECT_EQ(cell.character, 0xC9);
    EXPECT_EQ(cell.attribute, 0x8F);

    screen.WriteAttr(4, 80, 0x1E);
    cell = screen.ReadCell(4, 80);
    EXPECT_EQ(cell.character, 0xC9);
    EXPECT_EQ(cell.attribute, 0x1E);

    screen.WriteAttr(25, 1, 0x70);
    EXPECT_EQ(screen.ReadCell(25, 1).character, ' ');
    EXPECT_EQ(screen.ReadCell(25, 1).attribute, 0x70);
}

TEST_F(ScreenTest, CellsOffTheScreenAreBlankAndKeepNothing) {
    for (int row = 1; row <= 25; ++row) screen.WriteAt(row, 1, std::string(80, 'o'), 0x1E);
    const std::pair<int, int> outside[] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}, {-5, -5}, {255, 255}, {25, 81}};
    for (const auto& [row, column] : outside) {
        screen.WriteCell(row, column, 'x', 0x70);
        screen.WriteAttr(row, column, 0x70);
        EXPECT_EQ(screen.ReadCell(row, column).character, ' ') << row << "," << column;
        EXPECT_EQ(screen.ReadCell(row, column).attribute, 0x07) << row << "," << column;
    }
    screen.WriteAt(200, 3, "far away", kNormalAttr);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(RowText(video(), row), std::string(80, 'o')) << row;
        for (int column = 1; column <= 80; ++column) ASSERT_EQ(video().at(row, column).attribute, 0x1E);
    }
}

// Saved rows come back cell for cell with the cursor; the rows outside them keep what
// was drawn since, the 25th row included.
TEST_F(ScreenTest, SavedRowsArePutBackWithTheCursor) {
    const auto paint = [&](std::uint8_t base) {
        for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column)
                screen.WriteCell(row, column, static_cast<std::uint8_t>(base + row * 7 + column),
                                 static_cast<std::uint8_t>(base + row + column));
    };
    for (const auto& [first, last] : {std::pair{1, 25}, std::pair{24, 25}, std::pair{3, 3}}) {
        SCOPED_TRACE(std::to_string(first) + "-" + std::to_string(last));
        paint(0);
        screen.SetCursor(12, 40);
        const Screen::SavedRows saved = screen.SaveRows(first, last);
        paint(50);
        screen.SetCursor(25, 1);
        screen.RestoreRows(saved);
        for (int row = 1; row <= 25; ++row) {
            const std::uint8_t base = row >= first && row <= last ? 0 : 50;
            for (int column = 1; column <= 80; ++column) {
                ASSERT_EQ(video().at(row, column).character, static_cast<std::uint8_t>(base + row * 7 + column))
                    << row << "," << column;
                ASSERT_EQ(video().at(row, column).attribute, static_cast<std::uint8_t>(base + row + column))
                    << row << "," << column;
            }
        }
        EXPECT_EQ(screen.cursorRow(), 12);
        EXPECT_EQ(screen.cursorColumn(), 40);
    }
}

TEST_F(ScreenTest, CaptureAndShowMoveRows1To24Only) {
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column)
            screen.WriteCell(row, column, static_cast<std::uint8_t>(row * 7 + column), static_cast<std::uint8_t>(row + column));
    ScreenImage image;
    screen.CaptureScreen(image);
    EXPECT_EQ(image.bytes.size(), 3840u);
    EXPECT_EQ(image.bytes[0], 1 * 7 + 1);
    EXPECT_EQ(image.bytes[1], 2);
    EXPECT_EQ(image.bytes[ScreenImage::offset(24, 80)], static_cast<std::uint8_t>(24 * 7 + 80));
    EXPECT_EQ(image.bytes[3839], 24 + 80);

    ScriptedConsole other;
    Screen otherScreen{other};
    otherScreen.WriteAt(25, 1, "message line", 0x8F);
    otherScreen.ShowScreen(image);
    ScreenImage copy;
    otherScreen.CaptureScreen(copy);
    EXPECT_EQ(copy, image);
    EXPECT_EQ(RowText(other.video(), 25, 1, 12), "message line");
    EXPECT_EQ(other.video().at(25, 1).attribute, 0x8F);

    otherScreen.ClearScreen();
    otherScreen.ShowScreenCopy(image);
    otherScreen.CaptureScreen(copy);
    EXPECT_EQ(copy, image);
}

struct DisplayCase {
    const char* name;
    DisplayCheck found;
    const char* reason;  // empty when the program goes on
    std::uint16_t segment;
};

void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.name; }

DisplayCheck Found(DisplayType type, int rows, int columns, bool input = true, bool output = true,
                   const char* term = "xterm") {
    DisplayCheck found;
    found.type = type;
    found.rows = rows;
    found.columns = columns;
    found.inputIsTerminal = input;
    found.outputIsTerminal = output;
    found.terminalName = term;
    return found;
}

class CheckDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(CheckDisplayTest, StopsOrRecordsTheDisplay) {
    const DisplayCase& c = GetParam();
    ScriptedConsole console;
    Screen screen{console};
    console.display = c.found;
    if (*c.reason) {
        try {
            screen.CheckDisplay();
            FAIL() << "the display check let the program go on";
        } catch (const DisplayUnusable& unusable) {
            EXPECT_EQ(unusable.reason, c.reason);
        }
    } else {
        EXPECT_NO_THROW(screen.CheckDisplay());
        EXPECT_EQ(screen.videoSegment(), c.segment);
        EXPECT_EQ(screen.displayType(), c.found.type);
    }
    // The program's main says it; nothing is drawn or written before.
    EXPECT_EQ(console.outsideText, "");
    EXPECT_EQ(console.video().at(1, 1).character, ' ');
}

INSTANTIATE_TEST_SUITE_P(
    Displays, CheckDisplayTest,
    ::testing::Values(
        DisplayCase{"NoTerminal", Found(DisplayType::Unknown, 25, 80, false, false),
                    "needs a terminal: standard input and output are not one.", 0},
        DisplayCase{"InputNoTerminal", Found(DisplayType::Unknown, 25, 80, false, true),
                    "needs a terminal: standard input is not one.", 0},
        DisplayCase{"OutputNoTerminal", Found(DisplayType::Colour80, 25, 80, true, false),
                    "needs a terminal: standard output is not one.", 0},
        DisplayCase{"UnknownType", Found(DisplayType::Unknown, 25, 80, true, true, "dumb"),
                    "needs a terminal it can drive full-screen: TERM=dumb is not one.", 0},
        DisplayCase{"NoTermName", Found(DisplayType::Unknown, 25, 80, true, true, ""),
                    "needs a terminal it can drive full-screen: TERM is not set.", 0},
        DisplayCase{"Colour40", Found(DisplayType::Colour40, 25, 80),
                    "needs a terminal of at least 80 x 25 (this one is 40 x 25).", 0},
        DisplayCase{"Narrow", Found(DisplayType::Colour80, 25, 79),
                    "needs a terminal of at least 80 x 25 (this one is 79 x 25).", 0},
        DisplayCase{"Short", Found(DisplayType::Mono80, 24, 132),
                    "needs a terminal of at least 80 x 25 (this one is 132 x 24).", 0},
        DisplayCase{"Small", Found(DisplayType::Colour80, 20, 60),
                    "needs a terminal of at least 80 x 25 (this one is 60 x 20).", 0},
        DisplayCase{"Mono", Found(DisplayType::Mono80, 25, 80), "", 0xB000},
        DisplayCase{"Colour", Found(DisplayType::Colour80, 25, 80), "", 0xB800},
        DisplayCase{"LargeColour", Found(DisplayType::Colour80, 50, 200), "", 0xB800}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, GetKeyHandsBackKeyTriples) {
    struct Case {
        const char* script;
        Key expected;
    };
    const Case cases[] = {
        {"{F1}", {true, 0xC9, 1}},       {"{F10}", {true, 0xD2, 10}},
        {"{Home}", {true, 0xD3, 11}},    {"{PgUp}", {true, 0xD4, 12}},
        {"{PgDn}", {true, 0xD5, 13}},    {"{End}", {true, 0xD6, 14}},
        {"{Right}", {true, 0xD7, 15}},   {"{Left}", {true, 0xD8, 16}},
        {"{Up}", {true, 0xD9, 17}},      {"{Down}", {true, 0xDA, 18}},
        {"{Ins}", {true, 0xDB, 19}},     {"{Del}", {true, 0xDC, 20}},
        {"{C-PgUp}", {true, 0xDD, 21}},  {"{C-PgDn}", {true, 0xDE, 22}},
        {"{C-Right}", {true, 0xDF, 23}}, {"{C-Left}", {true, 0xE0, 24}},
        {"{BTab}", {true, 0xE1, 25}},    {"{Alt-X}", {true, 0x2D, 0}},
        {"{Alt-q}", {true, 0x10, 0}},    {"{Alt-1}", {true, 0x78, 0}},
        {"a", {false, 'a', 0}},          {"{Enter}", {false, 0x0D, 0}},
        {"{Esc}", {false, 0x1B, 0}},     {"{Tab}", {false, 0x09, 0}},
        {"{BS}", {false, 0x08, 0}},      {"{C-c}", {false, 0x03, 0}},
        {"{C-R}", {false, 0x12, 0}},     {"{xE9}", {false, 0xE9, 0}},
        {"{{", {false, '{', 0}},         {"}", {false, '}', 0}},
    };
    for (const Case& c : cases) console.addKeys(c.script);
    for (const Case& c : cases) EXPECT_EQ(screen.GetKey(), c.expected) << c.script;
    EXPECT_THROW(screen.GetKey(), ScriptExhausted);
}

TEST(KeyNameTest, NamesByCode) {
    const char* expected[26] = {"BadK", "F1",   "F2",   "F3",   "F4",   "F5",   "F6",
                                "F7",   "F8",   "F9",   "F10",  "Home", "PgUp", "PgDn",
                                "End",  "R.A.", "L.A.", "U.A.", "D.A.", "Ins",  "Del",
                                "^Pup", "^Pdn", "^RA",  "^LA",  "Btab"};
    for (int code = 0; code < 26; ++code) EXPECT_STREQ(KeyName(static_cast<std::uint8_t>(code)), expected[code]);
}

TEST_F(ScreenTest, PressAnyKeyEndsTheProgramAfterOneKey) {
    console.addKeys("x{F1}");
    screen.SetCursor(3, 1);
    try {
        screen.PressAnyKey();
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.code, 0);
    }
    EXPECT_EQ(RowText(video(), 3, 1, 31), "Press any key to continue..... ");
    EXPECT_EQ(console.keysLeft(), 1u);
    EXPECT_EQ(screen.cursorRow(), 4);
}

TEST_F(ScreenTest, ConsoleLinesWrapAndScroll) {
    screen.ClearScreen();
    screen.ConsoleLine(std::string(80, 'a'));
    EXPECT_EQ(screen.cursorRow(), 2);  // a full line takes one row
    EXPECT_EQ(screen.cursorColumn(), 1);
    screen.ConsoleLine(std::string(85, 'b'));
    EXPECT_EQ(RowText(video(), 2), std::string(80, 'b'));
    EXPECT_EQ(RowText(video(), 3, 1, 6), "bbbbb ");
    EXPECT_EQ(screen.cursorRow(), 4);

    for (int line = 4; line <= 25; ++line) screen.ConsoleLine("line " + std::to_string(line));
    // Row 1 scrolled away; every row moved up by one, row 25 blank.
    EXPECT_EQ(RowText(video(), 1), std::string(80, 'b'));
    EXPECT_EQ(RowText(video(), 2, 1, 6), "bbbbb ");
    EXPECT_EQ(RowText(video(), 24, 1, 7), "line 25");
    EXPECT_EQ(RowText(video(), 25), std::string(80, ' '));
    EXPECT_EQ(screen.cursorRow(), 25);

    screen.ConsoleWrite("x", 0x70);
    EXPECT_EQ(video().at(25, 1).character, 'x');
    EXPECT_EQ(video().at(25, 1).attribute, 0x70);
    EXPECT_EQ(screen.cursorColumn(), 2);
}

TEST_F(ScreenTest, ClearScreenBlanksAll25Rows) {
    screen.WriteAt(25, 1, "zz", 0x70);
    screen.SetCursor(9, 9);
    screen.ClearScreen();
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(video(), row), std::string(80, ' '));
    EXPECT_EQ(video().at(25, 1).attribute, 0x07);
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ReadLineTest, EchoesAndEditsWithBackspace) {
    struct Case {
        const char* prompt;
        const char* keys;
        int maxLength;
        const char* line;
        const char* row;  // row 5 from column 1 afterwards
        int cursorColumn;
    };
    const Case cases[] = {
        {"Paint Color:", "ab{BS}{F1}c{Esc}{Enter}", 80, "ac", "Paint Color:ac ", 15},
        {">", "{BS}{BS}x{Enter}", 80, "x", ">x ", 3},  // never erases the prompt
        {"", "abcdef{Enter}", 3, "abc", "abc ", 4},
    };
    for (const Case& c : cases) {
        ScriptedConsole console(c.keys);
        Screen screen{console};
        screen.SetCursor(5, 1);
        screen.ConsoleWrite(c.prompt);
        EXPECT_EQ(screen.ReadLine(c.maxLength), c.line) << c.keys;
        EXPECT_EQ(RowText(console.video(), 5, 1, static_cast<int>(std::string(c.row).size())), c.row) << c.keys;
        EXPECT_EQ(screen.cursorColumn(), c.cursorColumn) << c.keys;
    }
}

TEST_F(ScreenTest, ReadLineBackspaceCrossesAWrappedRow) {
    screen.SetCursor(5, 1);
    console.addKeys(std::string(81, 'a') + "{BS}{BS}z{Enter}");
    EXPECT_EQ(screen.ReadLine(100), std::string(79, 'a') + "z");
    EXPECT_EQ(RowText(video(), 5), std::string(79, 'a') + "z");
    EXPECT_EQ(RowText(video(), 6, 1, 1), " ");
}

TEST_F(ScreenTest, BeepRingsTheBellWithoutWaiting) {
    console.nowMs = 40;
    screen.Beep();
    ASSERT_EQ(console.bells.size(), 1u);
    EXPECT_EQ(console.bells[0], 40);
    EXPECT_EQ(console.nowMs, 40);
}

TEST(ParseKeyScriptTest, NamedKeysAndPlainCharacters) {
    const std::vector<ScriptedKey> keys = ParseKeyScript("{F1}ab{Enter}{C-a}{x41}");
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[0].key, Key::Extended(kF1));
    EXPECT_EQ(keys[1].key, Key::Plain('a'));
    EXPECT_EQ(keys[2].key, Key::Plain('b'));
    EXPECT_EQ(keys[3].key, Key::Plain(0x0D));
    EXPECT_EQ(keys[4].key, Key::Plain(0x01));
    EXPECT_EQ(keys[5].key, Key::Plain('A'));
    for (const ScriptedKey& k : keys) EXPECT_EQ(k.delayMs, 0);
    EXPECT_TRUE(ParseKeyScript("").empty());
}

TEST(ParseKeyScriptTest, WaitDelaysTheNextKeyOnTheVirtualClock) {
    const std::vector<ScriptedKey> keys = ParseKeyScript("a{wait 100}{wait 50}b");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].delayMs, 150);

    ScriptedConsole console("a{wait 100}b");
    EXPECT_TRUE(console.keyWaiting());
    EXPECT_EQ(console.readKey(), Key::Plain('a'));
    EXPECT_FALSE(console.keyWaiting());
    console.sleepMs(60);
    EXPECT_FALSE(console.keyWaiting());
    console.sleepMs(40);
    EXPECT_TRUE(console.keyWaiting());
    EXPECT_EQ(console.readKey(), Key::Plain('b'));
    EXPECT_EQ(console.nowMs, 100);

    // Reading a key that has not arrived yet waits for it.
    ScriptedConsole waiting("{wait 250}x");
    EXPECT_EQ(waiting.readKey(), Key::Plain('x'));
    EXPECT_EQ(waiting.nowMs, 250);
}

TEST(ParseKeyScriptTest, MalformedScriptsThrow) {
    const char* bad[] = {"{F1", "{Nope}", "{}", "{C-1}", "{xG1}", "{x4}", "{wait}", "{wait x}",
                         "{wait 5x}", "{wait -5}", "{wait 99999999999999999999}"};
    for (const char* script : bad) EXPECT_THROW(ParseKeyScript(script), std::invalid_argument) << script;
}

// Each test runs in a fresh temporary directory.
class ScreenFileTest : public ::testing::Test {
protected:
    testing::ScratchDir dir;
    static void WriteBytes(const std::string& name, std::size_t count) {
        std::ofstream out(name, std::ios::binary);
        for (std::size_t i = 0; i < count; ++i) out.put(static_cast<char>(i % 251));
    }
    static ScreenImage Sample() {
        ScreenImage image;
        for (std::size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = static_cast<std::uint8_t>(i % 253);
        return image;
    }
};

TEST_F(ScreenFileTest, SaveWritesExactlyTheImageAndLoadReadsItBack) {
    const ScreenImage image = Sample();
    ASSERT_TRUE(SaveScreenFile("ORDERS.SCR", image));
    EXPECT_EQ(std::filesystem::file_size("ORDERS.SCR"), 3840u);
    ScreenImage loaded;
    EXPECT_TRUE(LoadScreenFile("orders.scr", loaded));
    EXPECT_EQ(loaded, image);
}

TEST_F(ScreenFileTest, LoadNeedsAtLeast3840Bytes) {
    struct Case {
        std::size_t size;
        bool loads;
    };
    for (const Case c : {Case{0, false}, Case{3839, false}, Case{3840, true}, Case{4000, true}}) {
        WriteBytes("A.SCR", c.size);
        ScreenImage image;
        EXPECT_EQ(LoadScreenFile("A.SCR", image), c.loads) << c.size;
        if (c.loads) {
            for (std::size_t i = 0; i < 3840; ++i) ASSERT_EQ(image.bytes[i], i % 251) << c.size;
        }
    }
    ScreenImage image;
    EXPECT_FALSE(LoadScreenFile("MISSING.SCR", image));
}

TEST_F(ScreenFileTest, SaveFailsWhereTheFileCannotBeCreated) {
    EXPECT_FALSE(SaveScreenFile("NODIR\\A.SCR", Sample()));
    EXPECT_FALSE(std::filesystem::exists("NODIR"));
}

}  // namespace
}  // namespace qf
