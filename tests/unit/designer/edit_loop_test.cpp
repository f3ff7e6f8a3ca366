/*
 * Checks the edit loop itself: the blank start, the status line, cursor movement, painting,
 * refused keys, the help and character screens, and the title screen before them. Tests on
 * DesignerTest begin past the title, because its set-up sends Esc, while TitleScreenTest sends
 * nothing and so meets the title on its first run. Fixed screens are compared as whole images
 * where they appear in a dialogue, and their layout is checked cell by cell or by searching parts
 * of a row.
 */
#include "designer_harness.h"

#include "designer/screens.h"

namespace qf::testing {
namespace {

TEST_F(DesignerTest, StartsOnABlankCanvasWithTheStatusLine) {
    // The left part is 14 characters and 45 blanks follow, so the paint text starts in column 60
    // and the help hint in column 70. The attribute checks below rely on these columns.
    EXPECT_EQ(Text(25), "R: 1 C: 1 L:80" + std::string(45, ' ') + "PAINT OFF F1 = HELP  ");
    EXPECT_EQ(At(25, 60).attribute, 7);  // the paint text is in the paint attribute
    EXPECT_EQ(At(25, 70).attribute, kNormalAttr);
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(Text(row), std::string(80, ' '));
    EXPECT_EQ(At(12, 40).attribute, kNormalAttr);
    EXPECT_EQ(Cursor(), (CellPosition{1, 1}));
    EXPECT_FALSE(designer.changed);
    EXPECT_EQ(designer.fieldTable.fieldCount, 0);
    EXPECT_EQ(designer.system.files[0].databaseName, "WORK    ");
}

struct MoveCase {
    const char* name;
    CellPosition from;
    const char* keys;
    CellPosition to;
};

class CursorMoves : public DesignerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CursorMoves, WrapAcrossRowsAndTheCanvas) {
    const MoveCase& c = GetParam();
    Goto(c.from.row, c.from.column);
    Keys(c.keys);
    EXPECT_EQ(Cursor(), c.to) << c.name;
}

// Tab steps ten cells along the canvas as if its rows were one line: from column 75, 75 + 10 = 85
// is column 5 of the next row. Shift+Tab from (1, 5) goes ten back, past the top, to column 75 of
// row 24.
INSTANTIATE_TEST_SUITE_P(
    Designer, CursorMoves,
    ::testing::Values(MoveCase{"right at the last cell", {24, 80}, "{Right}", {1, 1}},
                      MoveCase{"left at the first cell", {1, 1}, "{Left}", {24, 80}},
                      MoveCase{"right at a row end", {3, 80}, "{Right}", {4, 1}},
                      MoveCase{"up at row 1", {1, 7}, "{Up}", {24, 7}},
                      MoveCase{"down at row 24", {24, 7}, "{Down}", {1, 7}},
                      MoveCase{"tab across a row end", {3, 75}, "{Tab}", {4, 5}},
                      MoveCase{"shift+tab across the top", {1, 5}, "{BTab}", {24, 75}},
                      MoveCase{"enter", {7, 33}, "{Enter}", {8, 1}},
                      MoveCase{"enter on row 24", {24, 33}, "{Enter}", {1, 1}},
                      MoveCase{"home", {17, 33}, "{Home}", {1, 1}},
                      MoveCase{"end does nothing", {17, 33}, "{End}", {17, 33}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so spaces and
        // the plus sign are replaced. The results must stay distinct. The cast is needed because
        // isalnum is undefined for negative char values.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(DesignerTest, StatusLineShowsTheCursorAndTheFieldUnderIt) {
    // The field covers 15-19. On column 17 the status line shows its number and length in place of
    // the paint text; three steps right reach column 20, just past it, and the paint text returns.
    AddField(3, 15, 5);
    Goto(3, 17);
    Keys("{F2}");
    EXPECT_EQ(Text(25, 1, 14), "R: 3 C:17 L:17");
    EXPECT_EQ(Text(25, 60, 78), "F: 1 L: 5 F1 = HELP");
    Keys("{Right}{Right}{Right}");
    EXPECT_EQ(Text(25, 60, 68), "PAINT OFF");
}

TEST_F(DesignerTest, PaintColoursOnlyTheCellsLeftByArrowsAndHome) {
    Goto(5, 10);
    Keys("{F8}");
    EXPECT_EQ(Text(25, 60, 68), "PAINT ON ");
    // The path is (5, 10), (4, 10), (4, 11), (4, 21), (5, 1), (5, 2) and then (1, 1). A painted
    // cell gets its colour when the cursor leaves it, so the cell reached by a move is still
    // unpainted.
    Keys("{Up}{Right}{Tab}{Enter}x{Home}");
    EXPECT_EQ(At(5, 10).attribute, 7);   // left by Up
    EXPECT_EQ(At(4, 10).attribute, 7);   // left by Right
    EXPECT_EQ(At(4, 11).attribute, kNormalAttr);  // left by Tab
    EXPECT_EQ(At(4, 21).attribute, kNormalAttr);  // left by Enter
    EXPECT_EQ(At(5, 1).attribute, kNormalAttr);   // typed on
    EXPECT_EQ(At(5, 2).attribute, 7);    // left by Home
    EXPECT_EQ(Cursor(), (CellPosition{1, 1}));
    EXPECT_TRUE(designer.changed);
}

struct InvalidKeyCase {
    const char* name;
    const char* key;
};

class InvalidKeys : public DesignerTest, public ::testing::WithParamInterface<InvalidKeyCase> {};

TEST_P(InvalidKeys, BlinkWithABeepUntilTheNextKey) {
    Goto(6, 6);
    // Keys returns once the script is used up, so the message is still on the screen. The high bit
    // in 0x8F is what makes text blink in PC text mode.
    Keys(GetParam().key);
    EXPECT_EQ(Text(25, 16, 26), "Invalid key");
    EXPECT_EQ(At(25, 16).attribute, 0x8F);
    EXPECT_EQ(console.bells.size(), 1u);
    EXPECT_TRUE(designer.messageShown);
    EXPECT_EQ(Cursor(), (CellPosition{6, 6}));
    EXPECT_EQ(Text(6), std::string(80, ' '));
    Keys("{Right}");
    EXPECT_EQ(Text(25, 16, 59), std::string(44, ' '));
    EXPECT_FALSE(designer.messageShown);
}

INSTANTIATE_TEST_SUITE_P(Designer, InvalidKeys,
                         ::testing::Values(InvalidKeyCase{"AltX", "{Alt-x}"}, InvalidKeyCase{"CtrlA", "{C-a}"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesignerTest, EscAndEndDoNothing) {
    // Neither key has an action here, yet they do not count as invalid: no bell and no message.
    Keys("{Esc}{End}");
    EXPECT_TRUE(console.bells.empty());
    EXPECT_EQ(Text(25, 16, 59), std::string(44, ' '));
}

TEST_F(DesignerTest, HelpClosesWithTheKeyThatActsOnTheCanvas) {
    Goto(2, 2);
    // The A both closes the help and is typed at (2, 2). Screen 1 is the one before it, with the
    // help still showing.
    Keys("{F1}A");
    EXPECT_EQ(SeenBefore(1).canvas, HelpScreen());
    EXPECT_EQ(Text(2, 1, 3), " A ");
    EXPECT_EQ(Cursor(), (CellPosition{2, 3}));
    EXPECT_TRUE(designer.changed);
}

TEST_F(DesignerTest, EscOnTheSpecialCharactersShowsHelpAgain) {
    // Counting keys from 0, the first Esc is key 3 and goes from the characters back to help. The
    // second closes the help and has no effect on the canvas, so the typed x and the cursor stay.
    Keys("x{F1}{F1}{Esc}{Esc}");
    EXPECT_EQ(SeenBefore(2).canvas, HelpScreen());
    EXPECT_EQ(SeenBefore(3).canvas, SpecialCharScreen());
    EXPECT_EQ(SeenBefore(4).canvas, HelpScreen());
    EXPECT_EQ(Text(1, 1, 2), "x ");
    EXPECT_EQ(Cursor(), (CellPosition{1, 2}));
}

TEST_F(DesignerTest, HelpScreenLayout) {
    const ScreenImage& help = HelpScreen();
    auto row = [&](int r) {
        std::string text;
        for (int c = 1; c <= 80; ++c) text += static_cast<char>(help.character(r, c));
        return text;
    };
    auto has = [&](int r, const std::string& text) { return row(r).find(text) != std::string::npos; };
    // The double frame and its dividers, all in the frame attribute.
    struct Glyph {
        int row, column;
        std::uint8_t character;
    };
    std::vector<Glyph> frame = {{1, 1, 0xC9}, {1, 80, 0xBB}, {23, 1, 0xC8}, {23, 80, 0xBC}, {13, 1, 0xC7}, {13, 80, 0xB6}};
    for (int c : {34, 39, 44}) {
        frame.push_back({3, c, 0xCB});
        for (int r = 4; r <= 8; ++r) frame.push_back({r, c, 0xBA});
        frame.push_back({9, c, 0xCA});
    }
    for (int c : {21, 48}) frame.insert(frame.end(), {{13, c, 0xC2}, {14, c, 0xB3}, {15, c, 0xB3}, {16, c, 0xCF}});
    for (int r : {3, 9, 11, 16}) frame.insert(frame.end(), {{r, 1, 0xCC}, {r, 80, 0xB9}, {r, 2, 0xCD}, {r, 79, 0xCD}});
    // Rows 3, 9, 11, 13 and 16 are left out because a horizontal line meets the border there and
    // needs joining characters instead of plain sides.
    for (int r = 2; r <= 22; ++r)
        if (r != 3 && r != 9 && r != 11 && r != 13 && r != 16) frame.insert(frame.end(), {{r, 1, 0xBA}, {r, 80, 0xBA}});
    for (const Glyph& g : frame) {
        EXPECT_EQ(help.character(g.row, g.column), g.character) << g.row << "," << g.column;
        EXPECT_EQ(help.attribute(g.row, g.column), 0x09) << g.row << "," << g.column;
    }
    EXPECT_EQ(row(1).substr(1, 78), std::string(78, '\xCD'));
    EXPECT_EQ(row(13).substr(1, 19), std::string(19, '\xC4'));
    EXPECT_EQ(row(23).substr(1, 78), std::string(78, '\xCD'));

    EXPECT_EQ(row(2).substr(21, 37), "\x10\x10\x10\x10\x10\x10\x10 qForm PROGRAMMER HELP \x11\x11\x11\x11\x11\x11\x11");
    const char* keyRows[][4] = {{"Help key (this screen)", "F1", "F2", "Set Lock Column"},
                                {"Insert a Line at Cursor", "F3", "F4", "Delete a Line at Cursor"},
                                {"Create/Extend a field", "F5", "F6", "Change a field's attributes"},
                                {"Set Color", "F7", "F8", "Turn Paint on/off"},
                                {"Copy line", "F9", "F10", "Dir/Save/Load/Quit/Clear/Parms"}};
    // Entry i is on screen row 4 + i. String positions are one less than columns, so substr(1, 32)
    // is columns 2-33 and substr(34, 4) is 35-38. Searching within a pane fixes its side of the
    // dividers but not the exact column.
    for (int i = 0; i < 5; ++i) {
        const int r = 4 + i;
        const std::string text = row(r);
        EXPECT_NE(text.substr(1, 32).find(keyRows[i][0]), std::string::npos) << r;  // left of column 34
        EXPECT_NE(text.substr(34, 4).find(keyRows[i][1]), std::string::npos) << r;  // between 34 and 39
        EXPECT_NE(text.substr(39, 4).find(keyRows[i][2]), std::string::npos) << r;  // between 39 and 44
        EXPECT_NE(text.substr(44, 35).find(keyRows[i][3]), std::string::npos) << r;
    }
    EXPECT_TRUE(has(10, "To select from special character set. Press F1 again."));
    EXPECT_TRUE(has(12, "To repeat the last special character selected:"));
    EXPECT_NE(row(14).substr(1, 19).find("Press Ctrl and"), std::string::npos);
    EXPECT_NE(row(14).substr(21, 26).find("PgUp  =  Repeat UP"), std::string::npos);
    EXPECT_NE(row(14).substr(48, 31).find("PgDn  =  Repeat DOWN"), std::string::npos);
    EXPECT_NE(row(15).substr(21, 26).find("\x1A    =  Repeat Right"), std::string::npos);
    EXPECT_NE(row(15).substr(48, 31).find("\x1B    =  Repeat Left"), std::string::npos);
    for (int r = 17; r <= 22; ++r) EXPECT_EQ(row(r).substr(1, 78), std::string(78, ' ')) << r;
    EXPECT_EQ(row(24), std::string(80, ' '));
}

class TitleScreenTest : public ::testing::Test {
protected:
    ScratchDir scratch;
    ScriptedConsole console;
    Designer designer{console};
    bool TitleShown() {
        ScreenImage shown;
        designer.screen.CaptureScreen(shown);
        return shown == TitleScreen();
    }
};

struct TitleWaitCase {
    const char* name;
    const char* keys;  // what arrives while the title is shown
    int seconds;       // waitSeconds afterwards: whole seconds begun
    long leftByMs;     // the editor has started by then (virtual time)
    char firstCell;    // row 1, column 1 afterwards: the title's key is never typed
};

class TitleWaits : public TitleScreenTest, public ::testing::WithParamInterface<TitleWaitCase> {};

// The key that ends the title must not reach the canvas, so the first cell stays blank in those
// cases. Row 14 held the program name, and its being blank shows that the title was erased.
TEST_P(TitleWaits, UntilAKeyOrTenSeconds) {
    const TitleWaitCase& c = GetParam();
    console.addKeys(c.keys);
    designer.RunUntilScriptEnds();
    EXPECT_EQ(designer.waitSeconds, c.seconds);
    EXPECT_LE(console.nowMs, c.leftByMs);
    EXPECT_EQ(RowText(console.video(), 1, 1, 1), std::string(1, c.firstCell));
    EXPECT_EQ(RowText(console.video(), 25, 60, 78), "PAINT OFF F1 = HELP");  // the editor runs
    EXPECT_EQ(RowText(console.video(), 14), std::string(80, ' '));
}

// A second counts as soon as it has begun: a key at 300 ms gives 1, at 3000 ms gives 3 and at 3500
// ms gives 4. The key at 12 seconds comes after the title has timed out at 10, so the editor types
// it.
INSTANTIATE_TEST_SUITE_P(
    Designer, TitleWaits,
    ::testing::Values(TitleWaitCase{"no_key", "", 10, 10000, ' '},
                      TitleWaitCase{"key_typed_ahead", "x", 0, 0, ' '},
                      TitleWaitCase{"key_in_the_first_second", "{wait 300}x", 1, 1000, ' '},
                      TitleWaitCase{"key_as_the_third_second_ends", "{wait 3000}x", 3, 3000, ' '},
                      TitleWaitCase{"key_in_the_fourth_second", "{wait 3500}x", 4, 4000, ' '},
                      TitleWaitCase{"key_at_ten_seconds", "{wait 10000}x", 10, 10000, ' '},
                      TitleWaitCase{"key_after_ten_seconds_is_typed", "{wait 12000}x", 10, 12000, 'x'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TitleScreenTest, ShowsNameAndPrompt) {
    const ScreenImage& title = TitleScreen();
    for (int r = 13; r <= 19; ++r)
        for (int c = 17; c <= 63; ++c) {
            const bool frame = r == 13 || r == 19 || c <= 18 || c >= 62;  // two columns thick at the sides
            if (!frame) continue;
            EXPECT_EQ(title.character(r, c), 0xB1) << r << "," << c;
            EXPECT_EQ(title.attribute(r, c), 0x01) << r << "," << c;
        }
    auto row = [&](int r) {
        std::string text;
        for (int c = 1; c <= 80; ++c) text += static_cast<char>(title.character(r, c));
        return text;
    };
    // Inside the two-column sides lie columns 19-61, which are 43 cells. Thirteen blanks put the
    // 18-character name in 32-49, and ten put the 24-character line in 29-52, the ranges whose
    // attributes are checked next.
    EXPECT_EQ(row(14).substr(18, 43), std::string(13, ' ') + "qFORM version 1.21" + std::string(12, ' '));
    EXPECT_EQ(row(16).substr(18, 43), std::string(10, ' ') + "Dbase III System Builder" + std::string(9, ' '));
    for (int c = 32; c <= 49; ++c) EXPECT_EQ(title.attribute(14, c), 0x06) << c;
    for (int c = 29; c <= 52; ++c) EXPECT_EQ(title.attribute(16, c), 0x06) << c;
    EXPECT_EQ(row(22), std::string(27, ' ') + "Press \x11\xC4\xD9 to start program" + std::string(27, ' '));
    for (int c = 34; c <= 36; ++c) EXPECT_EQ(title.attribute(22, c), 0x86) << c;
    EXPECT_EQ(title.attribute(22, 33), kNormalAttr);
    EXPECT_EQ(title.attribute(22, 37), kNormalAttr);
    for (int r : {1, 12, 20, 21, 23, 24}) EXPECT_EQ(row(r), std::string(80, ' ')) << r;
}

TEST_F(TitleScreenTest, ReadsTheLastScreenName) {
    ParamRecord params;
    // The designer object already exists at this point, so the name has to be read when it runs,
    // not when it is constructed. With no keys in the script, the title simply times out first.
    WriteParams(params, "ORDERS");
    designer.RunUntilScriptEnds();
    EXPECT_EQ(designer.screenName, "ORDERS");
    EXPECT_EQ(designer.loadedName, "");  // offered for Save, but nothing was loaded
}

}  // namespace
}  // namespace qf::testing
