/*
 * Opens the F10 command line by script and checks its text, its cursor cell and what the Clear and
 * Quit letters do. Either command asks for confirmation when the design has changed and acts at
 * once when it has not. Keys returns true when Quit ends the program, so its result tells a real
 * exit from a cancelled one.
 */
#include "designer_harness.h"

namespace qf::testing {
namespace {

TEST_F(DesignerTest, F10ShowsTheCommandLineWithItsCursorCell) {
    Goto(7, 7);
    Keys("{F10}x");
    const auto& menu = SeenBefore(1);
    EXPECT_EQ(menu.cursor, (CellPosition{25, 56}));
    EXPECT_EQ(Text(25, 16, 59), std::string(44, ' '));  // closed again
    EXPECT_EQ(Cursor(), (CellPosition{7, 7}));
    EXPECT_EQ(Text(7), std::string(80, ' '));  // x was the menu's key, not typed
}

TEST_F(DesignerTest, F10MenuLineText) {
    Goto(7, 7);
    console.addKeys("{F10}");
    designer.RunUntilScriptEnds();  // stops inside the menu, waiting for its key
    EXPECT_EQ(Text(25, 16, 49), "Clear Dir dOs Load Parms Save Quit");
    EXPECT_EQ(At(25, 56).attribute, kReverseAttr);
    EXPECT_EQ(At(25, 16).attribute, kNormalAttr);
    EXPECT_EQ(Text(25, 1, 14), "R:25 C:56 L:80");
}

TEST_F(DesignerTest, ClearOfAnUnchangedDesignClearsAtOnce) {
    // The canvas is blank already, so the paint attribute going back to 7 is the visible sign that
    // Clear ran.
    designer.paintAttribute = 0x70;
    designer.changed = false;
    Keys("{F10}c");
    EXPECT_EQ(designer.paintAttribute, 7);
    EXPECT_TRUE(console.bells.empty());
}

TEST_F(DesignerTest, ClearAsksFirstWhenTheDesignChanged) {
    Keys("abc");
    AddField(3, 3, 3);
    Goto(9, 9);
    // Enter accepts the N on offer. Screen 2 is the one before that answer, with the question
    // still open.
    Keys("{F10}C{Enter}");
    EXPECT_EQ(SeenBefore(2).cursor, (CellPosition{25, 56}));
    EXPECT_EQ(Text(1, 1, 3), "abc");  // the answer N keeps the design
    EXPECT_EQ(FieldCount(), 1);
    EXPECT_EQ(console.bells.size(), 1u);
    EXPECT_EQ(Cursor(), (CellPosition{9, 9}));
    EXPECT_EQ(Text(25, 16, 59), std::string(44, ' '));

    Keys("{F10}Cy");
    EXPECT_EQ(Text(1), std::string(80, ' '));
    EXPECT_EQ(Text(3), std::string(80, ' '));
    EXPECT_EQ(FieldCount(), 0);
    EXPECT_EQ(Field(1).row, 0);
    EXPECT_FALSE(designer.changed);
    EXPECT_EQ(Cursor(), (CellPosition{1, 1}));
}

TEST_F(DesignerTest, ConfirmQuestionText) {
    Keys("a");
    console.addKeys("{F10}Q");
    designer.RunUntilScriptEnds();  // waits for the answer
    EXPECT_EQ(Text(25, 16, 54), "Changes have been made, continue? (Y/N)");
    EXPECT_EQ(Text(25, 56, 56), "N");
}

TEST_F(DesignerTest, QuitLeavesWithAClearedScreen) {
    Keys("a");
    EXPECT_FALSE(Keys("{F10}qn"));
    EXPECT_FALSE(designer.quitRequested);
    EXPECT_TRUE(Keys("{F10}qY"));
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(Text(row), std::string(80, ' ')) << row;
}

TEST_F(DesignerTest, QuitOfAnUnchangedDesignAsksNothing) {
    EXPECT_TRUE(Keys("{F10}Q"));
    EXPECT_TRUE(console.bells.empty());
}

TEST_F(DesignerTest, OtherMenuKeysCloseTheMenu) {
    Keys("a");
    // F10 opens the menu and the second F10 closes it; the third opens it and z closes it without
    // being typed. Esc then reaches the edit loop, which ignores it.
    EXPECT_FALSE(Keys("{F10}{F10}{F10}z{Esc}"));
    EXPECT_EQ(Text(1, 1, 2), "a ");
    EXPECT_FALSE(designer.quitRequested);
}

}  // namespace
}  // namespace qf::testing
