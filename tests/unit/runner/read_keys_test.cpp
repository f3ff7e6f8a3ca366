#include <gtest/gtest.h>

#include <random>

#include "common/platform/scripted_console.h"
#include "runner/read_gets.h"

namespace qf::runner {
namespace {

// The scripted backend that notes where the cursor was, what row 0 showed and the rows
// watched showed each time a key was read.
class CursorConsole : public ScriptedConsole {
public:
    Key readKey() override {
        if (keysLeft() > 0) {
            cursors.push_back({video().cursorRow, video().cursorColumn});
            topRows.push_back(RowText(video(), 1));
            if (watchedRow > 0) watchedRows.push_back(RowText(video(), watchedRow + 1));
        }
        return ScriptedConsole::readKey();
    }
    std::vector<CellPosition> cursors;
    std::vector<std::string> topRows;
    int watchedRow = 0;  // by dBASE's row; 0 watches none
    std::vector<std::string> watchedRows;
};

class ReadTest : public ::testing::Test {
protected:
    CursorConsole console;
    Screen screen{console};
    GetList list{screen};

    void Get(int row, int column, GetValue value, std::string picture = "", std::optional<GetRange> range = {}) {
        list.Get({row, column, "V" + std::to_string(list.pending().size() + 1), std::move(value), std::move(picture),
                  std::move(range)});
    }
    ReadResult Read(const std::string& keys) {
        console.addKeys(keys);
        return list.Read();
    }
    // Cells by dBASE's row and column.
    std::string Text(int row, int column, int width) const {
        return RowText(console.video(), row + 1, column + 1, column + width);
    }
    std::uint8_t Attr(int row, int column) const { return console.video().at(row + 1, column + 1).attribute; }
    // The cursor, by dBASE's row and column, as the n-th key was read (from 0).
    CellPosition CursorAtKey(std::size_t n) const {
        const CellPosition cell = console.cursors.at(n);
        return {cell.row - 1, cell.column - 1};
    }
    // Row 0 from `column` on, as the n-th key was read.
    std::string TopRowAtKey(std::size_t n, int column, int width) const {
        return console.topRows.at(n).substr(static_cast<std::size_t>(column), static_cast<std::size_t>(width));
    }
};

TEST_F(ReadTest, GetShowsEnhancedAtItsPlaceAndSayStandard) {
    list.Say(4, 2, GetValue::Character("Member No:"));
    Get(4, 15, GetValue::Character("00012"), "99999");
    list.Say(12, 15, GetValue::Number(45, 7, 2), "9999.99");
    EXPECT_EQ(Text(4, 2, 10), "Member No:");
    EXPECT_EQ(Attr(4, 2), kBlankAttr);
    EXPECT_EQ(Text(4, 15, 5), "00012");
    for (int c = 15; c < 20; ++c) EXPECT_EQ(Attr(4, c), kReverseAttr);
    EXPECT_EQ(Attr(4, 14), kBlankAttr);
    EXPECT_EQ(Attr(4, 20), kBlankAttr);
    EXPECT_EQ(Text(12, 15, 7), "  45.00");
    EXPECT_EQ(Attr(12, 15), kBlankAttr);
    // The cursor is left after what was written last.
    EXPECT_EQ(screen.cursorRow(), 13);
    EXPECT_EQ(screen.cursorColumn(), 23);
}

TEST_F(ReadTest, AGetPastColumn79GoesOnOnTheNextRow) {
    Get(3, 78, GetValue::Character("abcd"));
    EXPECT_EQ(Text(3, 78, 2), "ab");
    EXPECT_EQ(Text(4, 0, 2), "cd");
    EXPECT_EQ(Attr(4, 1), kReverseAttr);
    const ReadResult result = Read("{Right}{Right}X{Enter}");
    EXPECT_EQ(CursorAtKey(2), (CellPosition{4, 0}));
    EXPECT_EQ(result.gets[0].value.text, "abXd");
}

TEST_F(ReadTest, WithIntensityOffGetsAreStandard) {
    list.settings.intensity = false;
    Get(2, 0, GetValue::Character("ab"));
    EXPECT_EQ(Attr(2, 0), kBlankAttr);
}

TEST_F(ReadTest, ClearGetsKeepsTheHighlightAndReadThenReturnsAtOnce) {
    Get(5, 12, GetValue::Character("A - Add new members"));
    list.ClearGets();
    EXPECT_TRUE(list.pending().empty());
    EXPECT_EQ(Attr(5, 12), kReverseAttr);  // the light bar of the generated menus
    console.addKeys("x");
    const ReadResult result = list.Read();
    EXPECT_EQ(result.readKey, kReadKeyNone);
    EXPECT_FALSE(result.updated());
    EXPECT_TRUE(result.gets.empty());
    EXPECT_EQ(console.keysLeft(), 1u);  // no key was read
}

TEST_F(ReadTest, ReadClearsTheGetsUnlessSaved) {
    Get(1, 0, GetValue::Character("a"));
    Read("{Enter}");
    EXPECT_TRUE(list.pending().empty());
    Get(1, 0, GetValue::Character("a"));
    console.addKeys("b");
    list.Read(true);
    ASSERT_EQ(list.pending().size(), 1u);
    EXPECT_EQ(list.pending()[0].value.text, "b");
}

struct EditCase {
    const char* name;
    GetValue value;
    const char* picture;
    const char* keys;
    GetValue result;
    const char* shown;  // the GET's cells after the READ
    int readKey;
};

class EditKeys : public ReadTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditKeys, GiveTheValueAndTheCells) {
    const EditCase& c = GetParam();
    Get(6, 10, c.value, c.picture);
    const ReadResult result = Read(c.keys);
    ASSERT_EQ(result.gets.size(), 1u);
    EXPECT_EQ(result.gets[0].value, c.result) << c.name;
    const std::string shown = c.shown;
    EXPECT_EQ(Text(6, 10, static_cast<int>(shown.size())), shown) << c.name;
    EXPECT_EQ(result.readKey, c.readKey) << c.name;
    EXPECT_EQ(console.keysLeft(), 0u) << c.name;
}

const int kEnterChanged = kReadKeyEnter + kReadKeyUpdated;

INSTANTIATE_TEST_SUITE_P(
    Read, EditKeys,
    ::testing::Values(
        EditCase{"typed past the end", GetValue::Character("     "), "", "SMITH", GetValue::Character("SMITH"), "SMITH", kEnterChanged},
        EditCase{"@! upper-cases", GetValue::Character("        "), "@!", "smith{Enter}", GetValue::Character("SMITH   "), "SMITH   ", kEnterChanged},
        EditCase{"! state", GetValue::Character("CA"), "!!", "nv", GetValue::Character("NV"), "NV", kEnterChanged},
        EditCase{"zip literal skipped", GetValue::Character("          "), "99999-9999", "925011234", GetValue::Character("92501-1234"), "92501-1234", kEnterChanged},
        EditCase{"phone literals skipped", GetValue::Character("             "), "(999)999-9999", "9515551234", GetValue::Character("(951)555-1234"), "(951)555-1234", kEnterChanged},
        EditCase{"@R stores no literals", GetValue::Character("          "), "@R (999)999-9999", "9515551234", GetValue::Character("9515551234"), "(951)555-1234", kEnterChanged},
        EditCase{"9 refuses letters", GetValue::Character("     "), "99999", "1a2b3{Enter}", GetValue::Character("123  "), "123  ", kEnterChanged},
        EditCase{"A letters only", GetValue::Character("    "), "AAAA", "a1b{Enter}", GetValue::Character("ab  "), "ab  ", kEnterChanged},
        EditCase{"Enter keeps the value", GetValue::Character("Riverside"), "", "{Enter}", GetValue::Character("Riverside"), "Riverside", kReadKeyEnter},
        EditCase{"Ctrl+Y clears the rest", GetValue::Character("Riverside"), "", "Co{C-y}{Enter}", GetValue::Character("Co       "), "Co       ", kEnterChanged},
        EditCase{"Del pulls the rest left", GetValue::Character("abcdef"), "", "{Del}{Enter}", GetValue::Character("bcdef "), "bcdef ", kEnterChanged},
        EditCase{"Ctrl+G is Del", GetValue::Character("abcdef"), "", "{Right}{C-g}{Enter}", GetValue::Character("acdef "), "acdef ", kEnterChanged},
        EditCase{"Backspace deletes to the left", GetValue::Character("abcdef"), "", "{Right}{Right}{BS}{Enter}", GetValue::Character("acdef "), "acdef ", kEnterChanged},
        EditCase{"Backspace at the start does nothing", GetValue::Character("abc"), "", "{BS}{Enter}", GetValue::Character("abc"), "abc", kReadKeyEnter},
        EditCase{"Ins pushes the rest right", GetValue::Character("abcdef"), "", "{Ins}X{Enter}", GetValue::Character("Xabcde"), "Xabcde", kEnterChanged},
        EditCase{"Ins twice overwrites again", GetValue::Character("abcdef"), "", "{Ins}{Ins}X{Enter}", GetValue::Character("Xbcdef"), "Xbcdef", kEnterChanged},
        EditCase{"Ins over literals", GetValue::Character("12345-6789"), "99999-9999", "{Ins}0{Enter}", GetValue::Character("01234-5678"), "01234-5678", kEnterChanged},
        EditCase{"Del over literals", GetValue::Character("12345-6789"), "99999-9999", "{Del}{Enter}", GetValue::Character("23456-789 "), "23456-789 ", kEnterChanged},
        EditCase{"End goes past the last character", GetValue::Character("ab    "), "", "{End}c{Enter}", GetValue::Character("abc   "), "abc   ", kEnterChanged},
        EditCase{"Home goes to the start", GetValue::Character("abc"), "", "{Right}{Right}{Home}x{Enter}", GetValue::Character("xbc"), "xbc", kEnterChanged},
        EditCase{"Left and Right", GetValue::Character("abc"), "", "{Right}{Right}{Left}x{Enter}", GetValue::Character("axc"), "axc", kEnterChanged},
        EditCase{"Ctrl+S and Ctrl+D", GetValue::Character("abc"), "", "{C-d}{C-d}{C-s}x{Enter}", GetValue::Character("axc"), "axc", kEnterChanged},
        EditCase{"Ctrl+T deletes a word", GetValue::Character("one two "), "", "{C-t}{Enter}", GetValue::Character("two     "), "two     ", kEnterChanged},
        EditCase{"Esc drops the changes", GetValue::Character("abc"), "", "xy{Esc}", GetValue::Character("abc"), "abc", kReadKeyEsc},
        EditCase{"Ctrl+Q is Esc", GetValue::Character("abc"), "", "xy{C-q}", GetValue::Character("abc"), "abc", kReadKeyEsc},
        EditCase{"typing the same is no change", GetValue::Character("ab"), "", "ab", GetValue::Character("ab"), "ab", kReadKeyEnter},
        EditCase{"number from the left", GetValue::Number(0, 7, 2), "9999.99", "50{Enter}", GetValue::Number(50, 7, 2), "  50.00", kEnterChanged},
        EditCase{"the point jumps to the decimals", GetValue::Number(20, 7, 2), "9999.99", "12.5{Enter}", GetValue::Number(12.5, 7, 2), "  12.50", kEnterChanged},
        EditCase{"a point first", GetValue::Number(20, 7, 2), "9999.99", ".75", GetValue::Number(0.75, 7, 2), "   0.75", kEnterChanged},
        EditCase{"decimals typed past the end", GetValue::Number(0, 7, 2), "9999.99", "1.25", GetValue::Number(1.25, 7, 2), "   1.25", kEnterChanged},
        EditCase{"all digits past the end", GetValue::Number(0, 7, 2), "9999.99", "123456", GetValue::Number(1234.56, 7, 2), "1234.56", kEnterChanged},
        EditCase{"Enter keeps the number", GetValue::Number(20, 7, 2), "9999.99", "{Enter}", GetValue::Number(20, 7, 2), "  20.00", kReadKeyEnter},
        EditCase{"a minus", GetValue::Number(20, 7, 2), "9999.99", "-3{Enter}", GetValue::Number(-3, 7, 2), "  -3.00", kEnterChanged},
        EditCase{"letters refused", GetValue::Number(0, 5, 0), "99999", "4x2{Enter}", GetValue::Number(42, 5, 0), "   42", kEnterChanged},
        EditCase{"no clearing after a move", GetValue::Number(7, 5, 0), "", "{Right}{Right}{Right}1{Enter}", GetValue::Number(17, 5, 0), "   17", kEnterChanged},
        EditCase{"designer's default picture", GetValue::Number(5, 5, 0), "#####", "12{Enter}", GetValue::Number(12, 5, 0), "   12", kEnterChanged},
        EditCase{"a point in a whole number refused", GetValue::Number(0, 5, 0), "99999", "1.2{Enter}", GetValue::Number(12, 5, 0), "   12", kEnterChanged},
        EditCase{"Del in the whole part", GetValue::Number(123, 6, 2), "999.99", "{Del}{Enter}", GetValue::Number(23, 6, 2), " 23.00", kEnterChanged},
        EditCase{"Esc keeps the number", GetValue::Number(20, 7, 2), "9999.99", "99{Esc}", GetValue::Number(20, 7, 2), "  20.00", kReadKeyEsc},
        EditCase{"date with its slashes skipped", GetValue::Date({}), "", "031588", GetValue::Date({1988, 3, 15}), "03/15/88", kEnterChanged},
        EditCase{"date day changed", GetValue::Date({1988, 3, 15}), "", "{Right}{Right}2{Enter}", GetValue::Date({1988, 3, 25}), "03/25/88", kEnterChanged},
        EditCase{"date cleared", GetValue::Date({1988, 3, 15}), "", "{C-y}{Enter}", GetValue::Date({}), "  /  /  ", kEnterChanged},
        EditCase{"logical Y", GetValue::Logical(false), "Y", "y", GetValue::Logical(true), "Y", kEnterChanged},
        EditCase{"logical through L", GetValue::Logical(true), "L", "n", GetValue::Logical(false), "F", kEnterChanged},
        EditCase{"logical refuses x", GetValue::Logical(true), "", "x{Enter}", GetValue::Logical(true), "T", kReadKeyEnter},
        EditCase{"logical takes Y as T", GetValue::Logical(false), "", "y", GetValue::Logical(true), "T", kEnterChanged}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

class ThreeGets : public ReadTest {
protected:
    void SetUp() override {
        Get(4, 15, GetValue::Character("aa"));
        Get(5, 15, GetValue::Character("bb"));
        Get(6, 15, GetValue::Character("cc"));
    }
};

TEST_F(ThreeGets, EndKeysAndTheirReadkeyCodes) {
    struct Case {
        const char* keys;
        int readKey;
        int lastKey;
    };
    const Case cases[] = {
        {"{Enter}{Enter}{Enter}", kReadKeyEnter, 13},
        {"{Down}{Down}{Down}", kReadKeyDown, 24},
        {"{C-x}{C-x}{C-x}", kReadKeyDown, 24},
        {"{Up}", kReadKeyUp, 5},
        {"{Down}{Up}{Up}", kReadKeyUp, 5},
        {"{C-e}", kReadKeyUp, 5},
        {"{PgUp}", kReadKeyPgUp, 18},
        {"{C-r}", kReadKeyPgUp, 18},
        {"{PgDn}", kReadKeyPgDn, 3},
        {"{C-c}", kReadKeyPgDn, 3},
        {"{Esc}", kReadKeyEsc, 27},
        {"{C-w}", kReadKeySave, 23},
        {"xx{Enter}{C-w}", kReadKeySave + kReadKeyUpdated, 23},
        {"{Enter}x{Esc}", kReadKeyEsc, 27},       // the change of the GET left with Esc is dropped
        {"xx{Enter}y{Esc}", kReadKeyEsc + kReadKeyUpdated, 27},  // an earlier GET's stays
        {"{Down}{Down}zz", kReadKeyEnter + kReadKeyUpdated, 'z'},
    };
    for (const Case& c : cases) {
        list.ClearGets();
        SetUp();
        const ReadResult result = Read(c.keys);
        EXPECT_EQ(result.readKey, c.readKey) << c.keys;
        EXPECT_EQ(result.lastKey, c.lastKey) << c.keys;
        EXPECT_EQ(result.updated(), (c.readKey & kReadKeyUpdated) != 0) << c.keys;
        EXPECT_EQ(console.keysLeft(), 0u) << c.keys;
    }
}

TEST_F(ThreeGets, CtrlEndSavesAndEnds) {
    console.addKeys("xy");
    console.addKey(CtrlEndKey());
    const ReadResult result = list.Read();
    EXPECT_EQ(result.readKey, kReadKeySave + kReadKeyUpdated);
    EXPECT_EQ(result.lastKey, 23);
    EXPECT_EQ(result.gets[0].value.text, "xy");
}

TEST_F(ThreeGets, EscKeepsEarlierGetsAndDropsTheCurrent) {
    const ReadResult result = Read("xx{Enter}y{Esc}");
    EXPECT_EQ(result.gets[0].value.text, "xx");
    EXPECT_EQ(result.gets[1].value.text, "bb");
    EXPECT_EQ(Text(5, 15, 2), "bb");
    EXPECT_EQ(result.gets[0].name, "V1");
}

TEST_F(ThreeGets, TheCursorMovesBetweenGets) {
    Read("{Enter}{Down}{Up}{Right}{Right}{Left}{Left}{Left}{Right}{C-w}");
    const CellPosition expected[] = {
        {4, 15},  // the READ starts in the first GET
        {5, 15},  // Enter
        {6, 15},  // Down
        {5, 15},  // Up
        {5, 16},  // Right
        {6, 15},  // Right past the end: the next GET
        {5, 16},  // Left before the start: the previous GET's last position
        {5, 15},
        {4, 16},
        {5, 15},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(CursorAtKey(i), expected[i]) << "key " << i;
}

TEST_F(ThreeGets, LeftAtTheVeryStartAndRightAtTheVeryEndStay) {
    const ReadResult result = Read("{Left}{BS}{Down}{Down}{Right}{Right}{Right}x");
    EXPECT_EQ(CursorAtKey(1), (CellPosition{4, 15}));
    EXPECT_EQ(CursorAtKey(2), (CellPosition{4, 15}));
    EXPECT_EQ(CursorAtKey(7), (CellPosition{6, 16}));
    EXPECT_EQ(result.gets[2].value.text, "cx");
    EXPECT_EQ(result.readKey, kReadKeyEnter + kReadKeyUpdated);
}

TEST_F(ThreeGets, GetsStayEnhancedAfterTheRead) {
    Read("{C-w}");
    EXPECT_EQ(Attr(4, 15), kReverseAttr);
    EXPECT_EQ(Attr(6, 16), kReverseAttr);
}

TEST_F(ReadTest, TypingPastTheEndGoesOnAndRingsTheBell) {
    Get(7, 44, GetValue::Character("CA"), "!!");
    Get(7, 54, GetValue::Character("   "));
    const ReadResult result = Read("nvabc");
    EXPECT_EQ(result.gets[0].value.text, "NV");
    EXPECT_EQ(result.gets[1].value.text, "abc");
    EXPECT_EQ(CursorAtKey(2), (CellPosition{7, 54}));
    EXPECT_EQ(console.bells.size(), 2u);  // once at the end of each GET
    EXPECT_EQ(result.readKey, kReadKeyEnter + kReadKeyUpdated);
}

TEST_F(ReadTest, WithConfirmAFullGetWaitsForEnter) {
    list.settings.confirm = true;
    Get(7, 44, GetValue::Character("CA"), "!!");
    Get(7, 54, GetValue::Character("   "));
    const ReadResult result = Read("nvx{Enter}{Enter}");
    EXPECT_EQ(CursorAtKey(2), (CellPosition{7, 45}));  // stays on the last position
    EXPECT_EQ(CursorAtKey(3), (CellPosition{7, 45}));
    EXPECT_EQ(CursorAtKey(4), (CellPosition{7, 54}));
    EXPECT_EQ(result.gets[0].value.text, "NX");  // typing goes on over the last position
    EXPECT_EQ(console.bells.size(), 2u);
    EXPECT_EQ(result.readKey, kReadKeyEnter + kReadKeyUpdated);
}

TEST_F(ReadTest, WithBellOffNothingRings) {
    list.settings.bell = false;
    Get(4, 15, GetValue::Character("     "), "99999");
    Get(4, 41, GetValue::Date({}), "", GetRange{GetValue::Date({1950, 1, 1}), GetValue::Date({1999, 12, 31})});
    Read("1x2345{C-y}010149{C-y}010188");
    EXPECT_TRUE(console.bells.empty());
}

TEST_F(ReadTest, ARefusedKeyRingsWithBellOn) {
    Get(4, 15, GetValue::Character("     "), "99999");
    Read("x{Enter}");
    EXPECT_EQ(console.bells.size(), 1u);
}

class RangeTest : public ReadTest {
protected:
    void SetUp() override {
        list.Say(0, 0, GetValue::Character("RIVERSIDE TENNIS CLUB"));
        Get(4, 41, GetValue::Date({1988, 3, 15}), "", GetRange{GetValue::Date({1950, 1, 1}), GetValue::Date({1999, 12, 31})});
        Get(12, 38, GetValue::Number(0, 7, 2), "9999.99", GetRange{GetValue::Number(0, 10), GetValue::Number(9999, 10)});
    }
};

TEST_F(RangeTest, ADateOutsideItsRangeIsRefusedWithTheMessage) {
    const ReadResult result = Read("010149{Home}010150{Enter}");
    // The sixth key typed past the end and the date was refused: the message ending by
    // column 79 of row 0 with the cursor after it until the next key blanks it; then the
    // cursor is back at the GET's start.
    EXPECT_EQ(TopRowAtKey(6, 53, 27), "Range: 01/01/50 - 12/31/99 ");
    EXPECT_EQ(CursorAtKey(6), (CellPosition{0, 79}));
    EXPECT_EQ(TopRowAtKey(7, 0, 80), "RIVERSIDE TENNIS CLUB" + std::string(59, ' '));
    EXPECT_EQ(CursorAtKey(7), (CellPosition{4, 41}));
    EXPECT_EQ(console.bells.size(), 3u);  // the end of the GET twice, the refusal
    // Then accepted and on to the next GET.
    EXPECT_EQ(CursorAtKey(13), (CellPosition{12, 38}));
    EXPECT_EQ(result.gets[0].value, GetValue::Date({1950, 1, 1}));
    EXPECT_EQ(result.readKey, kReadKeyEnter + kReadKeyUpdated);
}

TEST_F(RangeTest, ANumberOutsideItsRange) {
    console.watchedRow = 12;
    const ReadResult result = Read("{Enter}-5{Enter}{C-y}45{Enter}");
    // Refused, the number typed is shown through the GET's picture, to be edited again.
    EXPECT_EQ(console.watchedRows.at(4).substr(38, 7), "  -5.00");
    EXPECT_EQ(TopRowAtKey(4, 60, 15), "Range: 0 - 9999");  // a short one starts at column 60
    EXPECT_EQ(CursorAtKey(4), (CellPosition{0, 75}));
    EXPECT_EQ(CursorAtKey(5), (CellPosition{12, 38}));
    EXPECT_EQ(result.gets[1].value, GetValue::Number(45, 7, 2));
    EXPECT_EQ(Text(12, 38, 7), "  45.00");
    EXPECT_EQ(result.readKey, kReadKeyEnter + kReadKeyUpdated);
}

// The first digit typed into a number shown again after its refusal starts it afresh.
TEST_F(RangeTest, ANumberRefusedStartsAfreshWithTheNextDigit) {
    const ReadResult result = Read("{Enter}-5{Enter}7{Enter}");
    EXPECT_EQ(result.gets[1].value, GetValue::Number(7, 7, 2));
}

TEST_F(RangeTest, EveryLeavingKeyIsHeldBack) {
    for (const char* leave : {"{Enter}", "{Down}", "{Up}", "{PgDn}", "{PgUp}", "{C-w}", "{Right}"}) {
        list.ClearGets();
        SetUp();
        console.cursors.clear();
        console.topRows.clear();
        const ReadResult result = Read(std::string("12314") + leave + "{Esc}");  // 12/31/48
        EXPECT_EQ(TopRowAtKey(6, 53, 6), "Range:") << leave;
        EXPECT_EQ(CursorAtKey(6), (CellPosition{0, 79})) << leave;
        EXPECT_EQ(result.readKey, kReadKeyEsc) << leave;
        EXPECT_EQ(result.gets[0].value, GetValue::Date({1988, 3, 15})) << leave;
    }
}

TEST_F(ReadTest, AMessageTooLongForRowZeroIsCut) {
    const std::string low(40, 'a'), high(40, 'z');
    Get(4, 15, GetValue::Character("m"), "", GetRange{GetValue::Character(low), GetValue::Character(high)});
    Read("0{Enter}{Esc}");
    EXPECT_EQ(TopRowAtKey(1, 0, 80), ("Range: " + low + " - " + high).substr(0, 79) + " ");
    EXPECT_EQ(CursorAtKey(1), (CellPosition{0, 79}));
}

TEST_F(RangeTest, EscLeavesWithoutTheCheck) {
    const ReadResult result = Read("010149{Esc}");
    EXPECT_EQ(result.readKey, kReadKeyEsc);
    EXPECT_EQ(result.gets[0].value, GetValue::Date({1988, 3, 15}));
    EXPECT_EQ(Text(4, 41, 8), "03/15/88");
}

TEST_F(RangeTest, AnUnchangedValueIsNotChecked) {
    list.ClearGets();
    Get(12, 38, GetValue::Number(-7, 7, 2), "9999.99", GetRange{GetValue::Number(0, 10), GetValue::Number(9999, 10)});
    const ReadResult result = Read("{Enter}");
    EXPECT_EQ(result.readKey, kReadKeyEnter);
}

TEST_F(RangeTest, AnInvalidDateIsRefused) {
    const ReadResult result = Read("023188" "0229{Enter}{C-w}");
    EXPECT_EQ(TopRowAtKey(6, 60, 12), "Invalid date");
    EXPECT_EQ(CursorAtKey(6), (CellPosition{0, 72}));
    EXPECT_EQ(CursorAtKey(7), (CellPosition{4, 42}));  // the key that blanked it typed at the start
    EXPECT_EQ(result.gets[0].value, GetValue::Date({1988, 2, 29}));
}

TEST_F(RangeTest, WithoutTheScoreboardNoMessageButStillRefused) {
    list.settings.scoreboard = false;
    const ReadResult result = Read("023188{Enter}{Esc}");
    EXPECT_EQ(TopRowAtKey(7, 0, 21), "RIVERSIDE TENNIS CLUB");
    EXPECT_EQ(CursorAtKey(7), (CellPosition{4, 41}));
    EXPECT_EQ(result.readKey, kReadKeyEsc);
}

// The insert state stands at column 60 of row 0: blanks from the READ's start, "Ins"
// while insert mode is on; it stays on into the next READ.
TEST_F(ReadTest, InsShowsOnRowZeroWhileOn) {
    list.Say(0, 55, GetValue::Character("0123456789"));
    Get(4, 15, GetValue::Character("abc"));
    Read("{Ins}{Ins}{Ins}{Enter}");
    EXPECT_EQ(TopRowAtKey(0, 55, 10), "01234   89");
    EXPECT_EQ(TopRowAtKey(1, 55, 10), "01234Ins89");
    EXPECT_EQ(TopRowAtKey(2, 55, 10), "01234   89");
    EXPECT_EQ(TopRowAtKey(3, 55, 10), "01234Ins89");
    EXPECT_EQ(Text(0, 55, 10), "01234Ins89");
}

TEST_F(RangeTest, InsComesBackWhenTheMessageGoes) {
    list.ClearGets();
    Get(12, 38, GetValue::Number(0, 7, 2), "9999.99", GetRange{GetValue::Number(0, 10), GetValue::Number(99, 10)});
    Read("{Ins}500{Enter}{Left}{Esc}");
    EXPECT_EQ(TopRowAtKey(5, 60, 3), "Ran");
    EXPECT_EQ(TopRowAtKey(6, 60, 20), "Ins" + std::string(17, ' '));
}

TEST_F(ReadTest, InsertModeStaysForTheNextRead) {
    Get(4, 15, GetValue::Character("abc"));
    Read("{Ins}{Enter}");
    list.Say(0, 55, GetValue::Character("0123456789"));
    Get(4, 15, GetValue::Character("abc"));
    const ReadResult result = Read("x{Enter}");
    EXPECT_EQ(TopRowAtKey(2, 55, 10), "01234Ins89");
    EXPECT_EQ(result.gets[0].value.text, "xab");
}

// A template longer than the variable: the GET stops where the variable does, and the
// next key goes on into the next GET.
TEST_F(ReadTest, ATemplateLongerThanTheVariableEndsWithIt) {
    Get(7, 42, GetValue::Character(std::string(13, ' ')), "!!!!!!!!!!!!!!");
    Get(9, 15, GetValue::Character("        "), "!!!!!!!!");
    EXPECT_EQ(Attr(7, 55), kBlankAttr);
    const ReadResult result = Read("abcdefghijklmx{Enter}");
    EXPECT_EQ(result.gets[0].value.text, "ABCDEFGHIJKLM");
    EXPECT_EQ(result.gets[1].value.text, "X       ");
}

TEST_F(ReadTest, AMemoGetStopsTheCursorAndTakesNoTyping) {
    Get(10, 15, GetValue::Character(" "));
    Get(11, 15, GetValue::Memo());
    Get(12, 15, GetValue::Character("  "));
    // Typing past the first GET goes on to the memo's, which refuses the key; Down and Up
    // move through it.
    const ReadResult result = Read("xq{Del}{BS}{C-y}{C-t}{Down}y{Up}{Up}{Down}{Down}{Down}");
    EXPECT_EQ(Text(11, 15, 4), "memo");
    for (int c = 15; c < 19; ++c) EXPECT_EQ(Attr(11, c), kReverseAttr);
    EXPECT_EQ(CursorAtKey(1), (CellPosition{11, 15}));
    EXPECT_EQ(CursorAtKey(6), (CellPosition{11, 15}));
    EXPECT_EQ(CursorAtKey(7), (CellPosition{12, 15}));
    EXPECT_EQ(CursorAtKey(9), (CellPosition{11, 15}));
    EXPECT_EQ(CursorAtKey(10), (CellPosition{10, 15}));
    EXPECT_EQ(CursorAtKey(11), (CellPosition{11, 15}));
    EXPECT_EQ(console.bells.size(), 6u);  // q, Del, Backspace, Ctrl+Y, Ctrl+T: and the full first GET
    EXPECT_EQ(result.gets[0].value.text, "x");
    EXPECT_EQ(result.gets[1].value, GetValue::Memo());
    EXPECT_EQ(result.gets[2].value.text, "y ");
    EXPECT_EQ(result.readKey, kReadKeyDown + kReadKeyUpdated);
}

// The memo editor from a memo's GET: Ctrl+PgDn or Ctrl+Home opens it; Ctrl+W or Ctrl+End
// gives the GET the text kept (shown MEMO), Esc and Ctrl+Q keep the memo as it was.
TEST_F(ReadTest, TheMemoEditorOpensOnAMemoGet) {
    struct Case {
        const char* name;
        std::string memo;
        Key open;
        const char* keys;
        Key close;
        std::string kept;
        const char* shown;
    };
    const Key ctrlW = Key::Plain(0x17), esc = Key::Plain(kEscKey), ctrlQ = Key::Plain(0x11);
    const Case cases[] = {
        {"Ctrl+PgDn, typed, Ctrl+W", "", Key::Extended(kCtrlPgDn), "Keep dry", ctrlW, "Keep dry", "MEMO"},
        {"Ctrl+Home, typed, Ctrl+End", "", CtrlHomeKey(), "Keep dry", CtrlEndKey(), "Keep dry", "MEMO"},
        {"a memo added to", "Keep", Key::Extended(kCtrlPgDn), "{C-Right} dry", ctrlW, "Keep dry", "MEMO"},
        {"Esc drops the change", "Keep dry", Key::Extended(kCtrlPgDn), "{Del}{Del}", esc, "Keep dry", "MEMO"},
        {"Ctrl+Q drops it too", "", CtrlHomeKey(), "new", ctrlQ, "", "memo"},
        {"a memo emptied", "Keep dry", Key::Extended(kCtrlPgDn), "{C-y}", ctrlW, "", "memo"},
    };
    for (const Case& c : cases) {
        list.ClearGets();
        screen.ClearScreen();
        Get(10, 15, GetValue::Memo(c.memo));
        list.Say(3, 3, GetValue::Character("under the editor"));
        console.addKey(c.open);
        console.addKeys(c.keys);
        console.addKey(c.close);
        console.addKeys("{Enter}");
        const ReadResult result = list.Read();
        EXPECT_EQ(result.gets[0].value, GetValue::Memo(c.kept)) << c.name;
        EXPECT_EQ(result.updated(), c.kept != c.memo) << c.name;
        EXPECT_EQ(Text(10, 15, 4), c.shown) << c.name;
        EXPECT_EQ(Text(3, 3, 16), "under the editor") << c.name;
        // The editor stood over the whole screen: its title on row 0, the memo below.
        EXPECT_EQ(console.topRows.at(1).substr(0, 11), "Edit: V1   ") << c.name;
        EXPECT_EQ(CursorAtKey(console.cursors.size() - 1), (CellPosition{10, 15})) << c.name;
        console.cursors.clear();
        console.topRows.clear();
    }
}

TEST_F(ReadTest, TheMemoEditorSharesTheInsertModeAndItsNote) {
    Get(10, 15, GetValue::Memo("abc"));
    Get(11, 15, GetValue::Character("   "));
    console.addKeys("{C-PgDn}{Ins}X{C-w}{Down}Y{Enter}");
    const ReadResult result = list.Read();
    // Insert mode went on in the editor: X was put before abc, Y pushes the blanks on.
    EXPECT_EQ(result.gets[0].value.text, "Xabc");
    EXPECT_EQ(result.gets[1].value.text, "Y  ");
    EXPECT_EQ(TopRowAtKey(3, 60, 3), "Ins");  // the editor's own note
    EXPECT_EQ(TopRowAtKey(5, 60, 3), "Ins");  // and READ's after it
}

TEST_F(ReadTest, OneCharacterAnswerOnTheLastRow) {
    list.Say(24, 0, GetValue::Character("Delete this record?"));
    Get(24, 22, GetValue::Character("N"));
    EXPECT_EQ(Attr(24, 22), kReverseAttr);
    const ReadResult result = Read("y");
    EXPECT_EQ(result.gets[0].value.text, "y");
    EXPECT_EQ(Text(24, 22, 1), "y");
}

// Random keys over GETs of every kind: each READ ends, the cursor is always inside a GET,
// and the values keep their kind, length, width and decimals; a changed value lies in its
// range and a date exists.
TEST_F(ReadTest, RandomKeysKeepEveryGetWhole) {
    const GetRange paidRange{GetValue::Number(0, 10), GetValue::Number(9999, 10)};
    const GetRange joinedRange{GetValue::Date({1950, 1, 1}), GetValue::Date({1999, 12, 31})};
    const std::vector<PendingGet> form = {
        {4, 15, "MEMNO", GetValue::Character("00012"), "99999", {}},
        {4, 41, "JOINED", GetValue::Date({1988, 3, 15}), "", joinedRange},
        {4, 72, "ACTIVE", GetValue::Logical(true), "Y", {}},
        {5, 15, "LNAME", GetValue::Character("SMITH               "), "@!", {}},
        {7, 54, "ZIP", GetValue::Character("92501-1234"), "99999-9999", {}},
        {8, 15, "PHONE", GetValue::Character("9515551234"), "@R (999)999-9999", {}},
        {11, 15, "NOTES", GetValue::Memo(), "", {}},
        {12, 38, "PAID", GetValue::Number(20, 7, 2), "9999.99", paidRange},
        {13, 38, "COUNT", GetValue::Number(-3, 6, 0), "", {}},
        {14, 78, "WRAP", GetValue::Character("abcd"), "", {}},
    };
    const char* pool[] = {"a", "Z", "7", "0", "1", "-", ".", " ", "y", "n", "t", "{Left}", "{Right}",
                          "{Home}", "{End}", "{Up}", "{Down}", "{Enter}", "{Ins}", "{Del}", "{BS}",
                          "{C-y}", "{C-t}", "{PgDn}", "{PgUp}", "{C-w}", "{Esc}", "{F1}", "{Tab}", "{C-PgDn}"};
    std::mt19937 random(1988);
    for (int round = 0; round < 200; ++round) {
        list.settings.confirm = round % 2 == 1;
        std::string keys;
        for (int k = 0; k < 60; ++k) keys += pool[random() % std::size(pool)];
        console.addKeys(keys + "{Esc}");
        while (console.keysLeft() > 0) {
            console.cursors.clear();
            console.topRows.clear();
            for (const PendingGet& get : form) list.Get(get);
            const ReadResult result = list.Read();
            ASSERT_EQ(result.gets.size(), form.size());
            for (std::size_t i = 0; i < form.size(); ++i) {
                const GetValue& before = form[i].value;
                const GetValue& after = result.gets[i].value;
                SCOPED_TRACE(form[i].name + " after " + keys);
                ASSERT_EQ(after.kind, before.kind);
                EXPECT_EQ(after.text.size(), before.text.size());
                EXPECT_EQ(after.width, before.width);
                EXPECT_EQ(after.decimals, before.decimals);
                if (after.kind == GetValue::Kind::Date && !after.date.empty()) {
                    EXPECT_TRUE(IsCalendarDate(after.date.year, after.date.month, after.date.day));
                }
                if (form[i].range && !(after == before)) {
                    if (after.kind == GetValue::Kind::Numeric) {
                        EXPECT_GE(after.number, 0);
                        EXPECT_LE(after.number, 9999);
                    } else {
                        EXPECT_GE(after.date.year, 1950);
                        EXPECT_LE(after.date.year, 1999);
                    }
                }
            }
            for (std::size_t k = 0; k < console.cursors.size(); ++k) {
                const CellPosition& cursor = console.cursors[k];
                // On row 0 only right after a message shown there.
                const std::string& top = console.topRows[k];
                bool inside = cursor.row == 1 && cursor.column >= 2 &&
                              (top.find("Range: ") != std::string::npos || top.find("Invalid date") != std::string::npos) &&
                              top[static_cast<std::size_t>(cursor.column - 2)] != ' ';
                for (const PendingGet& get : form) {
                    const int width = static_cast<int>(FormatValue(get.value, ParsePicture(get.picture)).size());
                    for (int p = 0; p < width; ++p) inside = inside || GetCell(get.row, get.column, p) == cursor;
                }
                EXPECT_TRUE(inside) << "cursor at " << cursor.row << "," << cursor.column << " after " << keys;
            }
        }
    }
}

TEST(ReadKeys, InkeyCodes) {
    const std::pair<Key, int> cases[] = {
        {Key::Plain('a'), 'a'},        {Key::Plain(kEnterKey), 13},      {Key::Plain(kEscKey), 27},
        {Key::Extended(kUp), 5},       {Key::Extended(kDown), 24},       {Key::Extended(kLeft), 19},
        {Key::Extended(kRight), 4},    {Key::Extended(kHome), 1},        {Key::Extended(kEnd), 6},
        {Key::Extended(kPgUp), 18},    {Key::Extended(kPgDn), 3},        {Key::Extended(kIns), 22},
        {Key::Extended(kDel), 7},      {Key::Extended(kF1), 28},         {Key::Extended(kF2), -1},
        {Key::Extended(kF10), -9},     {Key::Extended(kCtrlPgUp), 31},   {Key::Extended(kCtrlPgDn), 30},
        {Key::Extended(kCtrlLeft), 26}, {Key::Extended(kCtrlRight), 2},  {CtrlEndKey(), 23},
        {CtrlHomeKey(), 29},           {Key::Unknown(0x2D), 0},
    };
    for (const auto& [key, code] : cases) EXPECT_EQ(InkeyCode(key), code) << DescribeKey(key);
}

}  // namespace
}  // namespace qf::runner
