#include <gtest/gtest.h>

#include "common/text_util.h"
#include "documenter/print_state.h"
#include "manual_rig.h"

namespace qf {
namespace {

using testing::Columns;
using testing::ManualRig;
using Lines = std::vector<std::string>;

TEST(ManualDotCommands, SkipTakesItsCountFromColumns6And7) {
    struct Case {
        const char* command;
        int emptyLines;  // -1: an invalid command
    };
    const Case cases[] = {
        {"..SK 3", 3},     {"..SK 120", 12},  {"..SK -2", 0},   {"..SK $A", 10},  {"..SK $a", 10},
        {"..SK  5", 5},    {"..SK +2", 2},    {"..SK 0", 0},    {"..SK 12 lines", 12},
        {"..SK", -1},      {"..SK ", -1},     {"..SK 1x", -1},  {"..SK3", -1},    {"..SK 3 lines", -1},
        {"..SK $", -1},    {"..SK -", -1},    {"..SK x", -1},   {"..SK   7", -1}, {"..SK $G", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ManualRig rig;
        const Lines body = rig.Body({c.command, "next"});
        if (c.emptyLines < 0) {
            EXPECT_EQ(body, Lines{"next"});
            EXPECT_EQ(rig.screen, (Lines{"Invalid command:", c.command}));
        } else {
            Lines expected(static_cast<std::size_t>(c.emptyLines), "");
            expected.push_back("next");
            EXPECT_EQ(body, expected);
            EXPECT_TRUE(rig.screen.empty());
        }
    }
}

TEST(ManualDotCommands, InvalidSkipShowsTheLineAfterSubstitution) {
    ManualRig rig;
    EXPECT_TRUE(rig.Body({"..SK %%SNAME"}).empty());
    EXPECT_EQ(rig.screen, (Lines{"Invalid command:", "..SK PAYROLL"}));
}

TEST(ManualDotCommands, UnknownOrLowerCaseCommandsPrintAsText) {
    for (const char* line : {"..sk 3", "..XX", "..", "..S", "..ce Title", ".SK 3", "...SK 3"}) {
        SCOPED_TRACE(line);
        ManualRig rig;
        EXPECT_EQ(rig.Body({line}), Lines{line});
        EXPECT_TRUE(rig.screen.empty());
    }
}

TEST(ManualDotCommands, CommandsReadOnlyTheirFirstFourCharacters) {
    ManualRig rig;
    // "..JNX" switches fill mode on, "..JFoo" off again.
    EXPECT_EQ(rig.Body({"..JNX", "one", "two", "..JFoo"}), Lines{"one two"});
}

TEST(ManualDotCommands, CentreFlushesThenPrintsTheCentredText) {
    ManualRig rig;
    EXPECT_EQ(rig.Body({"..CE Title"}), (Lines{"", std::string(36, ' ') + "Title" + std::string(38, ' ')}));
}

TEST(ManualDotCommands, BreakAndFillOffWithFillModeOffPrintAnEmptyLine) {
    for (const char* command : {"..BK", "..JF"}) {
        SCOPED_TRACE(command);
        ManualRig rig;
        EXPECT_EQ(rig.Body({"before", command, "after"}), (Lines{"before", "", "after"}));
    }
}

TEST(ManualDotCommands, CenterTextPlacesTheNonBlankPartIn79Columns) {
    struct Case {
        std::string text;
        std::string centred;
    };
    const Case cases[] = {
        {"Hello", std::string(36, ' ') + "Hello" + std::string(38, ' ')},
        {"   Hello  ", std::string(36, ' ') + "Hello" + std::string(38, ' ')},
        {"ab", std::string(37, ' ') + "ab" + std::string(40, ' ')},
        {"a  b", std::string(36, ' ') + "a  b" + std::string(39, ' ')},
        {"", std::string(79, ' ')},
        {"    ", std::string(79, ' ')},
        {std::string(76, 'T'), std::string(76, 'T') + "   "},
        {std::string(79, 'T'), std::string(79, 'T')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.text + "]");
        EXPECT_EQ(CenterText(c.text), c.centred);
    }
}

// The header line of a page numbered `page`, for the date 03/07/87.
std::string UserGuideHeader(const std::string& page) {
    return Columns(79, {{3, "03/07/87"}, {34, "User Guide"}, {70, "PAGE"}, {75, page}});
}

TEST(ManualDotCommands, HeaderHasDateTitleAndPageNumberColumns) {
    ManualRig rig;
    const Lines lines = rig.Print({"Title page", "..HE User Guide", "..PG", "Text", "..PG", "More"});
    const Lines expected = {
        "", "\f", "", "", "", "", "", "Title page",                   // no header before the first ..HE
        "", "\f", UserGuideHeader("1"), "", "", "", "", "Text",      // the first headed page is page 1
        "", "\f", UserGuideHeader("2"), "", "", "", "", "More", ""};
    EXPECT_EQ(lines, expected);
}

// The date of the title page (%%DATE) and of every page header is today's, its year in
// two digits past 1999 as before.
TEST(ManualDotCommands, TodayIsPrintedWithItsTwoDigitYear) {
    const std::pair<std::tm, std::string> cases[] = {
        {testing::Date(2026, 12, 31), "12/31/26"}, {testing::Date(2000, 1, 5), "01/05/00"},
        {testing::Date(1999, 12, 31), "12/31/99"},
    };
    for (const auto& [today, text] : cases) {
        SCOPED_TRACE(text);
        ManualRig rig;
        rig.today = today;
        const Lines lines = rig.Print({"..CE Printed %%DATE", "..HE User Guide", "..PG", "Text"});
        ASSERT_GE(lines.size(), 12u);
        EXPECT_EQ(Trim(lines[8]), "Printed " + text);  // centred
        EXPECT_EQ(lines[11], Columns(79, {{3, text}, {34, "User Guide"}, {70, "PAGE"}, {75, "1"}}));
    }
}

TEST(ManualDotCommands, HeaderLosesTheTitleUnderDateAndPage) {
    ManualRig rig;
    const std::string title(75, 'A');  // the whole line of 80 characters
    const Lines lines = rig.Print({"..HE " + title, "..PG"});
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[9], " A03/07/87" + std::string(59, 'A') + "PAGE" + "A1A" + "   ");
}

TEST(ManualDotCommands, EmptyHeaderStillHasDateAndPage) {
    ManualRig rig;
    const Lines lines = rig.Print({"..HE", "..PG"});
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[9], Columns(79, {{3, "03/07/87"}, {70, "PAGE"}, {75, "1"}}));
}

TEST(ManualDotCommands, NewHeaderKeepsThePageCount) {
    ManualRig rig;
    const Lines lines = rig.Print({"..HE One", "..PG", "..HE Two", "..PG"});
    ASSERT_GE(lines.size(), 17u);
    EXPECT_EQ(lines[9], Columns(79, {{3, "03/07/87"}, {38, "One"}, {70, "PAGE"}, {75, "1"}}));
    EXPECT_EQ(lines[16], Columns(79, {{3, "03/07/87"}, {38, "Two"}, {70, "PAGE"}, {75, "2"}}));
}

TEST(ManualDotCommands, PageNumbersAreWrittenOverTheHeaderFromColumn75) {
    ManualRig rig;
    Lines templateLines = {"..HE User Guide"};
    for (int page = 1; page <= 256; ++page) templateLines.push_back("..PG");
    const Lines lines = rig.Print(templateLines);
    Lines headers;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i - 1] == "\f" && !lines[i].empty()) headers.push_back(lines[i]);
    ASSERT_EQ(headers.size(), 256u);
    EXPECT_EQ(headers[8], UserGuideHeader("9"));
    EXPECT_EQ(headers[9], UserGuideHeader("10"));
    EXPECT_EQ(headers[99], UserGuideHeader("100"));
    EXPECT_EQ(headers[254], UserGuideHeader("255"));
    EXPECT_EQ(headers[255], UserGuideHeader("256"));  // past 255 the pages go on counting
}

TEST(ManualDotCommands, KeywordsAreSubstitutedBeforeTheCommandActs) {
    ManualRig rig;
    const Lines lines = rig.Print({"..HE %%SNAME Guide", "..PG"});
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[9], Columns(79, {{3, "03/07/87"}, {33, "PAYROLL Guide"}, {70, "PAGE"}, {75, "1"}}));
}

}  // namespace
}  // namespace qf
