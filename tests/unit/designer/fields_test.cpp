#include "designer_harness.h"

#include "common/field_slots.h"
#include "common/text_util.h"

namespace qf::testing {
namespace {

TEST_F(DesignerTest, F5CreatesAFieldAndGrowsIt) {
    Goto(4, 10);
    Keys("{F5}");
    ASSERT_EQ(FieldCount(), 1);
    EXPECT_EQ(Field(1).row, 4);
    EXPECT_EQ(Field(1).column, 10);
    EXPECT_EQ(Field(1).length, 1);
    EXPECT_EQ(Field(1).fieldName, "F_1    ");
    EXPECT_EQ(Field(1).fileName, "WORK    ");
    EXPECT_EQ(Field(1).origin, "F");
    EXPECT_EQ(Field(1).fieldType, "C");
    EXPECT_EQ(Cursor(), (CellPosition{4, 11}));
    EXPECT_TRUE(designer.changed);
    Keys("{F5}");
    EXPECT_EQ(Field(1).length, 2);
    EXPECT_EQ(Text(4, 9, 12), " " + Markers(2) + " ");
    EXPECT_EQ(At(4, 11).attribute, kNormalAttr);
}

TEST_F(DesignerTest, F5BetweenTwoFieldsJoinsThemUnderTheLeftNumber) {
    AddField(3, 20, 2);
    AddField(6, 11, 4);   // 11-14, field 2
    AddField(6, 5, 5);    // 5-9, field 3
    AddField(8, 1, 1);    // field 4
    designer.fieldTable.slot(3).description = std::string(76, 'L');
    Goto(6, 10);
    Keys("{F5}");
    ASSERT_EQ(FieldCount(), 3);
    EXPECT_EQ(Field(2).column, 5);
    EXPECT_EQ(Field(2).length, 10);
    EXPECT_EQ(Field(2).description, std::string(76, 'L'));
    EXPECT_EQ(Field(2).fieldName, "F_3    ");
    EXPECT_EQ(Field(3).row, 8);  // the field after the lost one moved down a number
    EXPECT_EQ(Text(6, 4, 15), " " + Markers(10) + " ");
    EXPECT_EQ(CheckFieldInvariant(designer), "");
}

TEST_F(DesignerTest, F5GrowsAFieldLeftAndRightAtTheRowEnds) {
    AddField(2, 2, 1);
    Goto(2, 1);
    Keys("{F5}");
    EXPECT_EQ(Field(1).column, 1);
    EXPECT_EQ(Field(1).length, 2);

    AddField(5, 78, 2);  // 78-79
    EXPECT_EQ(Cursor(), (CellPosition{5, 80}));
    Keys("{F5}");
    EXPECT_EQ(Field(2).length, 3);
    EXPECT_EQ(Cursor(), (CellPosition{6, 1}));
    EXPECT_EQ(CheckFieldInvariant(designer), "");
}

TEST_F(DesignerTest, F5OnAFieldBeepsAndMovesOn) {
    AddField(2, 2, 3);
    Goto(2, 3);
    Keys("{F5}");
    EXPECT_EQ(Field(1).length, 3);
    EXPECT_EQ(console.bells.size(), 1u);
    EXPECT_EQ(Cursor(), (CellPosition{2, 4}));
}

TEST_F(DesignerTest, SixtyFourFieldsAtMost) {
    for (int k = 0; k < 63; ++k) AddField(1 + k / 20, 1 + (k % 20) * 4, 2);
    EXPECT_EQ(FieldCount(), 63);
    Goto(10, 1);
    Keys("{F5}");
    EXPECT_EQ(FieldCount(), 64);
    EXPECT_EQ(Field(64).fieldName, "F_64   ");
    Goto(12, 1);
    Keys("{F5}");
    EXPECT_EQ(FieldCount(), 64);
    EXPECT_EQ(Text(25, 16, 30), "Too many fields");
    EXPECT_EQ(At(25, 16).attribute, 0x8F);
    EXPECT_EQ(At(12, 1).character, ' ');
    EXPECT_EQ(Cursor(), (CellPosition{12, 2}));
    EXPECT_EQ(console.bells.size(), 1u);
    Goto(10, 2);
    Keys("{F5}");  // growing an existing field still works
    EXPECT_EQ(Field(64).length, 2);
    EXPECT_EQ(CheckFieldInvariant(designer), "");
}

TEST_F(DesignerTest, DeletingField2Of5RenumbersTheRest) {
    for (int k = 0; k < 5; ++k) AddField(3, 1 + k * 10, 3);
    designer.DeleteField(2);
    ASSERT_EQ(FieldCount(), 4);
    EXPECT_EQ(Field(2).fieldName, "F_3    ");
    EXPECT_EQ(Field(3).fieldName, "F_4    ");
    EXPECT_EQ(Field(4).fieldName, "F_5    ");
    EXPECT_EQ(Field(4).column, 41);
    FieldTable fresh;
    ResetFieldDef(fresh, 5, designer.system);
    fresh.slot(5).fieldName = "F_2    ";  // F_5 is field 4's; F_2 is free again
    EXPECT_EQ(Field(5), fresh.slot(5));
    EXPECT_EQ(Field(5).row, 0);
    EXPECT_EQ(Field(5).picture, std::string(76, ' '));
}

TEST_F(DesignerTest, ANewFieldNeverTakesAnotherFieldsName) {
    for (int k = 0; k < 3; ++k) AddField(3, 1 + k * 10, 3);
    designer.DeleteField(1);
    AddField(5, 1, 2);
    designer.fieldTable.slot(1).fieldName = "F_4    ";  // named as the next free slot is
    AddField(7, 1, 2);
    ASSERT_EQ(FieldCount(), 4);
    for (int a = 1; a <= 4; ++a)
        for (int b = a + 1; b <= 4; ++b)
            EXPECT_NE(Trim(Field(a).fieldName), Trim(Field(b).fieldName)) << a << " and " << b;
}

TEST_F(DesignerTest, FieldAtFindsTheCoveringField) {
    AddField(7, 10, 3);
    AddField(9, 10, 1);
    EXPECT_EQ(designer.FieldAt(7, 9), 0);
    EXPECT_EQ(designer.FieldAt(7, 10), 1);
    EXPECT_EQ(designer.FieldAt(7, 12), 1);
    EXPECT_EQ(designer.FieldAt(7, 13), 0);
    EXPECT_EQ(designer.FieldAt(9, 10), 2);
    EXPECT_EQ(designer.FieldAt(0, 0), 0);  // free slots never match
}

TEST_F(DesignerTest, MoveFieldRenumbersWithoutTouchingTheCanvas) {
    for (int k = 0; k < 4; ++k) AddField(3, 1 + k * 10, 2);
    const std::string canvas = Text(3);
    designer.MoveField(1, 3);
    EXPECT_EQ(Field(1).fieldName, "F_2    ");
    EXPECT_EQ(Field(2).fieldName, "F_3    ");
    EXPECT_EQ(Field(3).fieldName, "F_1    ");
    EXPECT_EQ(Field(3).column, 1);
    designer.MoveField(4, 1);
    EXPECT_EQ(Field(1).fieldName, "F_4    ");
    EXPECT_EQ(Field(4).fieldName, "F_1    ");
    EXPECT_TRUE(console.bells.empty());
    designer.MoveField(2, 5);
    designer.MoveField(2, 0);
    EXPECT_EQ(console.bells.size(), 2u);
    EXPECT_EQ(Field(2).fieldName, "F_2    ");
    EXPECT_EQ(Text(3), canvas);
    EXPECT_EQ(CheckFieldInvariant(designer), "");
}

TEST_F(DesignerTest, PgUpAndPgDnFollowFieldNumbers) {
    AddField(10, 10, 3);
    AddField(2, 30, 2);
    AddField(20, 5, 4);
    Goto(10, 11);
    Keys("{PgDn}");
    EXPECT_EQ(Cursor(), (CellPosition{2, 30}));
    Keys("{PgDn}{PgDn}");
    EXPECT_EQ(Cursor(), (CellPosition{20, 5}));
    EXPECT_EQ(console.bells.size(), 1u);  // on the last field
    Keys("{PgUp}{PgUp}{PgUp}");
    EXPECT_EQ(Cursor(), (CellPosition{10, 10}));
    EXPECT_EQ(console.bells.size(), 2u);  // on the first field
    EXPECT_EQ(Text(25, 16, 59), std::string(44, ' '));
}

TEST_F(DesignerTest, PgDnOffAFieldAsksForOne) {
    AddField(10, 10, 3);
    Goto(5, 5);
    Keys("{PgDn}");
    EXPECT_EQ(Text(25, 16, 38), "Cursor must be on field");
    EXPECT_EQ(At(25, 16).attribute, 0x8F);
    EXPECT_EQ(Cursor(), (CellPosition{5, 5}));
    EXPECT_EQ(console.bells.size(), 1u);
}

}  // namespace
}  // namespace qf::testing
