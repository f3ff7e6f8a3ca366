#include <gtest/gtest.h>

#include "runner/picture_template.h"

namespace qf::runner {
namespace {

using Kind = GetValue::Kind;

TEST(ReadPicture, SplitsFunctionsFromTheTemplate) {
    const Picture phone = ParsePicture("@R (999)999-9999");
    EXPECT_EQ(phone.functions, "R");
    EXPECT_EQ(phone.mask, "(999)999-9999");
    const Picture upper = ParsePicture("@!");
    EXPECT_EQ(upper.functions, "!");
    EXPECT_EQ(upper.mask, "");
    const Picture lower = ParsePicture("@zb 9999");
    EXPECT_TRUE(lower.has('Z'));
    EXPECT_TRUE(lower.has('B'));
    const Picture plain = ParsePicture("9999.99");
    EXPECT_EQ(plain.functions, "");
    EXPECT_EQ(plain.mask, "9999.99");
}

struct FormatCase {
    const char* name;
    GetValue value;
    const char* picture;
    const char* shown;
};

class FormatThroughPicture : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatThroughPicture, ShowsWhatSayWrites) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatValue(c.value, ParsePicture(c.picture)), c.shown) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    ReadPicture, FormatThroughPicture,
    ::testing::Values(
        FormatCase{"phone stored with its literals", GetValue::Character("(951)555-1234"), "(999)999-9999", "(951)555-1234"},
        FormatCase{"literals over the stored characters", GetValue::Character("9515551234   "), "(999)999-9999", "(515)512-4   "},
        FormatCase{"phone with @R", GetValue::Character("9515551234"), "@R (999)999-9999", "(951)555-1234"},
        FormatCase{"zip", GetValue::Character("92501-1234"), "99999-9999", "92501-1234"},
        FormatCase{"@! upper-cases", GetValue::Character("smith "), "@!", "SMITH "},
        FormatCase{"! upper-cases", GetValue::Character("ca  "), "!!!!", "CA  "},
        FormatCase{"a template longer than the text stops with it", GetValue::Character("ca"), "!!!!", "CA"},
        FormatCase{"a shorter template shows its positions", GetValue::Character("cadef"), "!!!", "CAD"},
        FormatCase{"no picture", GetValue::Character("Riverside"), "", "Riverside"},
        FormatCase{"number with decimals", GetValue::Number(20, 7, 2), "9999.99", "  20.00"},
        FormatCase{"zero", GetValue::Number(0, 7, 2), "9999.99", "   0.00"},
        FormatCase{"negative", GetValue::Number(-5.5, 7, 2), "9999.99", "  -5.50"},
        FormatCase{"rounded", GetValue::Number(2.345678, 7, 2), "9999.99", "   2.35"},
        FormatCase{"a tiny negative is no negative", GetValue::Number(-0.001, 7, 2), "9999.99", "   0.00"},
        FormatCase{"too wide", GetValue::Number(12345, 7, 2), "9999.99", "****.**"},
        FormatCase{"the sign takes a position", GetValue::Number(-1234, 7, 2), "9999.99", "****.**"},
        FormatCase{"commas between digits", GetValue::Number(1234567, 10, 0), "9,999,999", "1,234,567"},
        FormatCase{"commas only between digits", GetValue::Number(1234, 10, 0), "9,999,999", "    1,234"},
        FormatCase{"dollar fill", GetValue::Number(12.5, 8, 2), "$$$$9.99", "$$$12.50"},
        FormatCase{"star fill", GetValue::Number(7, 5, 0), "*****", "****7"},
        FormatCase{"@Z zero blank", GetValue::Number(0, 5, 0), "@Z 99999", "     "},
        FormatCase{"@B left-aligned", GetValue::Number(42, 5, 0), "@B 99999", "42   "},
        FormatCase{"designer's default", GetValue::Number(42, 5, 0), "#####", "   42"},
        FormatCase{"no picture: width and decimals", GetValue::Number(3.14159, 10, 2), "", "      3.14"},
        FormatCase{"no picture, no decimals", GetValue::Number(-12, 10, 0), "", "       -12"},
        FormatCase{"date", GetValue::Date({1988, 3, 15}), "", "03/15/88"},
        FormatCase{"empty date", GetValue::Date({}), "", "  /  /  "},
        FormatCase{"logical", GetValue::Logical(true), "", "T"},
        FormatCase{"logical through L", GetValue::Logical(false), "L", "F"},
        FormatCase{"logical through Y", GetValue::Logical(true), "Y", "Y"},
        FormatCase{"logical false through Y", GetValue::Logical(false), "Y", "N"},
        FormatCase{"memo", GetValue::Memo(), "", "memo"},
        FormatCase{"memo holding text", GetValue::Memo("Keep dry"), "", "MEMO"}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

struct AcceptCase {
    GetValue value;
    const char* picture;
    int position;
    const char* typed;     // each character tried at the position
    const char* stored;    // what each one stores there, '~' for refused
};

TEST(ReadPicture, EachTemplatePositionTakesItsCharacters) {
    const AcceptCase cases[] = {
        {GetValue::Character("   "), "999", 0, "5a -+.", "5~~~~~"},
        {GetValue::Character("   "), "###", 0, "5a -+.", "5~ -+."},
        {GetValue::Character("   "), "AAA", 0, "aZ5 -", "aZ~~~"},
        {GetValue::Character("   "), "NNN", 0, "aZ5 -", "aZ5~~"},
        {GetValue::Character("   "), "XXX", 0, "aZ5 -", "aZ5 -"},
        {GetValue::Character("   "), "!!!", 0, "aZ5 -", "AZ5 -"},
        {GetValue::Character("   "), "LLL", 0, "tfynx", "TFYN~"},
        {GetValue::Character("   "), "YYY", 0, "tfynx", "~~YN~"},
        {GetValue::Character("   "), "@!", 1, "ab5", "AB5"},
        {GetValue::Character("   "), "@A", 1, "ab5 ", "ab~~"},
        {GetValue::Character("          "), "99999-9999", 5, "5-", "~~"},  // a literal
        {GetValue::Number(0, 7, 2), "9999.99", 0, "5-+ a", "5-+~~"},
        {GetValue::Number(0, 5, 0), "#####", 0, "5-+ a", "5-+ ~"},
        {GetValue::Date({}), "", 0, "5/ a", "5~~~"},
        {GetValue::Date({}), "", 2, "5", "~"},  // the slash
        {GetValue::Logical(false), "", 0, "tfynx", "TFTF~"},
        {GetValue::Logical(false), "Y", 0, "tfynx", "~~YN~"},
        {GetValue::Memo(), "", 0, "a", "~"},
    };
    for (const AcceptCase& c : cases) {
        const EditLayout layout(c.value, ParsePicture(c.picture));
        const std::string typed = c.typed;
        for (std::size_t i = 0; i < typed.size(); ++i) {
            const std::optional<char> stored = layout.accept(c.position, static_cast<unsigned char>(typed[i]));
            EXPECT_EQ(stored.value_or('~'), c.stored[i])
                << "picture \"" << c.picture << "\" at " << c.position << " typed '" << typed[i] << "'";
        }
    }
}

TEST(ReadPicture, LayoutWidthsAndInputPositions) {
    struct Case {
        GetValue value;
        const char* picture;
        const char* inputs;  // 'i' for an input position, '.' for a literal
    };
    const Case cases[] = {
        {GetValue::Character("     "), "", "iiiii"},
        {GetValue::Character("          "), "99999-9999", "iiiii.iiii"},
        {GetValue::Character("          "), "@R (999)999-9999", ".iii.iii.iiii"},
        {GetValue::Number(0, 7, 2), "", "iiii.ii"},
        {GetValue::Number(0, 5, 0), "", "iiiii"},
        {GetValue::Number(0, 9, 0), "9,999,999", "i.iii.iii"},
        {GetValue::Date({}), "", "ii.ii.ii"},
        {GetValue::Logical(true), "Y", "i"},
        {GetValue::Memo(), "", "i..."},  // the cursor waits on its first cell
    };
    for (const Case& c : cases) {
        const EditLayout layout(c.value, ParsePicture(c.picture));
        std::string inputs;
        for (int p = 0; p < layout.width(); ++p) inputs += layout.isInput(p) ? 'i' : '.';
        EXPECT_EQ(inputs, c.inputs) << "picture \"" << c.picture << "\"";
    }
}

TEST(ReadPicture, EditedTextsBackToValues) {
    struct Case {
        const char* name;
        GetValue original;
        const char* picture;
        const char* text;
        std::optional<GetValue> value;
    };
    const Case cases[] = {
        {"text keeps its literals", GetValue::Character("          "), "99999-9999", "92501-1234", GetValue::Character("92501-1234")},
        {"@R drops them", GetValue::Character("          "), "@R (999)999-9999", "(951)555-1234", GetValue::Character("9515551234")},
        {"a shorter template keeps the tail", GetValue::Character("abcdef"), "!!", "XY", GetValue::Character("XYcdef")},
        {"a longer template is cut", GetValue::Character("ab"), "!!!!", "WXYZ", GetValue::Character("WX")},
        {"digits typed from the left", GetValue::Number(0, 7, 2), "9999.99", "50  .  ", GetValue::Number(50, 7, 2)},
        {"whole and decimals", GetValue::Number(0, 7, 2), "9999.99", "  12.5 ", GetValue::Number(12.5, 7, 2)},
        {"a minus anywhere", GetValue::Number(0, 7, 2), "9999.99", "-3  .  ", GetValue::Number(-3, 7, 2)},
        {"blank is zero", GetValue::Number(9, 5, 0), "99999", "     ", GetValue::Number(0, 5, 0)},
        {"commas are no digits", GetValue::Number(0, 9, 0), "9,999,999", "1,234,567", GetValue::Number(1234567, 9, 0)},
        {"date", GetValue::Date({}), "", "03/15/88", GetValue::Date({1988, 3, 15})},
        {"leap day", GetValue::Date({}), "", "02/29/88", GetValue::Date({1988, 2, 29})},
        {"no leap day", GetValue::Date({}), "", "02/29/87", std::nullopt},
        {"no 13th month", GetValue::Date({}), "", "13/01/88", std::nullopt},
        {"no day 0", GetValue::Date({}), "", "01/00/88", std::nullopt},
        {"half a date", GetValue::Date({}), "", "03/1 /88", std::nullopt},
        {"blank is the empty date", GetValue::Date({1988, 1, 1}), "", "  /  /  ", GetValue::Date({})},
        {"logical Y", GetValue::Logical(false), "Y", "Y", GetValue::Logical(true)},
        {"logical F", GetValue::Logical(true), "", "F", GetValue::Logical(false)},
    };
    for (const Case& c : cases) {
        const EditLayout layout(c.original, ParsePicture(c.picture));
        EXPECT_EQ(layout.valueOf(c.text, c.original), c.value) << c.name;
    }
}

TEST(ReadPicture, CalendarDates) {
    EXPECT_TRUE(IsCalendarDate(2000, 2, 29));
    EXPECT_FALSE(IsCalendarDate(1900, 2, 29));
    EXPECT_TRUE(IsCalendarDate(1999, 12, 31));
    EXPECT_FALSE(IsCalendarDate(1999, 4, 31));
    EXPECT_FALSE(IsCalendarDate(1999, 0, 1));
}

}  // namespace
}  // namespace qf::runner
