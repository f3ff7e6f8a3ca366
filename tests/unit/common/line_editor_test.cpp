/*
 * Runs the field and number editors on scripted keys and checks what they leave behind: the value,
 * the ending key, the cells and cursor on the screen, the bells and the keys not yet read. A
 * script without an ending key makes the edit throw ScriptExhausted, which the tests use to look
 * at a field in the middle of editing. Tables of cases build a new console and screen for each
 * case, since keys, bells and screen contents would otherwise carry over. The number tests reuse
 * the same fixture.
 */
#include "common/line_editor.h"

#include <gtest/gtest.h>

#include "common/platform/scripted_console.h"

namespace qf {
namespace {

// Rows, columns and positions in the field count from 1, so the cursor on position p stands in
// column kColumn + p - 1.
constexpr int kRow = 5;
constexpr int kColumn = 10;

class LineEditorTest : public ::testing::Test {
protected:
    // Must be declared before screen, which is built from it, as members are constructed in this
    // order.
    ScriptedConsole console;
    Screen screen{console};

    // Edits value at (kRow, kColumn) with the given keys; returns the ending key.
    Key Edit(std::string& value, int width, const std::string& picture, const std::string& keys,
             int start = 1) {
        // Keys are added to those still unread, so a second call in one test also sees what the
        // first one left.
        console.addKeys(keys);
        // No test expects a question mark, so an edit that fails to set the key is noticed.
        Key key = Key::Plain('?');
        EditField(screen, kRow, kColumn, value, width, picture, start, key);
        return key;
    }
    std::string FieldOnScreen(int width) const {
        // The last column is included: a width of 5 reads columns 10 to 14.
        return RowText(console.video(), kRow, kColumn, kColumn + width - 1);
    }
};

TEST_F(LineEditorTest, PadsTheValueAndConvertsTypedLetters) {
    std::string value = "ab";
    // Before any key is read the value is already padded and shown.
    EXPECT_THROW(Edit(value, 5, "UUUUU", ""), ScriptExhausted);
    // The value is changed in place during the edit, so the padding is there although the call
    // ended in an exception.
    EXPECT_EQ(value, "ab   ");
    EXPECT_EQ(FieldOnScreen(5), "ab   ");

    Key key = Edit(value, 5, "UUUUU", "c{Enter}");
    // Only the typed c is converted. The b that was already there stays small although its
    // position is a U too.
    EXPECT_EQ(value, "Cb   ");
    EXPECT_EQ(FieldOnScreen(5), "Cb   ");
    EXPECT_TRUE(key.isPlain(0x0D));
    for (int column = kColumn; column < kColumn + 5; ++column)
        EXPECT_EQ(console.video().at(kRow, column).attribute, kNormalAttr);
}

TEST_F(LineEditorTest, LongValueIsCutAndShownBeforeTheFirstKey) {
    std::string value = "abcdefgh";
    EXPECT_THROW(Edit(value, 4, "", ""), ScriptExhausted);
    EXPECT_EQ(value, "abcd");
    // One cell more than the width is read, to show that the e was not written behind the field.
    EXPECT_EQ(FieldOnScreen(5), "abcd ");
    EXPECT_EQ(console.video().cursorRow, kRow);
    EXPECT_EQ(console.video().cursorColumn, kColumn);
}

TEST_F(LineEditorTest, LiteralsArePlacedAtOnceAndSkippedWhileTyping) {
    // The slashes replace the third and sixth characters, giving 12/45/xx, and the four digits
    // then fill positions 1, 2, 4 and 5. The xx stays: old text is not checked against the
    // picture.
    std::string value = "123456xx";
    Key key = Edit(value, 8, "99/99/99", "0102{F2}");
    EXPECT_EQ(value, "01/02/xx");
    EXPECT_EQ(FieldOnScreen(8), "01/02/xx");
    EXPECT_TRUE(key.is(kF2));
    // The cursor waits on the first cell after the second slash.
    EXPECT_EQ(console.video().cursorColumn, kColumn + 6);
}

TEST_F(LineEditorTest, CursorFollowsTheCurrentPosition) {
    std::string value;
    EXPECT_THROW(Edit(value, 8, "99/99/99", "12", 1), ScriptExhausted);
    EXPECT_EQ(console.video().cursorRow, kRow);
    // After 1 and 2 the cursor passes the slash at position 3 and stands on position 4, three
    // columns from the start.
    EXPECT_EQ(console.video().cursorColumn, kColumn + 3);
}

TEST_F(LineEditorTest, ArrowsNeverStopOnLiterals) {
    struct Case {
        const char* keys;
        int start;
        int expectedColumnOffset;  // of the cursor when the script runs out
    };
    const Case cases[] = {
        {"{Right}", 2, 3},             // 2 -> 4 over the slash
        {"{Right}{Right}", 4, 6},      // 4 -> 5 -> 7
        {"{Right}", 8, 0},             // last wraps to first
        {"{Left}", 1, 7},              // first wraps to last
        {"{Left}", 7, 4},              // 7 -> 5 over the slash
        {"{Left}{Left}{Left}", 7, 1},  // 7 -> 5 -> 4 -> 2
    };
    // The scripts hold arrows only, so each edit runs out of keys and the cursor is still where
    // the last arrow put it.
    for (const Case& c : cases) {
        ScriptedConsole fresh;
        Screen freshScreen{fresh};
        fresh.addKeys(c.keys);
        std::string value = "11/22/33";
        Key key;
        EXPECT_THROW(EditField(freshScreen, kRow, kColumn, value, 8, "99/99/99", c.start, key), ScriptExhausted);
        EXPECT_EQ(fresh.video().cursorColumn, kColumn + c.expectedColumnOffset) << c.keys << " from " << c.start;
        EXPECT_EQ(value, "11/22/33") << c.keys;
    }
}

TEST_F(LineEditorTest, RightWrapsOverALiteralAtTheEnd) {
    std::string value;
    // Position 3 is a literal, so Right from position 2 has to look past the end of the field and
    // goes on at the start.
    EXPECT_THROW(Edit(value, 3, "99)", "{Right}{Right}", 1), ScriptExhausted);
    EXPECT_EQ(console.video().cursorColumn, kColumn + 0);  // 1 -> 2 -> 1
}

TEST_F(LineEditorTest, PictureWithoutInputReturnsWithoutReadingAKey) {
    console.addKeys("a{F1}");
    std::string value = "xyz";
    // F5 is not in the script, so finding it unchanged afterwards proves that the key was not
    // assigned.
    Key key = Key::Extended(kF5);
    EditField(screen, kRow, kColumn, value, 3, "/-/", 1, key);
    EXPECT_EQ(console.keysLeft(), 2u);
    EXPECT_EQ(key, Key::Extended(kF5));
    // The value still gets its literals although the screen is left alone.
    EXPECT_EQ(value, "/-/");
    EXPECT_EQ(FieldOnScreen(3), "   ");  // nothing is shown
}

TEST_F(LineEditorTest, PictureInputBeyondTheWidthDoesNotCount) {
    console.addKeys("a");
    std::string value;
    Key key = Key::Extended(kF5);
    // Only the first two picture characters apply, and both are literals. The three X positions
    // lie outside the field, so this is again a field without input.
    EditField(screen, kRow, kColumn, value, 2, "()XXX", 1, key);
    EXPECT_EQ(console.keysLeft(), 1u);
    EXPECT_EQ(key, Key::Extended(kF5));
}

TEST_F(LineEditorTest, TypingIntoTheLastPositionEndsLikeEnter) {
    struct Case {
        const char* picture;
        int width;
        const char* keys;
        int start;
        const char* expected;
    };
    // In the second case editing starts on the last position, so a single character ends it and
    // the padding before it remains. In the date, the 6 lands on position 8 and ends the edit.
    const Case cases[] = {
        {"XXX", 3, "abc", 1, "abc"},
        {"XXX", 3, "z", 3, "  z"},
        {"99/99/99", 8, "123456", 1, "12/34/56"},
        {"9)", 2, "7", 1, "7)"},  // the trailing literal is passed without a key
    };
    for (const Case& c : cases) {
        ScriptedConsole fresh;
        Screen freshScreen{fresh};
        // The exclamation mark must stay unread: the editor returns as soon as the last input
        // position is filled, without waiting for another key.
        fresh.addKeys(std::string(c.keys) + "!");
        std::string value;
        // Starts as an extended key, so the check for a plain key with code 0 fails if the editor
        // leaves it alone.
        Key key = Key::Extended(kF9);
        EditField(freshScreen, kRow, kColumn, value, c.width, c.picture, c.start, key);
        EXPECT_EQ(value, c.expected) << c.picture;
        EXPECT_FALSE(key.extended) << c.picture;
        EXPECT_EQ(key.code, 0) << c.picture;
        EXPECT_EQ(fresh.keysLeft(), 1u) << c.picture;
    }
}

TEST_F(LineEditorTest, EndingKeysAreHandedBack) {
    // The plain keys 7Fh and 80h are among them: they end the edit and are not stored as text.
    const Key endings[] = {
        Key::Plain(0x0D), Key::Plain(0x1B), Key::Plain(0x09), Key::Plain(0x03), Key::Plain(0x7F),
        Key::Plain(0x80), Key::Extended(kF1), Key::Extended(kF10), Key::Extended(kUp),
        Key::Extended(kDown), Key::Extended(kHome), Key::Extended(kEnd), Key::Extended(kPgUp),
        Key::Extended(kPgDn), Key::Extended(kIns), Key::Extended(kCtrlRight),
        Key::Extended(kCtrlPgDn), Key::Extended(kShiftTab), Key::Unknown(0x2D),
    };
    for (const Key& ending : endings) {
        ScriptedConsole fresh;
        Screen freshScreen{fresh};
        // A character is typed first to show that each ending, Esc included, keeps what was
        // entered. It fills position 1 of 3, so the edit does not end by itself.
        fresh.addKey(Key::Plain('q'));
        fresh.addKey(ending);
        std::string value = "abc";
        Key key;
        EditField(freshScreen, kRow, kColumn, value, 3, "", 1, key);
        EXPECT_EQ(key, ending) << DescribeKey(ending);
        EXPECT_EQ(value, "qbc") << DescribeKey(ending);
        EXPECT_TRUE(fresh.bells.empty());
    }
}

TEST_F(LineEditorTest, BackspaceAtTheFirstPositionBeeps) {
    std::string value = "abc";
    Key key = Edit(value, 3, "", "{BS}{Enter}");
    // The beep does not end the edit; the Enter after it is still read and handed back.
    EXPECT_EQ(console.bells.size(), 1u);
    EXPECT_EQ(value, "abc");
    EXPECT_EQ(FieldOnScreen(3), "abc");
    EXPECT_TRUE(key.isPlain(0x0D));
}

TEST_F(LineEditorTest, BackspaceBlanksTheNearestInputPositionToTheLeft) {
    struct Case {
        const char* picture;
        const char* initial;
        int start;
        const char* keys;
        const char* expected;
    };
    // In the second case the first Backspace goes from 4 to 2 and the next from 2 to 1. For /99
    // the cursor is on position 2 with only a literal before it, so the search starts again at the
    // end and blanks position 3. For /9/ that search comes back to position 2 itself. Neither of
    // them beeps, unlike Backspace on position 1.
    const Case cases[] = {
        {"99/99/99", "12/34/56", 4, "{BS}", "1 /34/56"},    // over the slash to position 2
        {"99/99/99", "12/34/56", 4, "{BS}{BS}", "  /34/56"},
        {"XXXXX", "abcde", 3, "{BS}x", "axcde"},            // the cursor stays on the blank
        {"/99", "/12", 2, "{BS}", "/1 "},                   // none before: from the last leftwards
        {"/9/", "/1/", 2, "{BS}", "/ /"},
    };
    for (const Case& c : cases) {
        ScriptedConsole fresh;
        Screen freshScreen{fresh};
        // Esc ends each edit without changing the value, so only the keys of the case show in the
        // result.
        fresh.addKeys(std::string(c.keys) + "{Esc}");
        std::string value = c.initial;
        Key key;
        EditField(freshScreen, kRow, kColumn, value, static_cast<int>(value.size()), c.picture, c.start, key);
        EXPECT_EQ(value, c.expected) << c.picture << " " << c.keys;
        EXPECT_EQ(RowText(fresh.video(), kRow, kColumn, kColumn + static_cast<int>(value.size()) - 1), c.expected);
        EXPECT_TRUE(fresh.bells.empty());
    }
}

TEST_F(LineEditorTest, DelShiftsTheRestLeft) {
    std::string value = "ABCDEFG";
    Key key = Edit(value, 7, "", "{Del}{Esc}");
    // The character under the cursor goes, the rest moves up and a blank fills the end, which
    // keeps the value at the width of 7.
    EXPECT_EQ(value, "BCDEFG ");
    EXPECT_EQ(FieldOnScreen(7), "BCDEFG ");
    EXPECT_TRUE(key.isPlain(0x1B));
    EXPECT_EQ(console.video().cursorColumn, kColumn);
}

TEST_F(LineEditorTest, DelInTheMiddleRewritesOnlyFromThere) {
    std::string value = "ABCDEFG";
    // From position 3 the text goes ABDEFG, then ABEFG. The cursor has not moved, so x replaces
    // the E.
    Edit(value, 7, "", "{Del}{Del}x{Esc}", 3);
    EXPECT_EQ(value, "ABxFG  ");
    EXPECT_EQ(FieldOnScreen(7), "ABxFG  ");
}

TEST_F(LineEditorTest, RejectedCharactersBeepAndAreNotStored) {
    std::string value = "12";
    // The letter and the space are both refused by 8, and the cursor stays on position 1, so the 3
    // replaces the 1 there.
    Key key = Edit(value, 2, "88", "a 3{Esc}");
    EXPECT_EQ(console.bells.size(), 2u);
    EXPECT_EQ(value, "32");
    EXPECT_TRUE(key.isPlain(0x1B));
}

TEST_F(LineEditorTest, FieldPastColumn80WrapsToTheNextRow) {
    console.addKeys("abcd");
    std::string value;
    Key key;
    // Columns 79 and 80 take a and b, and c and d continue in column 1 of row 4. The d fills the
    // last position, so no ending key is needed.
    EditField(screen, 3, 79, value, 4, "", 1, key);
    EXPECT_FALSE(key.extended);
    EXPECT_EQ(RowText(console.video(), 3, 79, 80), "ab");
    EXPECT_EQ(RowText(console.video(), 4, 1, 2), "cd");
}

// What each picture character makes of a typed character: the stored character, or
// '\0' when the position beeps.
TEST(PictureConversion, Table) {
    // A stored character of 0 marks a refusal.
    struct Case {
        char picture;
        char typed;
        char stored;
    };
    const Case cases[] = {
        {'X', 'a', 'a'}, {'X', ' ', ' '}, {'X', '~', '~'}, {'X', '5', '5'},
        {'A', 'a', 'a'}, {'A', 'Z', 'Z'}, {'A', '5', 0},   {'A', ' ', 0},   {'A', '-', 0},
        {'U', 'a', 'A'}, {'U', 'z', 'Z'}, {'U', 'Q', 'Q'}, {'U', '5', '5'}, {'U', ' ', ' '},
        {'L', 'A', 'a'}, {'L', 'Z', 'z'}, {'L', 'q', 'q'}, {'L', '%', '%'},
        {'9', '0', '0'}, {'9', '9', '9'}, {'9', ' ', ' '}, {'9', 'a', 0},   {'9', '.', 0},
        {'8', '7', '7'}, {'8', ' ', 0},   {'8', '-', 0},
        {'#', '3', '3'}, {'#', ' ', ' '}, {'#', '.', '.'}, {'#', '-', '-'}, {'#', '+', '+'},
        {'#', 'e', 0},   {'#', ',', 0},
    };
    for (const Case& c : cases) {
        ScriptedConsole console;
        Screen screen{console};
        console.addKey(Key::Plain(static_cast<std::uint8_t>(c.typed)));
        console.addKeys("{Esc}");
        // The asterisk is none of the typed characters, so it shows whether position 1 was
        // written.
        std::string value = "*";
        std::string picture(1, c.picture);
        // The second position keeps an accepted character from ending the edit, so both outcomes
        // go on to the Esc.
        picture += "X";
        Key key;
        EditField(screen, 1, 1, value, 2, picture, 1, key);
        if (c.stored) {
            EXPECT_EQ(value[0], c.stored) << c.picture << " '" << c.typed << "'";
            EXPECT_TRUE(console.bells.empty()) << c.picture << " '" << c.typed << "'";
        } else {
            EXPECT_EQ(value[0], '*') << c.picture << " '" << c.typed << "'";
            EXPECT_EQ(console.bells.size(), 1u) << c.picture << " '" << c.typed << "'";
        }
    }
}

// Takes over console, screen and FieldOnScreen from the field tests. Unlike Edit, there is no
// start position to choose.
class EditNumberTest : public LineEditorTest {
protected:
    Key EditNum(std::int16_t& number, int width, const std::string& picture, const std::string& keys) {
        console.addKeys(keys);
        Key key = Key::Plain('?');
        EditNumber(screen, kRow, kColumn, number, width, picture, key);
        return key;
    }
};

TEST_F(EditNumberTest, FirstKeyThatEndsKeepsTheNumber) {
    // Right is in this list because as the first key it ends a number entry, while in EditField it
    // moves the cursor.
    const char* scripts[] = {"{Esc}", "{Enter}", "{Tab}", "{F10}", "{Up}", "{Right}"};
    for (const char* script : scripts) {
        ScriptedConsole fresh;
        Screen freshScreen{fresh};
        // The 9 must still be unread afterwards, which shows that one key was enough to end the
        // entry.
        fresh.addKeys(std::string(script) + "9");
        std::int16_t number = 42;
        Key key;
        EditNumber(freshScreen, kRow, kColumn, number, 3, "999", key);
        EXPECT_EQ(number, 42) << script;
        EXPECT_EQ(key, ParseKeyScript(script)[0].key) << script;
        // The number is shown at the right of the field, yet the cursor waits on the first column.
        EXPECT_EQ(RowText(fresh.video(), kRow, kColumn, kColumn + 2), " 42") << script;
        EXPECT_EQ(fresh.keysLeft(), 1u) << script;
        EXPECT_EQ(fresh.video().cursorColumn, kColumn);
    }
}

TEST_F(EditNumberTest, TwoDigitsFillAWidthTwoField) {
    std::int16_t number = 7;
    Key key = EditNum(number, 2, "99", "12!");
    // The 1 begins a new entry and the 2 fills the last position, which ends it with the plain key
    // of code 0, as in a text field.
    EXPECT_EQ(number, 12);
    EXPECT_FALSE(key.extended);
    EXPECT_EQ(key.code, 0);
    EXPECT_EQ(console.keysLeft(), 1u);
    EXPECT_EQ(FieldOnScreen(2), "12");
}

TEST_F(EditNumberTest, RejectedFirstCharacterBeepsAndReturnsIt) {
    std::int16_t number = 7;
    // A refused first character also ends the entry and is handed back, with the number kept.
    // EditField would beep and read on, and the 5 would be taken.
    Key key = EditNum(number, 2, "99", "x5");
    EXPECT_EQ(number, 7);
    EXPECT_EQ(console.bells.size(), 1u);
    EXPECT_TRUE(key.isPlain('x'));
    EXPECT_EQ(console.keysLeft(), 1u);
}

TEST_F(EditNumberTest, NewEntryReplacesTheOldNumber) {
    struct Case {
        std::int16_t initial;
        int width;
        const char* picture;
        const char* keys;
        std::int16_t expected;
    };
    // Once the first key is accepted, the old 99 is gone and the text typed becomes the number.
    // Text that is blank, not an integer or outside -32768 to 32767 gives 0. The entry -32768
    // needs no Enter because its six characters fill the field, while 32768 has only five.
    const Case cases[] = {
        {99, 3, "999", "5{Enter}", 5},
        {99, 3, "999", "5{Esc}", 5},                // Esc after the first key still takes the text
        {99, 3, "999", "5{BS}{BS}{Enter}", 0},      // emptied to blanks
        {99, 3, "999", "  {Enter}", 0},
        {99, 4, "####", "-12{Enter}", -12},
        {99, 4, "####", "+7{Enter}", 7},
        {99, 4, "####", "1.5{Enter}", 0},           // not an integer
        {99, 4, "####", "1 2{Enter}", 0},
        {99, 6, "######", "-32768", -32768},
        {99, 6, "######", "32768{Enter}", 0},              // outside 16 bits
        {99, 6, "######", "99999{Enter}", 0},
        {99, 1, "9", "4!", 4},                      // width 1 ends after the first key
    };
    for (const Case& c : cases) {
        ScriptedConsole fresh;
        Screen freshScreen{fresh};
        fresh.addKeys(c.keys);
        std::int16_t number = c.initial;
        Key key;
        EditNumber(freshScreen, kRow, kColumn, number, c.width, c.picture, key);
        EXPECT_EQ(number, c.expected) << c.keys;
    }
}

TEST_F(EditNumberTest, WidthIsCappedAt16) {
    // The z cells make visible how far the field reaches: of the 17 cells read below, 16 are
    // overwritten with 15 blanks and the 5, and the last keeps its z.
    screen.WriteAt(kRow, kColumn, std::string(20, 'z'), kNormalAttr);
    std::int16_t number = 5;
    EditNum(number, 20, "", "{Esc}");
    EXPECT_EQ(RowText(console.video(), kRow, kColumn, kColumn + 16), std::string(15, ' ') + "5z");
}

TEST_F(EditNumberTest, WideNumberShowsItsFirstCharacters) {
    std::int16_t number = -1234;
    EditNum(number, 3, "", "{Esc}");
    // A number too long for the field loses its last characters: -1234 in three columns shows as
    // -12.
    EXPECT_EQ(RowText(console.video(), kRow, kColumn, kColumn + 3), "-12 ");
}

TEST_F(LineEditorTest, DisplayRoutines) {
    // A number that is too wide is cut at its end, a narrow one is moved to the right edge: -5 in
    // a width of 4 gets two blanks before it.
    DisplayNumber(screen, 1, 1, 123, 2);
    EXPECT_EQ(RowText(console.video(), 1, 1, 3), "12 ");
    DisplayNumber(screen, 2, 1, -5, 4);
    EXPECT_EQ(RowText(console.video(), 2, 1, 5), "  -5 ");
    DisplayField(screen, 3, 1, "abcdef", 3);
    EXPECT_EQ(RowText(console.video(), 3, 1, 4), "abc ");
    // The old text in another attribute shows that the whole width is rewritten, padding included,
    // and that the fifth cell keeps both its character and its attribute.
    screen.WriteAt(4, 1, "zzzzz", 0x70);
    DisplayField(screen, 4, 1, "ab", 4);
    EXPECT_EQ(RowText(console.video(), 4, 1, 5), "ab  z");
    EXPECT_EQ(console.video().at(4, 4).attribute, kNormalAttr);
    EXPECT_EQ(console.video().at(4, 5).attribute, 0x70);
}

}  // namespace
}  // namespace qf
