#include "designer_harness.h"

#include "designer/screens.h"

namespace qf::testing {
namespace {

TEST_F(DesignerTest, StartsOnABlankCanvasWithTheStatusLine) {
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
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(DesignerTest, StatusLineShowsTheCursorAndTheFieldUnderIt) {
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
    Keys("{Esc}{End}");
    EXPECT_TRUE(console.bells.empty());
    EXPECT_EQ(Text(25, 16, 59), std::string(44, ' '));
}

TEST_F(DesignerTest, HelpClosesWithTheKeyThatActsOnTheCanvas) {
    Goto(2, 2);
    Keys("{F1}A");
    EXPECT_EQ(SeenBefore(1).canvas, HelpScreen());
    EXPECT_EQ(Text(2, 1, 3), " A ");
    EXPECT_EQ(Cursor(), (CellPosition{2, 3}));
    EXPECT_TRUE(designer.changed);
}

TEST_F(DesignerTest, EscOnTheSpecialCharactersShowsHelpAgain) {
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
    EXPECT_EQ(help.character(1, 1), 0xC9);
    EXPECT_EQ(help.character(23, 80), 0xBC);
    EXPECT_EQ(help.attribute(1, 1), 0x09);
    for (int r = 3; r <= 9; ++r)
        for (int c : {34, 39, 44}) EXPECT_NE(help.character(r, c), ' ') << r << "," << c;
    EXPECT_NE(row(2).find("\x10\x10\x10\x10\x10\x10\x10 qForm PROGRAMMER HELP \x11\x11\x11\x11\x11\x11\x11"),
              std::string::npos);
    EXPECT_NE(row(8).find("F10"), std::string::npos);
    EXPECT_NE(row(8).find("Dir/Save/Load/Quit/Clear/Parms"), std::string::npos);
    EXPECT_NE(row(10).find("To select from special character set. Press F1 again."), std::string::npos);
    EXPECT_EQ(help.character(14, 21), 0xB3);
    EXPECT_EQ(help.character(15, 48), 0xB3);
    EXPECT_NE(row(15).find("\x1A    =  Repeat Right"), std::string::npos);
    EXPECT_EQ(row(24), std::string(80, ' '));
}

class TitleScreenTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    ScriptedConsole console;
    Designer designer{console};
    bool TitleShown() {
        ScreenImage shown;
        designer.screen.CaptureScreen(shown);
        return shown == TitleScreen();
    }
};

TEST_F(TitleScreenTest, StaysTenSecondsWithoutAKey) {
    designer.RunUntilScriptEnds();
    EXPECT_EQ(console.nowMs, 10000);
    EXPECT_EQ(designer.waitSeconds, 10);
    EXPECT_EQ(RowText(console.video(), 25, 1, 14), "R: 1 C: 1 L:80");
    EXPECT_EQ(RowText(console.video(), 14), std::string(80, ' '));
}

TEST_F(TitleScreenTest, EndsAtTheFirstKeyWhichIsNotTyped) {
    console.addKeys("{wait 3500}x");
    designer.RunUntilScriptEnds();
    EXPECT_EQ(designer.waitSeconds, 4);  // the fourth second had begun
    EXPECT_LT(console.nowMs, 4000);
    EXPECT_EQ(RowText(console.video(), 1, 1, 1), " ");
}

TEST_F(TitleScreenTest, ShowsNameAndPrompt) {
    const ScreenImage& title = TitleScreen();
    EXPECT_EQ(title.character(13, 17), 0xB1);
    EXPECT_EQ(title.character(19, 63), 0xB1);
    EXPECT_EQ(title.character(16, 18), 0xB1);
    EXPECT_EQ(title.attribute(13, 17), 0x01);
    std::string row14, row22;
    for (int c = 1; c <= 80; ++c) {
        row14 += static_cast<char>(title.character(14, c));
        row22 += static_cast<char>(title.character(22, c));
    }
    EXPECT_EQ(row14.substr(31, 18), "qFORM version 1.21");
    EXPECT_EQ(title.attribute(14, 32), 0x06);
    EXPECT_EQ(row22.substr(27, 26), "Press \x11\xC4\xD9 to start program");
    EXPECT_EQ(title.attribute(22, 34), 0x86);
    EXPECT_EQ(title.attribute(22, 37), kNormalAttr);
}

TEST_F(TitleScreenTest, ReadsTheLastScreenName) {
    ParamRecord params;
    WriteParams(params, "ORDERS");
    designer.RunUntilScriptEnds();
    EXPECT_EQ(designer.screenName, "ORDERS");
    EXPECT_EQ(designer.loadedName, designer.screenName);
}

}  // namespace
}  // namespace qf::testing
