/*
 * Drives the field definition form with scripted keys and checks where the cursor stands, what the
 * status line and boxes show and what the field table holds. A test usually places fields on a
 * DesignerRig, changes their slots directly where the form would be too slow a way to reach a
 * state, then runs FieldForm with a field number and a key string. Without {Esc} the keys run out
 * while the form is still up, so its boxes can be read; with {Esc} the canvas is back and the
 * stored field is what counts. A callback given to Then has to be set before the run: it checks
 * the state once the first keys are used up and returns the keys that follow. Cursor positions are
 * turned into item numbers through one table of cells, so a move in the form's layout has to be
 * made there too.
 */
#include "designer/field_form.h"

#include <gtest/gtest.h>

#include "form_rig.h"

namespace qf {
namespace {

using testing::DesignerRig;

// The cell where each item's input starts, item 1 first.
constexpr CellPosition kItemCells[] = {
    {8, 18}, {8, 40}, {8, 62}, {9, 24}, {9, 37}, {9, 62}, {10, 23},
    {10, 37}, {11, 15}, {11, 55}, {14, 3}, {17, 3}, {20, 3}, {23, 3}};

// Items count from 1 and the array from 0, so ItemCell(5) reads index 4, the cell {9, 37}. The
// item must lie within 1 to 14, as nothing here checks it.
CellPosition ItemCell(int item) { return kItemCells[item - 1]; }

// Calls EditFieldDefinition directly, since there is no field to hand to FieldForm. The script is
// empty, so scriptRanOut staying false shows that the command returned without asking for a key.
TEST(FieldForm, OffAFieldSaysSoAndStaysClosed) {
    DesignerRig rig;
    rig.d.SetCursor(3, 3);
    rig.Run([&] { rig.d.EditFieldDefinition(); }, "");
    EXPECT_EQ(rig.Message(), "Cursor must be on field");
    EXPECT_EQ(rig.console.video().at(25, 16).attribute, 0x8F);
    EXPECT_EQ(rig.console.bells.size(), 1u);
    EXPECT_FALSE(rig.scriptRanOut);
}

// The form copies the field's canvas row, here row 4, to its own row 5 and marks the field in row
// 6.
TEST(FieldForm, ShowsTheCanvasRowWithArrowsUnderTheField) {
    DesignerRig rig;
    rig.d.screen.WriteAt(4, 1, "Name:", kNormalAttr);
    rig.AddField(4, 7, 5);
    rig.FieldForm(1, "{Esc}");
    // The canvas is back after Esc; look at the form by stopping before it.
    rig.FieldForm(1, "");
    // The field covers columns 7 to 11, so the 12 columns read end in one blank, and the arrows
    // below start one cell after column 6. The blanks at both ends prove that the arrows span
    // exactly the field's 5 cells.
    EXPECT_EQ(rig.Text(5, 1, 12), "Name: \xFE\xFE\xFE\xFE\xFE ");
    EXPECT_EQ(rig.Text(6, 6, 12), " \x18\x18\x18\x18\x18 ");
    // The number is right-aligned: the cell read before the input cell of item 1 is blank as well.
    EXPECT_EQ(rig.Text(8, 17, 19), "  1");
    EXPECT_EQ(rig.Text(8, 62, 68), "F_1    ");
    EXPECT_EQ(rig.Text(9, 62, 69), "WORK    ");
}

// The field's row is one the form draws over with nothing of its own in this test, so the text and
// the cursor are both compared with the state before the form: five letters, four blanks, then the
// field's 3 cells from column 10.
TEST(FieldForm, EscRestoresTheCanvasAndCursor) {
    DesignerRig rig;
    rig.d.screen.WriteAt(2, 1, "Total", kNormalAttr);
    rig.AddField(2, 10, 3);
    rig.FieldForm(1, "{Esc}");
    // False here means {Esc} closed the form before it could ask for a further key.
    EXPECT_FALSE(rig.scriptRanOut);
    EXPECT_EQ(rig.Text(2, 1, 12), "Total    \xFE\xFE\xFE");
    EXPECT_EQ(rig.Cursor(), (CellPosition{2, 10}));
    EXPECT_TRUE(rig.d.changed);
}

// One walk through the form. The description names the last step, the one that has to jump; the
// keys before it only lead from item 1 to its start.
struct SkipCase {
    const char* what;
    int length;
    const char* origin;
    const char* type;
    const char* keys;
    int expectedItem;
};

// An item that does not apply to the field hands the key on in the same direction until an item
// takes it. For the Calc character field, five {Up} go 1, 14, 13, 12, 11 and then past 10 to 6,
// landing on 5. For the file date field, seven {Down} go 2, 3, 4, 5, 6, 8, 9, since 7 is not asked
// of a date.
TEST(FieldForm, SkippedItemsPassTheMovementOn) {
    const SkipCase cases[] = {
        {"Up from 11 of a Calc character field", 10, "C", "C", "{Up}{Up}{Up}{Up}{Up}", 5},
        {"Down from 5 of a Calc character field", 10, "C", "C", "{Down}{Down}{Down}{Down}{Down}", 11},
        {"Down from 3 of a memo field", 4, "F", "M", "{Down}{Down}{Down}", 5},
        {"Down from 6 of a memo field", 4, "F", "M", "{Down}{Down}{Down}{Down}{Down}", 11},
        {"Up from 1 of a memo field", 4, "F", "M", "{Up}", 11},
        {"Down from 6 of a Display character field", 6, "D", "C", "{Down}{Down}{Down}{Down}{Down}{Down}", 11},
        {"Down from 6 of a file numeric field", 6, "F", "N", "{Down}{Down}{Down}{Down}{Down}{Down}", 7},
        {"Down from 8 of a file date field", 8, "F", "D", "{Down}{Down}{Down}{Down}{Down}{Down}{Down}", 9},
        {"Down from 8 of a file character field", 6, "F", "C", "{Down}{Down}{Down}{Down}{Down}{Down}{Down}", 11},
        {"Down from 5 of a Calc numeric field", 6, "C", "N", "{Down}{Down}{Down}{Down}{Down}", 7},
        {"Enter from 7 of a key numeric field", 6, "1", "N", "{Down}{Down}{Down}{Down}{Down}{Down}{Enter}", 9},
        {"Down from 14 wraps to 1", 6, "F", "C", "{Up}{Down}", 1},
    };
    for (const SkipCase& c : cases) {
        DesignerRig rig;
        rig.AddField(3, 5, c.length);
        FieldDef& f = rig.d.fieldTable.slot(1);
        f.origin = c.origin;
        f.fieldType = c.type;
        // Setting the origin in the slot does not run the form's own origin rules, so the blank
        // file name of a Calc field is set by hand.
        if (std::string(c.origin) == "C") f.fileName = "        ";
        // The walks pass through the type item, which would fill in a blank numeric picture. One #
        // a cell is already what it would set at no decimals.
        if (std::string(c.type) == "N") f.picture = std::string(c.length, '#');
        rig.FieldForm(1, c.keys);
        // True shows the form was still open after the last key, so the cursor below is the form's
        // and not the canvas's.
        EXPECT_TRUE(rig.scriptRanOut) << c.what;
        EXPECT_EQ(rig.Cursor(), ItemCell(c.expectedItem)) << c.what;
    }
}

// The type letter is tried on a field of the given length.
struct TypeCase {
    int length;
    const char* typed;
    const char* message;  // empty: accepted, the form moved on to item 6
};

// The length is fixed on the canvas, so the form refuses a type that does not suit it: at most 16
// for N, exactly 1 for L, 8 for D and 4 for M. The pairs sit on both sides of these rules, except
// that C is tried only at 30, which is accepted.
TEST(FieldForm, TypeChecksTheLength) {
    const TypeCase cases[] = {
        {20, "N", "Numeric cannot be longer than 16"},
        {16, "N", ""},
        {2, "L", "Logical must be 1 position"},
        {1, "L", ""},
        {6, "D", "Date must be 8 position"},
        {8, "D", ""},
        {10, "M", "Memo must be 4 position"},
        {4, "M", ""},
        {4, "X", "(C)har, (N)umeric, (L)ogical, (D)ate, (M)emo"},
        {30, "C", ""},
    };
    for (const TypeCase& c : cases) {
        DesignerRig rig;
        rig.AddField(3, 1, c.length);
        // Four {Down} lead from item 1 to item 5. The letter fills its one-cell box, which ends
        // the item without {Enter}.
        rig.FieldForm(1, std::string("{Down}{Down}{Down}{Down}") + c.typed);
        const bool accepted = std::string(c.message).empty();
        EXPECT_EQ(rig.Cursor(), ItemCell(accepted ? 6 : 5)) << c.length << c.typed;
        EXPECT_EQ(rig.Message(), c.message) << c.length << c.typed;
        // A refused type keeps the same attribute as an accepted one, unlike a refused field name
        // or file name, which shows as 0x8F.
        EXPECT_EQ(rig.console.video().at(25, 16).attribute, 0x0F);
    }
}

// At 5 positions the hint leaves out (M)emo, which the message for a wrong letter at 4 positions
// lists.
TEST(FieldForm, TypeHintIsShownWhenTheItemIsEntered) {
    DesignerRig rig;
    rig.AddField(3, 1, 5);
    rig.FieldForm(1, "{Down}{Down}{Down}{Down}");
    EXPECT_EQ(rig.Message(), "(C)har, (N)umeric, (L)ogical, (D)ate");
}

// Choosing a type fills in a default: N on 5 cells gives the picture one # a cell, D gives a blank
// initial value DATE(). An initial value that is already there stays, as field 3 shows.
TEST(FieldForm, NumericTypeSetsThePictureAndDateTheInitialValue) {
    DesignerRig rig;
    rig.AddField(3, 1, 5);
    rig.AddField(5, 1, 8);
    rig.AddField(7, 1, 8);
    rig.d.fieldTable.slot(3).initialValue = PadRight("CTOD(\"01/01/87\")", 76);
    rig.FieldForm(1, "{Down}{Down}{Down}{Down}N{Esc}");
    EXPECT_EQ(rig.d.fieldTable.slot(1).picture.str(), "#####");
    rig.FieldForm(2, "{Down}{Down}{Down}{Down}D{Esc}");
    EXPECT_EQ(rig.d.fieldTable.slot(2).initialValue.str(), PadRight("DATE()", 76));
    rig.FieldForm(3, "{Down}{Down}{Down}{Down}D{Esc}");
    EXPECT_EQ(Trim(rig.d.fieldTable.slot(3).initialValue), "CTOD(\"01/01/87\")");

    // These two runs leave the form open, to show that the boxes of the picture and the initial
    // value are redrawn as soon as the type is taken and not only when the cursor reaches them.
    DesignerRig shown;
    shown.AddField(3, 1, 8);
    shown.FieldForm(1, "{Down}{Down}{Down}{Down}D");
    EXPECT_EQ(shown.Text(20, 3, 9), "DATE() ");
    DesignerRig picture;
    picture.AddField(3, 1, 5);
    picture.FieldForm(1, "{Down}{Down}{Down}{Down}N");
    EXPECT_EQ(picture.Text(17, 3, 8), "##### ");
}

// A memo is kept in the database, so taking M turns a Calc field into a file field and fills its
// blank file name. The form has to do this itself, because it does not ask a memo field for its
// origin in item 4.
TEST(FieldForm, MemoBecomesAFileField) {
    DesignerRig rig;
    rig.AddField(3, 1, 4);
    FieldDef& f = rig.d.fieldTable.slot(1);
    f.origin = "C";
    f.fileName = "        ";
    rig.FieldForm(1, "{Down}{Down}{Down}{Down}M{Esc}");
    EXPECT_EQ(f.fieldType, "M");
    EXPECT_EQ(f.origin, "F");
    EXPECT_EQ(f.fileName, "WORK    ");
}

// Turning a field into a Calc field clears what belongs to file fields: the file name, the edit
// rule and both bounds. Both the stored values and their boxes are checked, since clearing only
// one of them would leave the form showing something else than it holds.
TEST(FieldForm, OriginRulesForFileNameEditRuleAndRanges) {
    DesignerRig rig;
    rig.AddField(3, 1, 5);
    FieldDef& f = rig.d.fieldTable.slot(1);
    f.fieldType = "N";
    f.lowValue = PadRight("1", 16);
    f.highValue = PadRight("99", 16);
    f.editRule = PadRight("MA_F_1 > 0", 40);
    rig.FieldForm(1, "{Down}{Down}{Down}C");
    EXPECT_EQ(rig.Cursor(), ItemCell(5));
    EXPECT_EQ(f.fileName, "        ");
    EXPECT_EQ(f.editRule, std::string(40, ' '));
    EXPECT_EQ(f.lowValue, std::string(16, ' '));
    EXPECT_EQ(f.highValue, std::string(16, ' '));
    EXPECT_EQ(rig.Text(9, 62, 69), "        ");
    EXPECT_EQ(rig.Text(11, 55, 59), "     ");

    DesignerRig back;  // back to a file field: the blank file name becomes the database's
    back.AddField(3, 1, 5);
    // The first keys end on item 5 with the file name blanked. {Up} returns to item 4 and F is
    // typed over the C, which puts the database's name back and moves on to item 5 again.
    back.Then([&] {
        EXPECT_EQ(back.d.fieldTable.slot(1).fileName, "        ");
        return "{Up}F";
    });
    back.FieldForm(1, "{Down}{Down}{Down}C");
    EXPECT_EQ(back.d.fieldTable.slot(1).fileName, "WORK    ");
    EXPECT_EQ(back.Text(9, 62, 69), "WORK    ");
    EXPECT_EQ(back.Cursor(), ItemCell(5));
}

// What is left of the field after an origin letter is typed.
struct OriginCase {
    const char* origin;
    const char* fileName;  // after the origin was typed over a blank file name
    bool rulesKept;        // edit rule and ranges
};

// File name and rules follow different lines: F and a digit fill the name and keep the rules, D
// fills the name but drops the rules, and C leaves the name blank and drops the rules too.
TEST(FieldForm, OriginDecidesFileNameAndRules) {
    const OriginCase cases[] = {
        {"F", "WORK    ", true}, {"3", "WORK    ", true}, {"D", "WORK    ", false}, {"C", "        ", false}};
    for (const OriginCase& c : cases) {
        DesignerRig rig;
        rig.AddField(3, 1, 5);
        FieldDef& f = rig.d.fieldTable.slot(1);
        f.fieldType = "N";
        f.fileName = "        ";
        f.lowValue = PadRight("1", 16);
        f.editRule = PadRight("MA_F_1 > 0", 40);
        rig.FieldForm(1, std::string("{Down}{Down}{Down}") + c.origin);
        EXPECT_EQ(f.origin, c.origin);
        EXPECT_EQ(f.fileName, c.fileName) << c.origin;
        EXPECT_EQ(rig.Text(9, 62, 69), c.fileName) << c.origin;
        EXPECT_EQ(Trim(f.lowValue) == "1", c.rulesKept) << c.origin;
        EXPECT_EQ(Trim(f.editRule) == "MA_F_1 > 0", c.rulesKept) << c.origin;
        // The box of the low bound has to follow the stored value, so its first cell holds the 1
        // only where the rules are kept.
        EXPECT_EQ(rig.Text(11, 15, 15) == "1", c.rulesKept) << c.origin;
    }
}

// A letter outside the list leaves the cursor on item 4 with the hint on the status line. The 7
// that follows is taken from there without any key to clear the X first.
TEST(FieldForm, OriginAcceptsOnlyItsLetters) {
    DesignerRig rig;
    rig.AddField(3, 1, 5);
    rig.Then([&] {
        EXPECT_EQ(rig.Cursor(), ItemCell(4));
        EXPECT_EQ(rig.Message(), "(F)ile, (D)isplay, (C)alc, 0-9");
        return "7";
    });
    rig.FieldForm(1, "{Down}{Down}{Down}X");
    EXPECT_EQ(rig.d.fieldTable.slot(1).origin, "7");
    EXPECT_EQ(rig.Cursor(), ItemCell(5));
}

TEST(FieldForm, FileNameMustNameTheDatabase) {
    // Both names are eight characters long and fill the box, so the check runs without {Enter}.
    // Blanks are refused just like an unknown name.
    for (const char* typed : {"XX      ", "        "}) {
        DesignerRig rig;
        rig.AddField(3, 1, 5);
        rig.FieldForm(1, std::string("{Down}{Down}{Down}{Down}{Down}") + typed);
        EXPECT_EQ(rig.Cursor(), ItemCell(6)) << typed;
        EXPECT_EQ(rig.Message(), "File is invalid") << typed;
        EXPECT_EQ(rig.console.video().at(25, 16).attribute, 0x8F);
        // Unlike a refused field name, a refused file name does not ring the bell.
        EXPECT_TRUE(rig.console.bells.empty());
    }
    DesignerRig rig;
    rig.AddField(3, 1, 5);
    // The second eight characters are typed over the refused ones. The accepted name clears the
    // message, and the cursor goes to 8 because item 7 is not asked of a character field.
    rig.FieldForm(1, "{Down}{Down}{Down}{Down}{Down}XX      WORK    ");
    EXPECT_EQ(rig.Cursor(), ItemCell(8));
    EXPECT_EQ(rig.Message(), "");
    EXPECT_EQ(rig.d.fieldTable.slot(1).fileName, "WORK    ");
}

TEST(FieldForm, BlankFieldNameIsAskedAgain) {
    DesignerRig rig;
    rig.AddField(3, 1, 5);
    // Seven blanks fill the name box and so end the item, which comes up again because a field may
    // not be nameless.
    rig.FieldForm(1, "{Down}{Down}       ");
    EXPECT_EQ(rig.Cursor(), ItemCell(3));
    DesignerRig named;
    named.AddField(3, 1, 5);
    // Letters typed in lower case are stored in upper case.
    named.FieldForm(1, "{Down}{Down}custno {Esc}");
    EXPECT_EQ(named.d.fieldTable.slot(1).fieldName, "CUSTNO ");
}

struct RefusalCase {
    const char* typed;    // the keys typed into the item
    const char* message;  // empty: taken, the form moved on
};

// The name has to start with a letter, go on with letters, digits or _, and differ from the other
// fields' names. Blanks after the name are only padding, while one before or inside it is refused.
TEST(FieldForm, FieldNameMustBeADbaseNameNoOtherFieldHas) {
    const RefusalCase cases[] = {
        {"1ST{Enter}", "Name must start with a letter"},
        {"_X{Enter}", "Name must start with a letter"},
        {" AB{Enter}", "Name must start with a letter"},
        {"A B{Enter}", "Name may hold only letters, digits and _"},
        {"AB-C{Enter}", "Name may hold only letters, digits and _"},
        {"CITY{Enter}", "Name is used by field 2"},  // field 2 is "city" as loaded
        {"CITY_2{Enter}", ""},
        {"{Enter}", ""},  // its own name is no other field's
    };
    for (const RefusalCase& c : cases) {
        DesignerRig rig;
        rig.AddField(3, 1, 5);
        rig.AddField(5, 1, 5);
        // Lower case is written straight into the slot, since the form would raise it. Typing CITY
        // has to clash with it all the same, so names are compared without regard to case.
        rig.d.fieldTable.slot(2).fieldName = "city   ";
        rig.FieldForm(1, std::string("{Down}{Down}") + c.typed);
        const bool taken = std::string(c.message).empty();
        EXPECT_EQ(rig.Cursor(), ItemCell(taken ? 4 : 3)) << c.typed;
        // A name that is taken moves the form on to item 4, whose own hint then fills the status
        // line; an empty line is therefore not what success looks like here.
        EXPECT_EQ(rig.Message(), taken ? "(F)ile, (D)isplay, (C)alc, 0-9" : c.message) << c.typed;
        EXPECT_EQ(rig.console.bells.size(), taken ? 0u : 1u) << c.typed;
        if (!taken) {
            EXPECT_EQ(rig.console.video().at(25, 16).attribute, 0x8F) << c.typed;
        }
    }
}

// After a refusal the cursor is back at the start of the box, so FIRST replaces 1ST. {Esc} in the
// middle of the item still stores what was typed, and the refusal's message goes with it.
TEST(FieldForm, RefusedNameIsEditedUntilRight) {
    DesignerRig rig;
    rig.AddField(3, 1, 5);
    rig.Then([&] {
        EXPECT_EQ(rig.Message(), "Name must start with a letter");
        return "FIRST{Esc}";
    });
    rig.FieldForm(1, "{Down}{Down}1ST{Enter}");
    EXPECT_FALSE(rig.scriptRanOut);
    EXPECT_EQ(rig.d.fieldTable.slot(1).fieldName, "FIRST  ");
    EXPECT_EQ(rig.Message(), "");
}

// A number with decimals needs one cell for the point and at least one digit before it, so n
// decimals need n + 2 positions. In 3 cells 1 decimal fits exactly and 2 would need 4; no decimals
// need no point.
TEST(FieldForm, DecimalsMustLeaveRoomForTheDigits) {
    const std::string toDecimals = "{Down}{Down}{Down}{Down}{Down}{Down}";
    const RefusalCase cases[] = {
        {"2{Enter}", "2 decimals need at least 4 positions"},
        {"3{Enter}", "3 decimals need at least 5 positions"},
        {"1{Enter}", ""},
        {"0{Enter}", ""},
    };
    for (const RefusalCase& c : cases) {
        DesignerRig rig;
        rig.AddField(3, 1, 3);
        rig.d.fieldTable.slot(1).fieldType = "N";
        // With one # a cell the picture counts as the default, so a decimal that is taken reshapes
        // it. A picture of the user's own without a point would bring a warning and spoil the
        // check for an empty message.
        rig.d.fieldTable.slot(1).picture = PadRight("###", 76);
        rig.FieldForm(1, toDecimals + c.typed);
        const bool taken = std::string(c.message).empty();
        EXPECT_EQ(rig.Cursor(), ItemCell(taken ? 8 : 7)) << c.typed;
        EXPECT_EQ(rig.Message(), c.message) << c.typed;
        EXPECT_EQ(rig.console.bells.size(), taken ? 0u : 1u) << c.typed;
    }
    DesignerRig rig;  // put right, the message goes
    rig.AddField(3, 1, 4);
    rig.d.fieldTable.slot(1).fieldType = "N";
    rig.d.fieldTable.slot(1).picture = PadRight("####", 76);
    // In 4 cells 3 decimals would need 5 and are refused; the 2 typed over them needs just 4 and
    // is taken.
    rig.FieldForm(1, toDecimals + "3{Enter}2{Enter}");
    EXPECT_EQ(rig.d.fieldTable.slot(1).decimals, 2);
    EXPECT_EQ(rig.Cursor(), ItemCell(8));
    EXPECT_EQ(rig.Message(), "");
}

// A %LIST or %FIND with nothing between its brackets, or with no closing bracket, is stored as
// typed and only warned about, without a bell. Case and blanks do not matter, as "%find(  )"
// shows. An ordinary condition and an empty rule bring no warning.
TEST(FieldForm, RuleWithNothingToCheckIsKeptWithAWarning) {
    const std::pair<const char*, bool> cases[] = {
        {"%LIST()", true}, {"%LIST(ABC", true}, {"%FIND()", true}, {"%find(  )", true},
        {"%LIST(AB)", false}, {"%FIND(STATES)", false}, {"MA_F_1 = \" \"", false}, {"", false},
    };
    for (const auto& [rule, warned] : cases) {
        DesignerRig rig;
        rig.AddField(3, 1, 2);
        // The sixth {Down} lands on item 8, as a character field has no item 7. For the same
        // reason {Enter} then goes to 11, past the bounds.
        rig.FieldForm(1, std::string("{Down}{Down}{Down}{Down}{Down}{Down}") + rule + "{Enter}");
        EXPECT_EQ(Trim(rig.d.fieldTable.slot(1).editRule), rule);
        EXPECT_EQ(rig.Cursor(), ItemCell(11)) << rule;
        EXPECT_EQ(rig.Message(), warned ? "Rule checks nothing: ( ) empty or unclosed" : "") << rule;
        EXPECT_TRUE(rig.console.bells.empty()) << rule;
    }
    // The warning stays on the status line after the form until the next key.
    DesignerRig rig;
    rig.AddField(3, 1, 2);
    rig.FieldForm(1, "{Down}{Down}{Down}{Down}{Down}{Down}%LIST(){Esc}");
    EXPECT_TRUE(rig.d.messageShown);
    EXPECT_EQ(rig.Message(), "Rule checks nothing: ( ) empty or unclosed");
}

// Left blank, a numeric picture stands for the default: every key that ends an item
// leaves it.
TEST(FieldForm, NumericPictureMayBeLeftBlank) {
    const std::string toPicture = "{Up}{Up}{Up}";  // from item 1, up past 14 and 13
    // Typing blanks until the box is full ends the item as well, so that way out is tried beside
    // the four keys.
    const std::pair<std::string, int> cases[] = {
        {"{Enter}", 13}, {"{Tab}", 13}, {"{Down}", 13}, {"{Up}", 11}, {std::string(75, ' '), 13},
    };
    for (const auto& [keys, item] : cases) {
        DesignerRig rig;
        rig.AddField(3, 1, 5);
        // The type is set in the slot and the walk goes upwards, so the type item never gets the
        // chance to fill in the default picture.
        rig.d.fieldTable.slot(1).fieldType = "N";
        rig.FieldForm(1, toPicture + keys);
        EXPECT_EQ(rig.Cursor(), ItemCell(item)) << keys;
        EXPECT_EQ(Trim(rig.d.fieldTable.slot(1).picture), "") << keys;
        EXPECT_EQ(rig.Message(), "") << keys;
    }
}

// The default picture holds the field's decimals, whichever of the type and the decimals
// is set first; a picture of the user's own is kept, with a warning naming the field
// when it shows no decimals.
TEST(FieldForm, DefaultNumericPictureFollowsTheDecimals) {
    const std::string toType = "{Down}{Down}{Down}{Down}";
    // Up from item 1, not through the type, which sets the default picture on its own.
    const std::string toDecimals = "{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}";
    struct Case {
        const char* what;
        int decimals;
        const char* picture;
        std::string keys;
        const char* expected;
        const char* message;
    };
    // The default keeps the field's length: 8 cells with 2 decimals leave 8 - 2 - 1 = 5 places
    // before the point, "#####.##", and 1 decimal leaves 6. Changing the decimals reshapes such a
    // picture but does not fill a blank one. A picture with other signs is left alone, and the
    // warning depends only on whether it has a point.
    const Case cases[] = {
        {"type N with decimals set", 2, "", toType + "N{Enter}", "#####.##", ""},
        {"decimals after the type", 0, "########", toDecimals + "2{Enter}", "#####.##", ""},
        {"as saved before, decimals again", 2, "########", toDecimals + "2{Enter}", "#####.##", ""},
        {"fewer decimals", 2, "#####.##", toDecimals + "1{Enter}", "######.#", ""},
        {"no decimals", 2, "#####.##", toDecimals + "0{Enter}", "########", ""},
        {"blank stays blank", 0, "", toDecimals + "2{Enter}", "", ""},
        {"own picture kept", 0, "99999999", toDecimals + "2{Enter}", "99999999",
         "F_1: picture has no point for 2 decimals"},
        {"own picture with a point", 0, "@Z 99999.99", toDecimals + "2{Enter}", "@Z 99999.99", ""},
        {"picture mended", 2, "99999999", "{Up}{Up}{Up}99999.99{Enter}", "99999.99", ""},
        {"picture made pointless", 1, "", "{Up}{Up}{Up}99999999{Enter}", "99999999",
         "F_1: picture has no point for 1 decimal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesignerRig rig;
        rig.AddField(3, 1, 8);
        FieldDef& f = rig.d.fieldTable.slot(1);
        f.fieldType = "N";
        f.decimals = static_cast<std::int16_t>(c.decimals);
        f.picture = PadRight(c.picture, 76);
        rig.FieldForm(1, c.keys);
        EXPECT_EQ(Trim(f.picture), c.expected);
        // The box shows no more than the field's 8 cells, so the expected text is cut to that
        // width too: "@Z 99999.99" appears as "@Z 99999".
        EXPECT_EQ(rig.Text(17, 3, 10), PadRight(c.expected, 8));
        EXPECT_EQ(rig.Message(), c.message);
    }
}

// Going through the form again over a numeric type keeps a picture of the user's own;
// the default is set where the field becomes numeric, where the picture is blank, and
// where a picture of the default's making no longer fits the length or the decimals.
TEST(FieldForm, TypeKeepsANumericPictureOfTheUsersOwn) {
    const std::string toType = "{Down}{Down}{Down}{Down}";
    struct Case {
        const char* what;
        const char* type;
        int length;
        int decimals;
        const char* picture;
        std::string keys;
        const char* expected;
    };
    // A picture made of # with or without a point is taken for a default and rebuilt when it no
    // longer fits: "#####" on 8 cells becomes "########". "999.99" is too short as well but is the
    // user's own and stays. Only a field that was not numeric before loses a picture of its own,
    // because a character picture is of no use to a number.
    const Case cases[] = {
        {"Type N on a 5-cell field", "C", 5, 0, "", toType + "N{Enter}", "#####"},
        {"character field turned numeric", "C", 8, 2, "XXXXXXXX", toType + "N{Enter}", "#####.##"},
        {"character picture of its own turned numeric", "C", 8, 0, "@! AAAAAAAA", toType + "N{Down}", "########"},
        {"own picture passed with Enter", "N", 8, 2, "99999.99", toType + "{Enter}", "99999.99"},
        {"own picture with functions passed with Down", "N", 11, 2, "@Z 9,999.99", toType + "{Down}",
         "@Z 9,999.99"},
        {"own picture passed with Up", "N", 8, 2, "999.99", toType + "{Up}", "999.99"},
        {"N typed again over N", "N", 8, 2, "999.99", toType + "N", "999.99"},
        {"own picture without a point", "N", 8, 2, "99999999", toType + "{Enter}", "99999999"},
        {"blank picture", "N", 5, 0, "", toType + "{Enter}", "#####"},
        {"the default as it is", "N", 8, 2, "#####.##", toType + "{Enter}", "#####.##"},
        {"one # a cell with decimals now", "N", 8, 2, "########", toType + "{Enter}", "#####.##"},
        {"default of an older length", "N", 8, 0, "#####", toType + "{Enter}", "########"},
        {"default of other decimals", "N", 8, 1, "#####.##", toType + "{Enter}", "######.#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesignerRig rig;
        rig.AddField(3, 1, c.length);
        FieldDef& f = rig.d.fieldTable.slot(1);
        f.fieldType = c.type;
        f.decimals = static_cast<std::int16_t>(c.decimals);
        f.picture = PadRight(c.picture, 76);
        rig.FieldForm(1, c.keys);
        EXPECT_EQ(f.fieldType, "N");
        EXPECT_EQ(Trim(f.picture), c.expected);
        // The box is as wide as the field, so the end column follows from the length: 8 cells
        // starting at column 3 end at column 10.
        EXPECT_EQ(rig.Text(17, 3, 2 + c.length), PadRight(c.expected, c.length));
    }
}

// A field whose picture shows none of its decimals says so as soon as the form shows it.
TEST(FieldForm, PictureWithoutItsDecimalsIsWarnedOfWhenShown) {
    // No key is pressed, so the warning can only come from drawing the form. It has the attribute
    // of a refusal but rings no bell, since nothing was refused.
    DesignerRig rig;
    rig.AddField(3, 1, 8);
    FieldDef& f = rig.d.fieldTable.slot(1);
    f.fieldName = "PRICE";
    f.fieldType = "N";
    f.decimals = 2;
    f.picture = PadRight("@Z 99999999", 76);
    rig.FieldForm(1, "");
    EXPECT_EQ(rig.Message(), "PRICE: picture has no point for 2 decimals");
    EXPECT_EQ(rig.console.video().at(25, 16).attribute, 0x8F);
    EXPECT_TRUE(rig.console.bells.empty());
}

// A bound passed over keeps no mask: "  /  /  " is no bound, and the form shows it blank.
TEST(FieldForm, BoundWithoutDigitsIsNoBound) {
    // For a date the seventh {Down} already reaches the low bound, item 9. A numeric field also
    // stops at item 7 and is only at 8 by then, which is why its cases begin with one more {Down}.
    const std::string toLow = "{Down}{Down}{Down}{Down}{Down}{Down}{Down}";  // item 7 is not asked of a date
    struct Case {
        const char* what;
        const char* type;
        int length;
        std::string keys;
        const char* low;
        const char* high;
    };
    // Dates are typed as digits alone and the slashes come from the mask: 010126 is stored as
    // 01/01/26. Passing over the box must not store that mask, and a sign without digits counts as
    // nothing typed.
    const Case cases[] = {
        {"date bounds passed over", "D", 8, "{Enter}{Enter}", "        ", "        "},
        {"date low typed", "D", 8, "010126{Enter}", "01/01/26", "        "},
        {"date high typed", "D", 8, "{Enter}123149", "        ", "12/31/49"},
        {"numeric bounds passed over", "N", 6, "{Down}{Enter}{Enter}", "      ", "      "},
        {"numeric sign only", "N", 6, "{Down}-{Enter}5{Enter}", "      ", "5     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesignerRig rig;
        rig.AddField(3, 1, c.length);
        FieldDef& f = rig.d.fieldTable.slot(1);
        f.fieldType = c.type;
        rig.FieldForm(1, toLow + c.keys);
        EXPECT_EQ(f.lowValue, c.low);
        EXPECT_EQ(f.highValue, c.high);
        EXPECT_EQ(rig.Text(11, 15, 22), PadRight(c.low, 8));
        EXPECT_EQ(rig.Text(11, 55, 62), PadRight(c.high, 8));
    }
}

// The bounds and the picture are stored longer than the field but shown only in its 3 cells, with
// the rest of the box blank. The description is not tied to the field's length and shows its full
// 76 characters.
TEST(FieldForm, ValuesShowInTheirBoxWidths) {
    DesignerRig rig;
    rig.AddField(3, 1, 3);
    // Fills the status row beforehand to show how far the form clears it: columns 1 to 70 go blank
    // and column 71 keeps its #.
    rig.d.screen.WriteAt(25, 1, std::string(80, '#'), kNormalAttr);
    FieldDef& f = rig.d.fieldTable.slot(1);
    f.lowValue = PadRight("123456", 16);
    f.highValue = PadRight("654321", 16);
    f.picture = PadRight("99999", 76);
    f.description = std::string(76, 'd');
    f.decimals = 2;
    rig.FieldForm(1, "");
    EXPECT_EQ(rig.Text(11, 15, 31), "123" + std::string(14, ' '));  // the field's 3 cells
    EXPECT_EQ(rig.Text(11, 55, 71), "654" + std::string(14, ' '));
    EXPECT_EQ(rig.Text(17, 3, 79), "999" + std::string(74, ' '));
    EXPECT_EQ(rig.Text(14, 3, 79), std::string(76, 'd') + " ");
    EXPECT_EQ(rig.Text(10, 22, 25), "  2 ");
    EXPECT_EQ(rig.Text(25, 1, 71), std::string(70, ' ') + "#");
}

// Naming another field in item 2 takes over its definition if both have the same length. A
// different length rings the bell and copies nothing, since the type and the picture depend on the
// length.
TEST(FieldForm, SameAsCopiesOnlyFromAFieldOfEqualLength) {
    DesignerRig rig;
    rig.AddField(3, 1, 5);
    rig.AddField(5, 1, 5);
    rig.AddField(7, 1, 3);
    FieldDef& source = rig.d.fieldTable.slot(1);
    source.fieldName = "AMOUNT ";
    source.fieldType = "N";
    source.decimals = 2;
    source.picture = PadRight("##.##", 76);
    source.description = PadRight("Amount due", 76);
    source.lowValue = PadRight("0", 16);
    source.calculation = PadRight("MA_QTY*MA_PRICE", 76);
    source.origin = "D";
    source.fileName = "OTHER   ";
    source.highValue = PadRight("500", 16);
    source.editRule = PadRight("MA_AMOUNT < 0", 40);
    source.initialValue = PadRight("100", 76);
    // Starting from a full copy makes the comparison below cover the other members too. Column and
    // length need no change, because both fields start in column 1 and are 5 cells long.
    FieldDef expected = source;  // all but the name and the place on the screen
    expected.fieldName = "F_2    ";
    expected.row = 5;

    // Runs after the copy while the form is still open: item 2 is back to the field's own number,
    // the new type is already shown and the cursor has moved on to item 3.
    rig.Then([&] {
        EXPECT_EQ(rig.Text(8, 39, 41), "  2");  // the box shows the field itself again
        EXPECT_EQ(rig.Cursor(), ItemCell(3));
        EXPECT_EQ(rig.Text(9, 37, 37), "N");
        return "{Esc}";
    });
    rig.FieldForm(2, "{Down}1{Enter}");
    EXPECT_TRUE(rig.d.fieldTable.slot(2) == expected);
    EXPECT_TRUE(rig.console.bells.empty());

    rig.FieldForm(3, "{Down}1{Enter}{Esc}");
    // The bell count runs on over the three calls on this rig. The one ring is from field 3, and
    // the count of 1 after the next call means that call added none.
    EXPECT_EQ(rig.console.bells.size(), 1u);
    EXPECT_EQ(rig.d.fieldTable.slot(3).fieldType, "C");
    rig.FieldForm(3, "{Down}3{Enter}{Esc}");
    EXPECT_EQ(rig.console.bells.size(), 1u);  // naming the field itself does nothing
}

// A new number moves the field to that place and closes the gap: with 2 sent to 5, the old fields
// 3, 4 and 5 become 2, 3 and 4. The form stays on number 2 and so now shows F_3, with the cursor
// back on item 1.
TEST(FieldForm, FieldNumberMovesTheField) {
    DesignerRig rig;
    for (int row = 1; row <= 5; ++row) rig.AddField(row * 2, 1, 4);
    rig.FieldForm(2, "5{Enter}");
    EXPECT_EQ(rig.d.fieldTable.slot(5).fieldName, "F_2    ");
    EXPECT_EQ(rig.d.fieldTable.slot(2).fieldName, "F_3    ");
    EXPECT_EQ(rig.d.fieldTable.slot(4).fieldName, "F_5    ");
    EXPECT_EQ(rig.Text(8, 62, 68), "F_3    ");  // the form shows the new number 2
    EXPECT_EQ(rig.Cursor(), ItemCell(1));
    EXPECT_EQ(rig.d.fieldTable.fieldCount, 5);

    DesignerRig two;
    two.AddField(2, 1, 4);
    // The table holds a single field, so 9 is beyond its end: the bell rings, the field keeps its
    // place and the form stays on item 1.
    two.FieldForm(1, "9{Enter}");
    EXPECT_EQ(two.Cursor(), ItemCell(1));
    EXPECT_EQ(two.console.bells.size(), 1u);
    EXPECT_EQ(two.d.fieldTable.slot(1).fieldName, "F_1    ");
}

// {PgDn} and {PgUp} work from inside any of the items tried here and start the neighbouring field
// at item 1. The arrows are redrawn for the new field, 6 cells instead of 4.
TEST(FieldForm, PageKeysMoveBetweenFields) {
    DesignerRig rig;
    rig.AddField(2, 1, 4);
    rig.AddField(4, 1, 6);
    rig.FieldForm(1, "{Down}{Down}{PgDn}");
    EXPECT_EQ(rig.Text(8, 62, 68), "F_2    ");
    EXPECT_EQ(rig.Text(6, 1, 7), "\x18\x18\x18\x18\x18\x18 ");
    EXPECT_EQ(rig.Cursor(), ItemCell(1));
    EXPECT_TRUE(rig.console.bells.empty());

    DesignerRig ends;
    ends.AddField(2, 1, 4);
    ends.AddField(4, 1, 6);
    // At the last field {PgDn} rings and stays, but still sends the cursor from item 3 to item 1.
    // Of the two {PgUp} that follow, the first reaches field 1 and the second rings there, which
    // makes two bells in all.
    ends.Then([&] {
        EXPECT_EQ(ends.console.bells.size(), 1u);  // PgDn on the last field
        EXPECT_EQ(ends.Text(8, 62, 68), "F_2    ");
        EXPECT_EQ(ends.Cursor(), ItemCell(1));
        return "{PgUp}{PgUp}";
    });
    ends.FieldForm(2, "{Down}{Down}{PgDn}");
    EXPECT_EQ(ends.console.bells.size(), 2u);
    EXPECT_EQ(ends.Text(8, 62, 68), "F_1    ");
}

}  // namespace
}  // namespace qf
