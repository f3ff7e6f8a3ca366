/*
 * Feeds scripted keys to the designer's edit loop and checks what they leave on the canvas, in the
 * field table, in the cursor position, in the changed flag and in the list of bells. Goto sets the
 * cursor directly, while AddField presses F5 through the same loop, so fields are numbered in the
 * order the tests draw them, not by position. SeenBefore shows the screen ahead of a key of the
 * latest Keys call, which lets dialogues be examined after they have closed.
 */
#include "designer_harness.h"

#include <map>

#include "designer/screens.h"

namespace qf::testing {
namespace {

TEST_F(DesignerTest, TypingWritesAndMovesButNotOnAField) {
    Goto(24, 79);
    Keys("ab");
    EXPECT_EQ(Text(24, 79, 80), "ab");
    EXPECT_EQ(At(24, 80).attribute, kNormalAttr);
    // The b went into the last canvas cell, (24, 80), so the cursor wraps to (1, 1) and stays off
    // row 25, the status line.
    EXPECT_EQ(Cursor(), (CellPosition{1, 1}));
    EXPECT_TRUE(designer.changed);

    AddField(3, 10, 2);
    Goto(3, 11);
    Keys("z");
    EXPECT_EQ(Text(3, 10, 12), Markers(2) + " ");
    EXPECT_EQ(Cursor(), (CellPosition{3, 11}));
    EXPECT_EQ(console.bells.size(), 1u);
}

TEST_F(DesignerTest, BackspaceShortensAFieldFromItsLastCellOnly) {
    AddField(4, 10, 5);
    // The field covers 10-14, so column 15 is just past its end. Backspace acts on the cell to its
    // left, 14, which can go without splitting the field.
    Goto(4, 15);
    Keys("{BS}");
    EXPECT_EQ(Field(1).length, 4);
    EXPECT_EQ(Text(4, 10, 15), Markers(4) + "  ");
    EXPECT_EQ(Cursor(), (CellPosition{4, 14}));
    EXPECT_TRUE(console.bells.empty());

    Goto(4, 12);  // after the middle cell
    Keys("{BS}");
    EXPECT_EQ(Field(1).length, 4);
    EXPECT_EQ(Text(4, 10, 13), Markers(4));
    EXPECT_EQ(Cursor(), (CellPosition{4, 11}));
    EXPECT_EQ(console.bells.size(), 1u);
}

TEST_F(DesignerTest, BackspaceOnAOneCellFieldDeletesItAndRenumbers) {
    AddField(2, 5, 3);
    AddField(2, 20, 1);
    AddField(2, 30, 2);
    // Field 2 is just column 20, so shortening it would leave length 0. It is removed instead, and
    // the third field moves into slot 2 with its own name and position.
    Goto(2, 21);
    Keys("{BS}");
    EXPECT_EQ(FieldCount(), 2);
    EXPECT_EQ(Field(2).column, 30);
    EXPECT_EQ(Field(2).fieldName, "F_3    ");
    EXPECT_EQ(Field(3).fieldName, "F_2    ");  // the freed slot's: F_3 is field 2's
    EXPECT_EQ(Field(3).row, 0);
    EXPECT_EQ(At(2, 20).character, ' ');
}

TEST_F(DesignerTest, InsertShiftsUpToTheLockColumn) {
    Goto(6, 1);
    Keys(std::string("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    AddField(6, 60, 3);
    AddField(6, 20, 2);  // over the letters t and u
    Goto(6, 40);
    Keys("{F2}");
    // Column n holds the nth letter. With the lock column at 40, Ins at column 10 moves 10-39 to
    // 11-40: K, L and M go from 37-39 to 38-40 and field 2 from 20 to 21. Field 1 at 60 lies
    // beyond the lock and stays.
    Goto(6, 10);
    Keys("{Ins}");
    EXPECT_EQ(Text(6, 1, 11), "abcdefghi j");
    EXPECT_EQ(Text(6, 38, 40), "KLM");  // the old N at column 40 is lost
    EXPECT_EQ(Text(6, 41, 52), "OPQRSTUVWXYZ");
    EXPECT_EQ(Field(2).column, 21);
    EXPECT_EQ(Field(1).column, 60);
    EXPECT_EQ(Cursor(), (CellPosition{6, 10}));
    EXPECT_TRUE(designer.changed);
    EXPECT_EQ(CheckFieldInvariant(designer), "");
}

TEST_F(DesignerTest, InsertOnAFieldWorksOnlyFromItsFirstCell) {
    AddField(7, 10, 3);
    Goto(7, 10);
    Keys("{Ins}");
    EXPECT_EQ(Field(1).column, 11);
    EXPECT_EQ(Text(7, 10, 14), " " + Markers(3) + " ");
    Goto(7, 12);
    Keys("{Ins}");
    EXPECT_EQ(Field(1).column, 11);
    EXPECT_EQ(console.bells.size(), 1u);
}

TEST_F(DesignerTest, InsertRefusedWithAMarkerAtTheLockColumn) {
    AddField(7, 38, 3);  // covers 38-40
    Goto(7, 40);
    Keys("{F2}");
    Goto(7, 5);
    Keys("{Ins}");
    EXPECT_EQ(Field(1).column, 38);
    EXPECT_EQ(console.bells.size(), 1u);
}

TEST_F(DesignerTest, InsertRefusedWhenItWouldJoinAFieldBeyondTheLockColumn) {
    AddField(7, 37, 3);  // 37-39
    AddField(7, 41, 2);  // 41-42
    Goto(7, 40);
    Keys("{F2}");
    // Column 40 is blank, so no marker would be lost at the lock. But field 1 would move from
    // 37-39 to 38-40 and touch field 2 at 41, and two fields need a gap between them.
    Goto(7, 5);
    Keys("{Ins}");
    EXPECT_EQ(Field(1).column, 37);
    EXPECT_EQ(console.bells.size(), 1u);
    EXPECT_EQ(CheckFieldInvariant(designer), "");
}

TEST_F(DesignerTest, DeleteRefusedWithAFieldOnTheLockColumn) {
    Goto(8, 1);
    Keys("hello");
    AddField(8, 38, 5);  // covers 38-42
    Goto(8, 40);
    Keys("{F2}");
    // Only cells up to column 40 would move left, tearing the first part of the field away from
    // its cells 41-42. The reason appears on the status line until the next key.
    Goto(8, 2);
    Keys("{Del}");
    EXPECT_EQ(Text(8, 1, 5), "hello");
    EXPECT_EQ(Text(25, 16, 32), "lock Col on Field");
    EXPECT_EQ(At(25, 16).attribute, 0x8F);
    EXPECT_EQ(console.bells.size(), 1u);
    Keys("{Right}");
    EXPECT_EQ(Text(25, 16, 32), std::string(17, ' '));
}

TEST_F(DesignerTest, DeleteShortensAFieldAndPullsTheRestLeft) {
    AddField(9, 10, 4);
    AddField(9, 20, 2);
    // Column 11 is inside field 1 (10-13), so that field loses a cell and ends at 12. The lock
    // column is still 80, so the rest of the row follows: field 2 goes from 20 to 19 and column 80
    // is filled with a blank.
    Goto(9, 11);
    Keys("{Del}");
    EXPECT_EQ(Field(1).length, 3);
    EXPECT_EQ(Field(2).column, 19);
    EXPECT_EQ(Text(9, 10, 21), Markers(3) + "      " + Markers(2) + " ");
    EXPECT_EQ(At(9, 80).character, ' ');
    EXPECT_TRUE(designer.changed);
    EXPECT_EQ(CheckFieldInvariant(designer), "");
}

TEST_F(DesignerTest, DeleteOfTheBlankBetweenTwoFieldsIsRefused) {
    AddField(9, 10, 2);
    AddField(9, 13, 2);
    // Removing column 12 would bring the second field from 13 to 12, right against the first one
    // on 10-11.
    Goto(9, 12);
    Keys("{Del}");
    EXPECT_EQ(Field(2).column, 13);
    EXPECT_EQ(console.bells.size(), 1u);
    EXPECT_EQ(CheckFieldInvariant(designer), "");
}

TEST_F(DesignerTest, DeleteRightOfTheLockColumnDoesNothing) {
    Goto(9, 1);
    Keys("abc{F2}");  // lock column 4
    Goto(9, 2);
    Keys("{Del}");
    EXPECT_EQ(Text(9, 1, 5), "ac   ");
    Goto(9, 4);
    Keys("{Del}{Ins}");
    EXPECT_EQ(Text(9, 1, 5), "ac   ");
}

// The two fields on row 24 come first in the table, so dropping them also renumbers the rest: old
// fields 3, 4 and 5 become 1, 2 and 3. Those from row 5 down move, 5 to 6 and 23 to 24, while the
// one on row 4 stays.
TEST_F(DesignerTest, InsertLineMovesFieldsDownAndDropsRow24) {
    AddField(24, 1, 2);
    AddField(24, 10, 2);
    AddField(5, 10, 3);
    AddField(4, 10, 3);
    AddField(23, 10, 3);
    Goto(5, 1);
    Keys("text{Home}{Down}{Down}{Down}{Down}{F3}");
    EXPECT_EQ(FieldCount(), 3);
    EXPECT_EQ(Field(1).row, 6);
    EXPECT_EQ(Field(2).row, 4);
    EXPECT_EQ(Field(3).row, 24);
    EXPECT_EQ(Text(5), std::string(80, ' '));
    EXPECT_EQ(Text(6, 1, 4), "text");
    EXPECT_EQ(CheckFieldInvariant(designer), "");
    EXPECT_EQ(Text(25, 1, 14), "R: 5 C: 1 L:80");
}

// The removed fields, 1 and 3, alternate with the kept ones, 2 and 4. The kept ones close up into
// slots 1 and 2 in their old order and move up a row, 6 to 5 and 7 to 6.
TEST_F(DesignerTest, DeleteLineRemovesItsFieldsAndPullsTheRestUp) {
    AddField(5, 1, 2);
    AddField(6, 3, 2);
    AddField(5, 10, 2);
    AddField(7, 3, 2);
    Goto(5, 20);
    Keys("{F4}");
    EXPECT_EQ(FieldCount(), 2);
    EXPECT_EQ(Field(1).row, 5);
    EXPECT_EQ(Field(1).fieldName, "F_2    ");
    EXPECT_EQ(Field(2).row, 6);
    EXPECT_EQ(Text(24), std::string(80, ' '));
    EXPECT_EQ(Cursor(), (CellPosition{5, 20}));
    EXPECT_EQ(CheckFieldInvariant(designer), "");
}

TEST_F(DesignerTest, CentreLineCentresUpToTheLockColumn) {
    Keys("ABCD{Left}{C-c}");
    // Four cells in 80 leave 76 blanks, 38 on either side, so A lands in column 39. The cursor,
    // which was on column 4, goes to column 1.
    EXPECT_EQ(Text(1, 39, 42), "ABCD");
    EXPECT_EQ(Text(1, 1, 38), std::string(38, ' '));
    EXPECT_EQ(Cursor(), (CellPosition{1, 1}));
    EXPECT_TRUE(designer.changed);

    Goto(2, 70);
    Keys("xy");
    AddField(2, 74, 2);
    // The two blanks between text and field belong to the span and are kept, so both move by the
    // same 32 columns: 70 to 38 and 74 to 42.
    Goto(2, 50);
    Keys("{C-c}");
    EXPECT_EQ(Field(1).column, 42);  // "xy  " and the field span 70-75: 6 cells, from 38
    EXPECT_EQ(Text(2, 38, 39), "xy");
    EXPECT_EQ(CheckFieldInvariant(designer), "");
}

TEST_F(DesignerTest, CentreLineLeavesAFullRowAlone) {
    Goto(3, 1);
    std::string full;
    for (int i = 0; i < 80; ++i) full += static_cast<char>('a' + i % 26);
    Keys(full);
    designer.changed = false;
    Goto(3, 5);
    Keys("{C-c}");
    EXPECT_EQ(Text(3), full);
    EXPECT_FALSE(designer.changed);
}

TEST_F(DesignerTest, RulerRestoresTheRowExactly) {
    Goto(10, 1);
    Keys("{F8}{Right}{Right}{F8}xyz");
    AddField(10, 40, 3);
    const std::string before = Text(10);
    // This must be a copy: At returns a reference to the live cell, which the ruler is about to
    // overwrite.
    const Cell painted = At(10, 1);
    designer.changed = false;
    Keys("{C-r}");
    EXPECT_EQ(Text(10, 1, 20), "....+....1....+....2");
    EXPECT_EQ(Text(10, 40, 42), Markers(3));  // fields stay visible under the ruler
    EXPECT_EQ(At(10, 1).attribute, kNormalAttr);
    // The cursor is now two rows below the ruler, yet the key takes the ruler off row 10 instead
    // of drawing one here.
    Keys("{Down}{Down}{C-r}");
    EXPECT_EQ(Text(10), before);
    EXPECT_EQ(At(10, 1), painted);
    EXPECT_FALSE(designer.changed);
    EXPECT_EQ(CheckFieldInvariant(designer), "");
}

TEST_F(DesignerTest, RulerFollowsItsRowWhenLinesMove) {
    Goto(10, 1);
    Keys("keep{C-r}");
    Goto(3, 1);
    // F3 on row 3 pushes row 10 and its ruler down to row 11. The covered text has to come back
    // there, while row 10 now holds the former row 9, which is blank.
    Keys("{F3}{C-r}");
    EXPECT_EQ(Text(11, 1, 4), "keep");
    EXPECT_EQ(Text(10), std::string(80, ' '));
}

TEST_F(DesignerTest, ClearForgetsTheRulerAndAPendingCopy) {
    Goto(4, 1);
    Keys("row{C-r}{F9}{F10}cY");
    EXPECT_EQ(designer.rulerRow, 0);
    EXPECT_EQ(designer.copySourceRow, 0);
    Goto(4, 1);
    // Were the old ruler still remembered, this key would remove it and bring back the typed word.
    // A new ruler appears instead, and taking it off uncovers the cleared line.
    Keys("{C-r}");
    EXPECT_EQ(Text(4, 1, 10), "....+....1");
    Keys("{C-r}");
    EXPECT_EQ(Text(4), std::string(80, ' '));
}

TEST_F(DesignerTest, SpecialCharacterIsChosenAndRemembered) {
    Goto(5, 5);
    Keys("{F1}{F1}{Right}{Enter}");
    EXPECT_EQ(SeenBefore(2).cursor, (CellPosition{4, 2}));
    EXPECT_EQ(SeenBefore(3).cursor, (CellPosition{4, 5}));  // blanks are skipped
    EXPECT_EQ(At(5, 5).character, 0xCD);
    EXPECT_EQ(Cursor(), (CellPosition{5, 6}));
    EXPECT_EQ(designer.specialChar, 0xCD);
    EXPECT_TRUE(designer.changed);
    EXPECT_EQ(designer.minRow, 1);
    EXPECT_EQ(designer.maxRow, 24);

    // The screen reopens on the last choice, (4, 5). Up wraps past the blank row 20 to 19, Down
    // wraps back to 4, and the next Down skips to row 10, the next with a character in column 5.
    // Leaving with Esc draws nothing but still keeps that position.
    Keys("{F1}{F1}{Up}{Down}{Down}{Esc}{Esc}");
    EXPECT_EQ(SeenBefore(2).cursor, (CellPosition{4, 5}));
    EXPECT_EQ(SeenBefore(3).cursor, (CellPosition{19, 5}));  // wraps inside rows 4-20
    EXPECT_EQ(SeenBefore(4).cursor, (CellPosition{4, 5}));
    EXPECT_EQ(SeenBefore(5).cursor, (CellPosition{10, 5}));
    EXPECT_EQ(Cursor(), (CellPosition{5, 6}));
    EXPECT_EQ(designer.charSetPosition, (CellPosition{10, 5}));
}

TEST_F(DesignerTest, RepeatKeysDrawTheSpecialCharacter) {
    designer.specialChar = 0xC4;
    Goto(12, 10);
    // These keys write at the cursor and then step. Two steps right fill (12, 10) and (12, 11);
    // down writes (12, 12) and goes to (13, 12); left writes there and goes to (13, 11); up writes
    // there and ends on (12, 11). Row 14 is not reached.
    Keys("{C-Right}{C-Right}{C-PgDn}{C-Left}{C-PgUp}");
    EXPECT_EQ(Text(12, 10, 11), "\xC4\xC4");
    EXPECT_EQ(At(13, 12).character, 0xC4);
    EXPECT_EQ(At(14, 11).character, ' ');
    EXPECT_EQ(At(13, 11).character, 0xC4);
    EXPECT_EQ(Cursor(), (CellPosition{12, 11}));
    EXPECT_TRUE(designer.changed);
}

TEST_F(DesignerTest, SpecialCharacterIsNotWrittenOnAField) {
    designer.specialChar = 0xC4;
    AddField(12, 12, 2);
    Goto(12, 11);
    Keys("{C-Right}{C-Right}");
    EXPECT_EQ(At(12, 11).character, 0xC4);
    EXPECT_EQ(Text(12, 12, 13), Markers(2));
    EXPECT_EQ(Cursor(), (CellPosition{12, 12}));
    EXPECT_EQ(console.bells.size(), 1u);
    Keys("{F1}{F1}{Enter}");
    EXPECT_EQ(Text(12, 12, 13), Markers(2));
    EXPECT_EQ(CheckFieldInvariant(designer), "");
}

TEST_F(DesignerTest, PaintColourFromTheChart) {
    Goto(3, 3);
    Keys("{F7}{Enter}");
    // This refers into the list of recorded screens, which the next Keys call empties, so chart
    // must not be used after that call.
    const ScreenImage& chart = SeenBefore(1).canvas;
    EXPECT_EQ(chart.character(20, 1), 'P');
    EXPECT_EQ(chart.character(18, 1), 'C');
    EXPECT_EQ(chart.character(19, 43), '.');
    EXPECT_EQ(SeenBefore(1).cursor, (CellPosition{20, 13}));
    EXPECT_EQ(chart.character(8, 56), '1');
    EXPECT_EQ(chart.character(8, 58), '3');
    EXPECT_EQ(chart.attribute(8, 56), 123);
    EXPECT_EQ(chart, [] {
        ScreenImage withPrompt = ColourChart();
        for (int i = 0; i < 12; ++i) withPrompt.character(20, 1 + i) = static_cast<std::uint8_t>("Paint Color:"[i]);
        return withPrompt;
    }());
    EXPECT_EQ(designer.paintAttribute, 7);
    EXPECT_EQ(Cursor(), (CellPosition{3, 3}));
    EXPECT_EQ(Text(20), std::string(80, ' '));

    // Enter is key 4 after 300 and key 7 after ab, counting from 0, so screens 5 and 8 show the
    // cursor back at the start of the entry. Then 112, which is 0x70, is accepted and F8 with
    // Right paints the cell in it.
    Keys("{F7}300{Enter}ab{Enter}112{Enter}{F8}{Right}");
    EXPECT_EQ(SeenBefore(5).cursor, (CellPosition{20, 13}));  // 300 is asked again
    EXPECT_EQ(SeenBefore(8).cursor, (CellPosition{20, 13}));  // and so is "ab"
    EXPECT_EQ(designer.paintAttribute, 112);
    EXPECT_EQ(At(3, 3).attribute, 0x70);
    EXPECT_EQ(Text(18), std::string(80, ' '));
}

TEST_F(DesignerTest, CopyLineCopiesCellsButNotFields) {
    Goto(2, 1);
    Keys("ab{Home}{Down}{F8}{Right}{F8}");
    AddField(2, 5, 2);
    Goto(2, 9);
    Keys("{F9}");
    EXPECT_EQ(Text(25, 16, 51), "Position to where and press F9 again");
    EXPECT_EQ(At(25, 16).attribute, kNormalAttr);
    // The field cells of row 2, columns 5 and 6, arrive as blanks, because copied markers would
    // belong to no field in the table. The painted attribute of column 1 does come along.
    Keys("{Down}{Down}{F9}");
    EXPECT_EQ(Text(4, 1, 8), "ab      ");
    EXPECT_EQ(At(4, 1), At(2, 1));
    EXPECT_EQ(FieldCount(), 1);
    EXPECT_EQ(Text(25, 16, 51), std::string(36, ' '));
    EXPECT_EQ(designer.copySourceRow, 0);
}

TEST_F(DesignerTest, CopyLineOnTheSameRowCancels) {
    Goto(2, 1);
    Keys("ab{F9}{Right}{F9}");
    EXPECT_EQ(designer.copySourceRow, 0);
    EXPECT_EQ(Text(2, 1, 3), "ab ");
}

TEST_F(DesignerTest, CopyLineReplacesTheFieldsOfTheTargetRow) {
    AddField(3, 1, 2);
    AddField(6, 5, 3);
    AddField(3, 10, 2);
    Goto(1, 1);
    Keys("src{F9}{Home}{Down}{Down}{F9}");
    EXPECT_EQ(FieldCount(), 1);
    EXPECT_EQ(Field(1).row, 6);
    EXPECT_EQ(Text(3, 1, 12), "src         ");
    EXPECT_EQ(CheckFieldInvariant(designer), "");
}

struct ChangedCase {
    const char* name;
    const char* keys;
    bool changes;
};

class ChangedFlag : public DesignerTest, public ::testing::WithParamInterface<ChangedCase> {};

// Every key that alters cells or fields marks the design changed; the others leave it.
TEST_P(ChangedFlag, FollowsTheCanvas) {
    // Gives the cases something to act on: text and a field on row 1, a copy of that row on row 2,
    // and the cursor on row 1 right of the text. The copy case therefore rewrites row 2 with the
    // cells it already has, and that must still set the flag.
    Keys("abc{Home}{F5}{Right}{Right}{Right}{Right}{F9}{Down}{F9}{Up}");
    designer.changed = false;
    designer.specialChar = 0xC4;
    Keys(GetParam().keys);
    EXPECT_EQ(designer.changed, GetParam().changes) << GetParam().name;
}

// The F8 and paint cases, like F9once and copy, show where the flag is set: switching painting on
// or picking the source row does not count, but painting a cell or writing the target row does.
INSTANTIATE_TEST_SUITE_P(
    Designer, ChangedFlag,
    ::testing::Values(ChangedCase{"Ins", "{Ins}", true}, ChangedCase{"Del", "{Del}", true},
                      ChangedCase{"CtrlC", "{C-c}", true}, ChangedCase{"CtrlRight", "{C-Right}", true},
                      ChangedCase{"CtrlPgUp", "{C-PgUp}", true}, ChangedCase{"paint", "{F8}{Right}", true},
                      ChangedCase{"copy", "{F9}{Down}{F9}", true}, ChangedCase{"F2", "{F2}", false},
                      ChangedCase{"F7", "{F7}9{Enter}", false}, ChangedCase{"F8", "{F8}", false},
                      ChangedCase{"CtrlR", "{C-r}{C-r}", false}, ChangedCase{"moves", "{Right}{Tab}{Enter}{Home}", false},
                      ChangedCase{"F9once", "{F9}", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct StrayMarkerCase {
    const char* name;
    CellPosition at;    // where the key is pressed; the stray marker is at (5, 10)
    const char* keys;
    const char* row5;   // columns 8 to 13 afterwards
    int fields;         // fields afterwards
};

class StrayMarker : public DesignerTest, public ::testing::WithParamInterface<StrayMarkerCase> {};

// A screen loaded without its field file may hold marker cells that belong to no field:
// the editing keys treat such a cell as an ordinary one.
TEST_P(StrayMarker, IsAnOrdinaryCell) {
    const StrayMarkerCase& c = GetParam();
    ScreenImage image;
    for (int column = 1; column <= 80; ++column) image.character(5, column) = ' ';
    const std::string before = "xy#zw.";
    for (int i = 0; i < 6; ++i) image.character(5, 8 + i) = before[i] == '#' ? kFieldMarker : static_cast<std::uint8_t>(before[i]);
    // Saves the screen image alone, so loading it below finds no field definitions and the marker
    // in column 10 has no owner. The two ASSERTs confirm this state before the case's keys run.
    ASSERT_TRUE(SaveScreenFile("STRAY.SCR", image));
    Keys("{F10}LSTRAY{Enter}");
    ASSERT_EQ(At(5, 10).character, kFieldMarker);
    ASSERT_EQ(FieldCount(), 0);
    Goto(c.at.row, c.at.column);
    Keys(c.keys);
    std::string row5 = Text(5, 8, 13);
    for (char& ch : row5)
        if (ch == '\xFE') ch = '#';
    EXPECT_EQ(row5, c.row5) << c.name;
    ASSERT_EQ(FieldCount(), c.fields) << c.name;
    // While the stray marker has no field, CheckFieldInvariant would report that very cell, so the
    // check makes sense only once a field exists.
    if (c.fields > 0) {
        EXPECT_EQ(CheckFieldInvariant(designer), "") << c.name;  // F5 made it a field
    }
}

// On a field these keys would change its length or position, or be refused. Here Backspace just
// blanks column 10, Ins moves the marker to 11 and pushes the full stop out of the window, and Del
// pulls zw. left over it.
INSTANTIATE_TEST_SUITE_P(
    Designer, StrayMarker,
    ::testing::Values(StrayMarkerCase{"Backspace", {5, 11}, "{BS}", "xy zw.", 0},
                      StrayMarkerCase{"Ins", {5, 10}, "{Ins}", "xy #zw", 0},
                      StrayMarkerCase{"Del", {5, 10}, "{Del}", "xyzw. ", 0},
                      StrayMarkerCase{"typing", {5, 10}, "q", "xyqzw.", 0},
                      StrayMarkerCase{"F5", {5, 10}, "{F5}", "xy#zw.", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesignerTest, SpecialCharacterScreenLayout) {
    const ScreenImage& chars = SpecialCharScreen();
    // Every choosable cell, by row: column and character code; all other cells of rows
    // 4 to 20 are blank.
    std::map<std::pair<int, int>, std::uint8_t> expected;
    const std::vector<std::pair<int, std::vector<std::pair<int, std::uint8_t>>>> listed = {
        {4, {{2, 0xC9}, {5, 0xCD}, {8, 0xCB}, {11, 0xBB}, {17, 0xDA}, {20, 0xC4}, {23, 0xC2}, {26, 0xBF},
             {35, 0xD2}, {47, 0xD1}, {56, 0xD6}, {62, 0xB7}, {68, 0xD5}, {74, 0xB8}}},
        {5, {{59, 0xD7}, {71, 0xD8}}},
        {6, {{2, 0xBA}, {11, 0xBA}, {17, 0xB3}, {26, 0xB3}, {32, 0xC6}, {35, 0xCE}, {38, 0xB5}, {44, 0xC7},
             {47, 0xC5}, {50, 0xB6}, {56, 0xD3}, {62, 0xBD}, {68, 0xD4}, {74, 0xBE}}},
        {8, {{2, 0xCC}, {11, 0xB9}, {17, 0xC3}, {26, 0xB4}, {35, 0xD0}, {47, 0xCF}, {59, 0x18}, {68, 0x03},
             {71, 0x04}, {74, 0x05}}},
        {9, {{56, 0x1B}, {59, 0xF9}, {62, 0x1A}}},
        {10, {{2, 0xC8}, {5, 0xCD}, {8, 0xCA}, {11, 0xBC}, {17, 0xC0}, {20, 0xC4}, {23, 0xC1}, {26, 0xD9},
              {32, 0xDB}, {35, 0xDC}, {38, 0xDD}, {44, 0xDE}, {47, 0xDF}, {50, 0x16}, {59, 0x19}, {68, 0x06},
              {71, 0x01}, {74, 0x02}}},
        {19, {{2, 0x0E}, {5, 0x0F}, {8, 0x10}, {11, 0x11}, {14, 0x12}, {17, 0x13}, {20, 0x14}, {23, 0xFD},
              {26, 0xFB}, {29, 0x17}}},
    };
    for (const auto& [row, cells] : listed)
        for (const auto& [column, code] : cells) expected[{row, column}] = code;
    // Rows of consecutive codes, every third column from column 2.
    struct Run {
        int row;
        std::uint8_t first, last, atColumn77;
    };
    // From column 2 in steps of 3, column 77 is the 26th place. 0x80 to 0x99 is 26 codes and fills
    // it; the other two runs have 25 codes and end at 74, so their cell at 77 is a separate code.
    for (const Run& run : {Run{13, 0x80, 0x99, 0x99}, Run{15, 0x9A, 0xB2, 0xFC}, Run{17, 0xE0, 0xF8, 0xFA}}) {
        int column = 2;
        for (int code = run.first; code <= run.last; ++code, column += 3)
            expected[{run.row, column}] = static_cast<std::uint8_t>(code);
        expected[{run.row, 77}] = run.atColumn77;
    }
    for (int r = 4; r <= 20; ++r)
        for (int c = 1; c <= 80; ++c) {
            // Blank cells are checked too, since the arrow keys skip blanks and an unexpected
            // character would become a place to stop.
            const auto found = expected.find({r, c});
            EXPECT_EQ(chars.character(r, c), found == expected.end() ? ' ' : found->second) << r << "," << c;
            EXPECT_EQ(chars.attribute(r, c), kNormalAttr) << r << "," << c;
        }
    auto row = [&](int r) {
        std::string text;
        for (int c = 1; c <= 80; ++c) text += static_cast<char>(chars.character(r, c));
        return text;
    };
    EXPECT_EQ(row(2).substr(25, 27), "qForm Special Character Set");
    for (int r : {1, 3, 21, 23}) EXPECT_EQ(row(r).substr(1, 78), std::string(78, '\xCD')) << r;
    EXPECT_NE(row(22).find("Use arrow keys \x18\x19\x1A\x1B and press \x11\xC4\xD9 or press ESC to exit this screen"),
              std::string::npos);
}

}  // namespace
}  // namespace qf::testing
