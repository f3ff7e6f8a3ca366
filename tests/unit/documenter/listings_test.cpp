#include "documenter/listings.h"

#include <gtest/gtest.h>

#include "../../support/scratch_dir.h"
#include "manual_rig.h"

namespace qf {
namespace {

using testing::ManualRig;
using Lines = std::vector<std::string>;

FieldDef Field(const char* name, const char* origin, const char* type, int length, int decimals, const char* file) {
    FieldDef field;
    field.fieldName = name;
    field.origin = origin;
    field.fieldType = type;
    field.length = static_cast<std::uint8_t>(length);
    field.decimals = static_cast<std::int16_t>(decimals);
    field.fileName = file;
    return field;
}

void AddField(FieldTable& table, const FieldDef& field) { table.slot(++table.fieldCount) = field; }

TEST(FieldReport, OriginAndTypeLines) {
    struct Case {
        FieldDef field;
        const char* nameLine;
        const char* originLine;
        const char* typeLine;
    };
    const Case cases[] = {
        {Field("AMOUNT ", "F", "N", 8, 2, "CUSTOMER"), "Field NAME:   AMOUNT", "Field Origin: Database field on file CUSTOMER",
         "Field Type:   Numeric field 8 positions long with 2 decimals"},
        {Field("FLAG   ", "D", "C", 1, 0, "CUSTOMER"), "Field NAME:   FLAG",
         "Field Origin: Display only database on file CUSTOMER", "Field Type:   Character field 1 position long"},
        {Field("LAST   ", "0", "C", 20, 0, "CUSTOMER"), "Field NAME:   LAST",
         "Field Origin: Database index field 1 on file CUSTOMER", "Field Type:   Character field 20 positions long"},
        {Field("KEY10  ", "9", "D", 8, 0, "CUSTOMER"), "Field NAME:   KEY10",
         "Field Origin: Database index field 10 on file CUSTOMER", "Field Type:   Date field"},
        {Field("TOTAL  ", "C", "N", 6, 0, "        "), "Field NAME:   TOTAL", "Field Origin: Work calculation field.",
         "Field Type:   Numeric field 6 positions long"},
        {Field("NOTES  ", "F", "M", 10, 0, "CUSTOMER"), "Field NAME:   NOTES", "Field Origin: Database field on file CUSTOMER",
         "Field Type:   Memo"},
        {Field("KEY5", "4", "L", 1, 0, "  CUSTOM"), "Field NAME:   KEY5", "Field Origin: Database index field 5 on file CUSTOM",
         "Field Type:   Logical field"},
        {Field("ODD", "X", "N", 1, -1, "CUSTOMER"), "Field NAME:   ODD", "Field Origin: ",
         "Field Type:   Numeric field 1 position long with -1 decimals"},
        {Field("NONE", "", "", 3, 0, "CUSTOMER"), "Field NAME:   NONE", "Field Origin: ", "Field Type:   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameLine);
        ManualRig rig;
        AddField(rig.fields, c.field);
        EXPECT_EQ(rig.Body({"..FI"}), (Lines{"There are 1 fields on this file.", "", c.nameLine, c.originLine, c.typeLine}));
    }
}

TEST(FieldReport, GivenTextsFollowInTheirOrder) {
    ManualRig rig;
    FieldDef field = Field("AMOUNT ", "F", "N", 8, 2, "CUSTOMER");
    field.description = "  Amount due  ";
    field.lowValue = "0               ";
    field.highValue = "9999            ";
    field.editRule = "MA_AMOUNT < 0   ";
    const std::string picture = "99999.99" + std::string(58, '9') + "ABCDEFGHIJ";  // 76 characters
    field.picture = picture;
    field.initialValue = "0 ";
    field.calculation = "MA_RATE * MA_HOURS ";
    AddField(rig.fields, field);
    const Lines expected = {
        "There are 1 fields on this file.",
        "",
        "Field NAME:   AMOUNT",
        "Description:  Amount due",
        "Field Origin: Database field on file CUSTOMER",
        "Field Type:   Numeric field 8 positions long with 2 decimals",
        "Minimum value allowed: 0                 Maximum value allowed: 9999            ",
        "Edit Function: MA_AMOUNT < 0   ",
        "Edit Picture: " + picture.substr(0, 66),
        "Initialized to: 0 ",
        "Calculation: MA_RATE * MA_HOURS ",
    };
    EXPECT_EQ(rig.Body({"..FI"}), expected);
    EXPECT_EQ(expected[6].size(), 80u);
}

TEST(FieldReport, RangeLineHoldsTheBoundsGiven) {
    struct Case {
        const char* type;
        const char* low;
        const char* high;
        Lines range;
    };
    const Case cases[] = {
        {"L", "", "100 ", {"Maximum value allowed: 100 "}},
        {"L", "  ", "100", {"Maximum value allowed: 100"}},
        {"L", "-5", "", {"Minimum value allowed: -5  "}},
        {"L", "-5", "5", {"Minimum value allowed: -5  Maximum value allowed: 5"}},
        {"L", "   ", "   ", {}},
        // A date bound passed over in the field form keeps its mask: no bound.
        {"D", "  /  /  ", "  /  /  ", {}},
        {"D", "  /  /  ", "12/31/49", {"Maximum value allowed: 12/31/49"}},
        {"D", "01/01/26", "  /  /  ", {"Minimum value allowed: 01/01/26  "}},
        {"N", "-", "5", {"Maximum value allowed: 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.low + "/" + c.high);
        ManualRig rig;
        FieldDef field = Field("N", "F", c.type, 1, 0, "CUSTOMER");
        field.lowValue = c.low;
        field.highValue = c.high;
        AddField(rig.fields, field);
        const std::string type = std::string(c.type) == "L"   ? "Logical field"
                                 : std::string(c.type) == "D" ? "Date field"
                                                              : "Numeric field 1 position long";
        Lines expected = {"There are 1 fields on this file.", "", "Field NAME:   N", "Field Origin: Database field on file CUSTOMER",
                          "Field Type:   " + type};
        expected.insert(expected.end(), c.range.begin(), c.range.end());
        EXPECT_EQ(rig.Body({"..FI"}), expected);
    }
}

TEST(FieldReport, NoFieldsGiveOnlyTheCount) {
    ManualRig rig;
    EXPECT_EQ(rig.Body({"..FI"}), Lines{"There are 0 fields on this file."});
}

TEST(FieldReport, NewPageFollowsABlockEndingOnLine50OrLater) {
    struct Case {
        int extraLines;  // lines the first block has beyond the four of every block
        int blocksOnFirstPage;
    };
    // "There are" is line 7 and a four-line block ends on line 7 + 4n (11, 15 ...).
    const Case cases[] = {
        {0, 11},  // block 11 ends on line 51
        {2, 11},  // block 10 on line 49
        {3, 10},  // block 10 on line 50
    };
    auto block = [](int n) {
        return Lines{"", "Field NAME:   F" + std::to_string(n), "Field Origin: Database field on file CUSTOMER",
                     "Field Type:   Logical field"};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extraLines);
        ManualRig rig;
        for (int n = 1; n <= 12; ++n) AddField(rig.fields, Field(("F" + std::to_string(n)).c_str(), "F", "L", 1, 0, "CUSTOMER"));
        Lines first = block(1);
        if (c.extraLines >= 1) {
            rig.fields.slot(1).description = "first";
            first.insert(first.begin() + 2, "Description:  first");
        }
        if (c.extraLines >= 2) {
            rig.fields.slot(1).highValue = "Z";
            first.push_back("Maximum value allowed: Z");
        }
        if (c.extraLines >= 3) {
            rig.fields.slot(1).editRule = "X";
            first.push_back("Edit Function: X");
        }

        Lines expected = testing::kUnheadedTop;
        expected.push_back("There are 12 fields on this file.");
        for (int n = 1; n <= 12; ++n) {
            const Lines b = n == 1 ? first : block(n);
            expected.insert(expected.end(), b.begin(), b.end());
            if (n == c.blocksOnFirstPage)
                for (const char* line : {"", "\f", "", "", "", "", ""}) expected.push_back(line);
        }
        expected.push_back("After");
        expected.push_back("");
        EXPECT_EQ(rig.Print({"..FI", "After"}), expected);
    }
}

TEST(FieldReport, NewPageAlsoFollowsTheLastBlock) {
    ManualRig rig;
    for (int n = 1; n <= 11; ++n) AddField(rig.fields, Field(("F" + std::to_string(n)).c_str(), "F", "L", 1, 0, "CUSTOMER"));
    const Lines lines = rig.Print({"..FI", "After"});
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(Lines(lines.end() - 10, lines.end()), (Lines{"Field Type:   Logical field", "", "\f", "", "", "", "", "", "After", ""}));
}

TEST(FieldReport, NoBlockBeginsAfterLine51) {
    ManualRig rig;
    // Blocks of 4 to 10 lines, so that their ends fall on many lines of a page.
    for (int n = 1; n <= 40; ++n) {
        FieldDef field = Field(("F" + std::to_string(n)).c_str(), "F", "C", 10, 0, "CUSTOMER");
        if (n % 2) field.description = "described";
        if (n % 3) field.highValue = "Z";
        if (n % 4) field.editRule = "MA_F = ' '";
        if (n % 5) field.picture = "@!";
        if (n % 6) field.initialValue = "'A'";
        if (n % 7) field.calculation = "'B'";
        AddField(rig.fields, field);
    }
    const Lines lines = rig.Print({"..FI"});
    int lineOnPage = 0;
    int blocks = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        lineOnPage = lines[i] == "\f" ? 1 : lineOnPage + 1;
        const bool blockBegins = lines[i].empty() && lines[i + 1].rfind("Field NAME:", 0) == 0;
        if (!blockBegins) continue;
        ++blocks;
        EXPECT_LE(lineOnPage, 51) << lines[i + 1];
        // A block that ended on line 50 or later would have been followed by a new page.
        if (lineOnPage != 7 && lines[i - 1].rfind("There are", 0) != 0) {
            EXPECT_LT(lineOnPage - 1, 50) << lines[i + 1];
        }
    }
    EXPECT_EQ(blocks, 40);
}

TEST(FieldSummary, NameTypeAndLengthThenTheDescription) {
    ManualRig rig;
    FieldDef amount = Field("AMOUNT ", "F", "N", 8, 2, "CUSTOMER");
    amount.description = "  Amount due ";
    AddField(rig.fields, amount);
    AddField(rig.fields, Field("NOTES  ", "F", "M", 10, 0, "CUSTOMER"));
    AddField(rig.fields, Field("X", "C", "", 120, 0, ""));
    const Lines expected = {
        "Field    Type Len", "         Description",
        "AMOUNT   N   8",    "         Amount due",
        "NOTES    M   10",   "         ",
        "X      120",        "         ",
    };
    EXPECT_EQ(rig.Body({"..FS"}), expected);
}

TEST(FieldSummary, NoFieldsGiveTheHeadings) {
    ManualRig rig;
    EXPECT_EQ(rig.Body({"..FS"}), (Lines{"Field    Type Len", "         Description"}));
}

TEST(IndexSentence, KeyNamesInTheirOrderAsAList) {
    struct Case {
        const char* what;
        bool indexed;
        std::vector<std::pair<std::size_t, std::string>> keys;
        std::string sentence;
    };
    const std::string by = "This file is indexed in order by ";
    const Case cases[] = {
        {"not indexed", false, {{0, "LAST   "}}, "This file is not indexed"},
        {"one key", true, {{0, "PARTNO "}}, by + "PARTNO"},
        {"two keys, blanks after the names dropped", true, {{0, "PARTNO "}, {1, "DESCR  "}}, by + "PARTNO, DESCR"},
        {"no key 0, gaps skipped", true, {{2, "ZIP    "}, {5, "CITY"}}, by + "ZIP, CITY"},
        {"a blank name is skipped", true, {{0, "A"}, {1, "       "}, {9, "J"}}, by + "A, J"},
        {"cut at 80 characters", true,
         {{0, "KEYNUM0"}, {1, "KEYNUM1"}, {2, "KEYNUM2"}, {3, "KEYNUM3"}, {4, "KEYNUM4"}, {5, "KEYNUM5"}, {6, "KEYNUM6"}},
         (by + "KEYNUM0, KEYNUM1, KEYNUM2, KEYNUM3, KEYNUM4, KEYNUM5, KEYNUM6").substr(0, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManualRig rig;
        rig.fields.hasKeyFields = c.indexed;
        for (const auto& [position, name] : c.keys) rig.fields.keyFieldNames[position] = name;
        EXPECT_EQ(rig.Body({"..IS"}), Lines{c.sentence});
    }
}

TEST(PrintScreenText, PrintsTheLinesOfTheScreenTextFile) {
    testing::ScratchDir dir;
    std::string screenText;
    Lines screenLines;
    for (int row = 1; row <= 24; ++row) {
        std::string line = "Row " + std::to_string(row);
        line.resize(80, row == 3 ? '_' : ' ');
        screenLines.push_back(line);
        screenText += line + (row == 5 ? "overflow" : "") + "\r\n";
    }
    testing::ScratchDir::Write("PAYROLL.Spr", screenText);  // as the designer names it
    ManualRig rig;
    rig.system.systemName = " PAYROLL";
    EXPECT_EQ(rig.Body({"..GF"}), screenLines);
}

TEST(PrintScreenText, MissingFileGivesALineInTheManual) {
    testing::ScratchDir dir;
    ManualRig rig;
    EXPECT_EQ(rig.Body({"..GF", "next"}), (Lines{"Screen file PAYROLL.SPR not found!", "next"}));
    EXPECT_TRUE(rig.screen.empty());
}

}  // namespace
}  // namespace qf
