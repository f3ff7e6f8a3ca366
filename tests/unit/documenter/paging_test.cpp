#include <gtest/gtest.h>

#include "documenter/print_state.h"
#include "manual_rig.h"

namespace qf {
namespace {

using testing::ManualRig;
using testing::CollectedOutput;
using Lines = std::vector<std::string>;

TEST(ManualPaging, OutputLinesEndInCrLfAndTheFormFeedStandsAlone) {
    ManualRig rig;
    rig.Print({"Text"});
    EXPECT_EQ(rig.output.bytes, "\r\n\x0C\r\n\r\n\r\n\r\n\r\n\r\nText\r\n\r\n");
}

TEST(ManualPaging, FiftyNineTextLinesFillAPage) {
    ManualRig rig;
    Lines templateLines;
    for (int i = 1; i <= 60; ++i) templateLines.push_back("line " + std::to_string(i));
    const Lines lines = rig.Print(templateLines);

    Lines expected = testing::kUnheadedTop;                       // lines 1 to 6 and the empty line before them
    for (int i = 1; i <= 59; ++i) expected.push_back("line " + std::to_string(i));  // lines 7 to 65
    for (const char* line : {"", "\f", "", "", "", "", ""}) expected.push_back(line);  // line 66, the next page
    expected.push_back("line 60");
    expected.push_back("");
    EXPECT_EQ(lines, expected);
}

TEST(ManualPaging, TextIsPrintedAsReadUpTo80Characters) {
    ManualRig rig;
    const std::string eighty = "  leading blanks" + std::string(60, '.') + "end ";
    EXPECT_EQ(rig.Body({eighty + "cut off", "", "   "}), (Lines{eighty, "", "   "}));
}

TEST(ManualPaging, FillModeJoinsLinesAndBreaksAtTheLastBlankWithin78) {
    struct Case {
        const char* what;
        Lines text;  // between ..JN and ..JF
        Lines printed;
    };
    const std::string l1(20, '1'), l2(20, '2'), l3(20, '3'), l4(20, '4'), l5(20, '5');
    const std::string a77(77, 'a'), a78(78, 'a');
    const Case cases[] = {
        {"lines of 20 joined, the break ends with its blank", {l1, l2, l3, l4, l5}, {l1 + " " + l2 + " " + l3 + " ", l4 + " " + l5}},
        {"a blank in column 78", {a77, "word"}, {a77 + " ", "word"}},
        // Each line the flush writes first gets a blank added.
        {"a blank in column 79 is too far", {a78, "word"}, {"a", a77 + " ", "word "}},
        {"inner and leading blanks stay", {"  two  blanks", " one"}, {"  two  blanks  one"}},
        {"an empty line ends the paragraph", {"one", "two", "", "three", "", "", "four"}, {"one two", "three", "", "four"}},
        {"a run without blanks breaks after its first character",
         {std::string(80, 'x')},
         {"x", "x", "x", std::string(77, 'x') + " ", "  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManualRig rig;
        Lines templateLines = {"..JN"};
        templateLines.insert(templateLines.end(), c.text.begin(), c.text.end());
        templateLines.push_back("..JF");
        EXPECT_EQ(rig.Body(templateLines), c.printed);
    }
}

TEST(ManualPaging, FillBufferKeeps255Characters) {
    ManualRig rig;
    const Lines lines = rig.Print({"..JN", std::string(80, 'a'), std::string(80, 'b'), std::string(80, 'c'), std::string(80, 'd'), "..JF"});
    std::string all;
    for (const std::string& line : lines) all += line;
    EXPECT_EQ(std::count(all.begin(), all.end(), 'a'), 80);
    EXPECT_EQ(std::count(all.begin(), all.end(), 'c'), 80);
    EXPECT_EQ(std::count(all.begin(), all.end(), 'd'), 15);  // 77 + 1 + 80 + 1 + 80 + 1 + 15 = 255
}

TEST(ManualPaging, FillModeStaysOnAcrossPagesAndFinishWritesTheParagraph) {
    ManualRig rig;
    const Lines lines = rig.Print({"..JN", "first", "..PG", "second"});
    Lines expected = testing::kUnheadedTop;
    for (const char* line : {"first", "\f", "", "", "", "", "", "second"}) expected.push_back(line);
    EXPECT_EQ(lines, expected);
}

TEST(ManualPaging, InFillModeThePageEndIsTestedOnlyBeforeATemplateLine) {
    ManualRig rig;
    Lines templateLines;
    for (int i = 1; i <= 58; ++i) templateLines.push_back("line " + std::to_string(i));  // lines 7 to 64
    templateLines.push_back("..JN");
    templateLines.push_back(std::string(70, 'w') + " tail");  // kept in the paragraph
    templateLines.push_back("more");                         // line 65 written, "more" kept
    templateLines.push_back("next");                         // the new page's flush writes line 66 ...
    const Lines lines = rig.Print(templateLines);
    ASSERT_GE(lines.size(), 7u + 58u);
    const Lines tail(lines.begin() + 7 + 58, lines.end());
    EXPECT_EQ(tail, (Lines{std::string(70, 'w') + " tail ", "more", "\f", "", "", "", "", "", "next"}));
}

TEST(ManualPaging, PrintStateCountsLinesOnThePage) {
    CollectedOutput output;
    PrintState print(output);
    EXPECT_EQ(print.lineOnPage(), 0);
    print.NewPage();
    EXPECT_EQ(print.lineOnPage(), 7);
    print.PrintLine("a");
    print.PrintLine("");
    EXPECT_EQ(print.lineOnPage(), 9);
    EXPECT_EQ(print.pageNumber(), 0);
    print.SetPageHeader("T", "03/07/87");
    print.NewPage();
    EXPECT_EQ(print.pageNumber(), 1);
    EXPECT_EQ(print.pageHeader().size(), 79u);
}

}  // namespace
}  // namespace qf
