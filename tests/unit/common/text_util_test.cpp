#include "common/text_util.h"

#include <gtest/gtest.h>

#include "tests/support/calendar_date.h"

namespace qf {
namespace {

using testing::Date;

TEST(TodayText, MonthDayAndTwoDigitYear) {
    const std::pair<std::tm, const char*> cases[] = {
        {Date(1987, 3, 7), "03/07/87"},  {Date(1905, 12, 25), "12/25/05"}, {Date(1999, 10, 31), "10/31/99"},
        {Date(2000, 1, 5), "01/05/00"},  {Date(2003, 1, 2), "01/02/03"},   {Date(2026, 12, 31), "12/31/26"},
        {Date(2100, 2, 28), "02/28/00"},
    };
    for (const auto& [date, text] : cases) EXPECT_EQ(TodayText(date), text) << text;
}

TEST(IntToStr, SignedSixteenBit) {
    EXPECT_EQ(IntToStr(-32768), "-32768");
    EXPECT_EQ(IntToStr(32767), "32767");
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-5), "-5");
}

TEST(Trim, OnlyBlanksAtBothEnds) {
    const std::pair<std::string, std::string> cases[] = {
        {"  AB C  ", "AB C"}, {"", ""}, {"     ", ""}, {"\tA ", "\tA"}, {"X", "X"},
        {std::string(79, ' ') + "AB", "A"},  // cut to 80 characters first
    };
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(Trim(text), trimmed) << "[" << text << "]";
}

// The blanks are counted eight at a time: runs just short of, at and past a multiple of
// eight, on either side of a text and alone.
TEST(Trim, BlankRunsAroundEightAtATime) {
    for (const std::size_t run : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 24u}) {
        const std::string blanks(run, ' ');
        EXPECT_EQ(Trim(blanks), "") << run;
        EXPECT_EQ(Trim(blanks + "A B" + blanks), "A B") << run;
        EXPECT_EQ(Trim(blanks + "12345678"), "12345678") << run;
        EXPECT_EQ(Trim("12345678" + blanks), "12345678") << run;
        EXPECT_EQ(LeadingBlanks(blanks + "x" + blanks), run);
        EXPECT_EQ(TrailingBlanks(blanks + "x" + blanks), run);
        EXPECT_EQ(LeadingBlanks(blanks), run);
        EXPECT_EQ(TrailingBlanks(blanks), run);
    }
    EXPECT_EQ(LeadingBlanks("x       "), 0u);
    EXPECT_EQ(TrailingBlanks("        x"), 0u);
    EXPECT_EQ(LeadingBlanks(""), 0u);
}

TEST(Replicate, ZeroToEighty) {
    EXPECT_EQ(Replicate(0, '-'), "");
    EXPECT_EQ(Replicate(80, '-'), std::string(80, '-'));
    EXPECT_EQ(Replicate(3, '\xCD'), "\xCD\xCD\xCD");
}

}  // namespace
}  // namespace qf
