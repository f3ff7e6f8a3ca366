#include "compiler/program_writer.h"

#include <gtest/gtest.h>

#include "common/platform/runtime_error.h"
#include "common/text_util.h"
#include "tests/support/scratch_dir.h"
#include "writer_harness.h"

namespace qf {
namespace {

using testing::WriterHarness;
using Lines = std::vector<std::string>;

TEST(ProgramWriter, EmitLineIndentsCutsAndEndsWithCrLf) {
    WriterHarness h;
    h.w().EmitLine("USE CUSTOMER");
    h.w().IndentIn();
    h.w().IndentIn();
    h.w().EmitLine("READ");
    h.w().IndentOut();
    h.w().EmitLine(std::string(300, 'x'));
    h.w().IndentOut();
    // dBASE reads 254 characters of a line, its indentation included; a cut is counted.
    EXPECT_EQ(h.file, "USE CUSTOMER\r\n      READ\r\n   " + std::string(251, 'x') + "\r\n");
    EXPECT_EQ(h.w().lineCount(), 3);
    EXPECT_EQ(h.w().cutLines(), 1);
    EXPECT_EQ(h.w().indentation(), 0);
}

TEST(ProgramWriter, IndentationIsCappedAtEightyBlanks) {
    WriterHarness h;
    for (int i = 0; i < 30; ++i) h.w().IndentIn();
    h.w().EmitLine("X");
    EXPECT_EQ(h.file, std::string(80, ' ') + "X\r\n");
}

TEST(ProgramWriter, TemplateLinesAreOutputLines) {
    WriterHarness h;
    h.w().IndentIn();
    h.w().Emit({{"index", "CUSTIDX"}, {"blank", ""}}, R"(
        IF .NOT. File("$index$.NDX")
           @24,0 SAY SPACE(78)$blank$

        ENDIF
        A $$ B
    )");
    h.w().IndentOut();
    EXPECT_EQ(h.lines(), (Lines{"   IF .NOT. File(\"CUSTIDX.NDX\")", "      @24,0 SAY SPACE(78)", "   ",
                                "   ENDIF", "   A $ B"}));
    EXPECT_EQ(h.w().indentation(), 0);
}

TEST(ProgramWriter, ValuesAreNotRescanned) {
    WriterHarness h;
    h.w().Emit({{"rule", "$x$"}}, "IF $rule$");
    EXPECT_EQ(h.lines(), (Lines{"IF $x$"}));
}

TEST(ProgramWriter, TemplateErrorsAreHard) {
    WriterHarness h;
    EXPECT_THROW(h.w().Emit({{"name", "CITY"}}, "STORE 0 TO MA_$nmae$"), TemplateError);
    EXPECT_THROW(h.w().Emit("SAY $unclosed"), TemplateError);
}

TEST(ProgramWriter, WorkTextLinesLoseOnlyBlanksBeyondEighty) {
    WriterHarness h;
    const std::string picture(70, 'X');
    const std::string name(67, 'N');  // the line fills the work text exactly
    h.w().EmitWorkText({{"name", name}, {"picture", ""}, {"range", ""}}, "@5,10 GET MA_$name$ $picture$ $range$");
    h.w().EmitWorkText({{"picture", picture}}, R"(@5,10 GET MA_ADDRESS PICTURE "$picture$" )");
    h.w().Emit({{"name", name}}, "@5,10 GET MA_$name$      ");
    EXPECT_EQ(h.lines(), (Lines{"@5,10 GET MA_" + name,
                                "@5,10 GET MA_ADDRESS PICTURE \"" + picture + "\" ",
                                "@5,10 GET MA_" + name + "      "}));
}

TEST(ProgramWriter, HeaderBlockOfTwentyLines) {
    WriterHarness h;
    SystemDef& s = h.compilation.system;
    s.systemName = "SALES   ";
    s.systemDescription = "Sales";
    s.programmerName = "Pat";
    s.copyrightDate = "1988";
    s.copyrightHolder = "Quill";
    h.w().EmitHeader("SALES.FMT", "Screen Format file");
    const std::string stars(80, '*');
    EXPECT_EQ(h.lines(), (Lines{stars,
                                "*", "* System             : SALES   ", "*",
                                "*", "* System Description : Sales", "*",
                                "*", "* Module             : SALES.FMT", "*",
                                "*", "* Module Description : Screen Format file", "*",
                                "*", "* Written by         : Pat", "*",
                                "*", "* Copyright (c) 1988 by Quill", "*",
                                stars}));
    EXPECT_EQ(h.w().lineCount(), 20);
}

TEST(ProgramWriter, EmptyProcedureCountsTwentyFourLines) {
    WriterHarness h;
    h.w().BeginProcedure("FMT", "Screen Format file");
    h.w().EndProcedure();
    h.w().BeginProcedure("DIS", "Display only Format file");
    h.w().EndProcedure();
    EXPECT_EQ(h.screen, "Creating SALES.FMT   24 lines.\nCreating SALES.DIS   24 lines.\n");
    const Lines lines = h.lines();
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines[0], "PROCEDURE FMT");
    EXPECT_EQ(lines[21], "RETURN");
    EXPECT_EQ((Lines{lines[22], lines[23], lines[24]}), (Lines{"", "", ""}));
    EXPECT_EQ(lines[25], "PROCEDURE DIS");
    EXPECT_EQ(h.w().totalLines(), 48);
}

TEST(ProgramWriter, ListingCountsStandInOneColumnWhateverTheCode) {
    // The PROCEDURE line keeps the code as given; the listing row trims it, and a code
    // longer than three letters (the menu's, blank-padded to 8) takes its room from the count.
    struct Case {
        const char* code;
        int lines;
        const char* procedureLine;
        const char* listing;
    };
    const Case cases[] = {
        {"FMT", 7, "PROCEDURE FMT", "Creating SALES.FMT    7 lines.\n"},
        {"MM ", 225, "PROCEDURE MM ", "Creating SALES.MM   225 lines.\n"},
        {"QFMM    ", 25, "PROCEDURE QFMM    ", "Creating SALES.QFMM  25 lines.\n"},
        {"MYMENU  ", 25, "PROCEDURE MYMENU  ", "Creating SALES.MYMENU 25 lines.\n"},
        {"MAINMENU", 1234, "PROCEDURE MAINMENU", "Creating SALES.MAINMENU 1234 lines.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        WriterHarness h;
        h.w().BeginModule(c.code);
        for (int i = 0; i < c.lines; ++i) h.w().EmitLine("*");
        h.w().ReportLineCount();
        EXPECT_EQ(h.lines().front(), c.procedureLine);
        EXPECT_EQ(h.screen, c.listing);
    }
    // The column is back at four for the next module.
    WriterHarness h;
    h.w().BeginModule("QFMM    ");
    h.w().ReportLineCount();
    h.w().BeginModule("VAL");
    h.w().ReportLineCount();
    EXPECT_EQ(h.screen, "Creating SALES.QFMM   0 lines.\nCreating SALES.VAL    0 lines.\n");
}

TEST(ProgramWriter, MainProgramCountsItsOwnLines) {
    WriterHarness h;
    h.w().EmitLine("* not counted");
    h.w().ResetLineCount();
    h.w().EmitLine("SET TALK OFF");
    h.w().ReportLineCount();
    EXPECT_EQ(h.screen, "   1 lines.\n");
    EXPECT_EQ(h.w().totalLines(), 1);
}

TEST(ProgramWriter, CreatesTheProgramFileWithCrLf) {
    testing::ScratchDir dir;
    {
        Compilation c;
        c.bareName = "SALES";
        ProgramWriter w(c);
        w.Create("SALES.PRC");
        w.EmitLine("PROCEDURE FMT");
        w.EmitLine("RETURN");
        w.Close();
    }
    EXPECT_EQ(testing::ScratchDir::Read("SALES.PRC"), "PROCEDURE FMT\r\nRETURN\r\n");
}

struct ItemCase {
    const char* what;
    const char* origin;
    const char* type;
    int row, column;
    const char* low;
    const char* high;
    const char* picture;
    FieldItem expected;
    int length = 3, decimals = 0;
};

TEST(BuildFieldItem, Cases) {
    // A picture of the full 76 positions makes a clause of 86 characters: kept whole, so
    // that its closing quote stays.
    const std::string longest(76, '9');
    const ItemCase cases[] = {
        {"row 1 column 1", "F", "C", 1, 1, "", "", "", {"@0,0", "GET", "CITY", "", ""}},
        {"numeric range", "F", "N", 6, 11, "1", "100", "999", {"@5,10", "GET", "CITY", "PICTURE \"999\"", " RANGE 1,100"}},
        // RANGE needs both bounds; the one left blank is the widest the field shows.
        {"numeric low only", "F", "N", 2, 3, "1  ", "   ", "", {"@1,2", "GET", "CITY", "", " RANGE 1,999"}},
        {"numeric high only", "F", "N", 2, 3, "", " 100", "", {"@1,2", "GET", "CITY", "", " RANGE -99,100"}},
        {"high only, decimals", "F", "N", 2, 3, "", "50000", "", {"@1,2", "GET", "CITY", "", " RANGE -99999.99,50000"},
         9, 2},
        {"low only, decimals", "F", "N", 2, 3, "0", "", "", {"@1,2", "GET", "CITY", "", " RANGE 0,9999.99"}, 7, 2},
        {"no room for a sign", "F", "N", 2, 3, "", "5", "", {"@1,2", "GET", "CITY", "", " RANGE 0,5"}, 1, 0},
        {"decimals only", "F", "N", 2, 3, "", "0.5", "", {"@1,2", "GET", "CITY", "", " RANGE 0,0.5"}, 3, 2},
        {"key field", "3", "N", 2, 3, "1", "9", "", {"@1,2", "GET", "CITY", "", " RANGE 1,9"}},
        {"date range", "F", "D", 2, 3, "01/01/80", "12/31/99", "",
         {"@1,2", "GET", "CITY", "", " RANGE CTOD(\"01/01/80\"), CTOD(\"12/31/99\")"}},
        // The open bound is the edge of the two-digit-year window, 1950-2049, written with
        // its century so that no SET EPOCH reads it on the wrong side of the other bound.
        {"date low only", "F", "D", 2, 3, "01/01/80", "", "",
         {"@1,2", "GET", "CITY", "", " RANGE CTOD(\"01/01/80\"), CTOD(\"12/31/2049\")"}},
        {"date high only", "F", "D", 2, 3, "", "06/30/88", "",
         {"@1,2", "GET", "CITY", "", " RANGE CTOD(\"01/01/1950\"), CTOD(\"06/30/88\")"}},
        // The mask a date bound passed over keeps is no bound.
        {"date masks only", "F", "D", 2, 3, "  /  /  ", "  /  /  ", "", {"@1,2", "GET", "CITY", "", ""}},
        {"date low and a mask", "F", "D", 2, 3, "01/15/26", "  /  /  ", "",
         {"@1,2", "GET", "CITY", "", " RANGE CTOD(\"01/15/26\"), CTOD(\"12/31/2049\")"}},
        {"date mask and a high", "F", "D", 2, 3, "  /  /  ", "12/31/26", "",
         {"@1,2", "GET", "CITY", "", " RANGE CTOD(\"01/01/1950\"), CTOD(\"12/31/26\")"}},
        {"numeric sign only", "F", "N", 2, 3, "-", " . ", "", {"@1,2", "GET", "CITY", "", ""}},
        {"character ignores range", "F", "C", 2, 3, "1", "100", "@!   ", {"@1,2", "GET", "CITY", "PICTURE \"@!\"", ""}},
        {"display field", "D", "N", 24, 80, "1", "100", "", {"@23,79", "SAY", "CITY", "", ""}},
        {"calculated field", "C", "D", 2, 3, "01/01/80", "12/31/99", "", {"@1,2", "SAY", "CITY", "", ""}},
        {"longest picture", "F", "N", 2, 3, "", "", longest.c_str(), {"@1,2", "GET", "CITY", "PICTURE \"" + longest + "\"", ""}},
    };
    for (const ItemCase& test : cases) {
        SCOPED_TRACE(test.what);
        FieldDef field;
        field.fieldName = "CITY   ";
        field.origin = test.origin;
        field.fieldType = test.type;
        field.row = static_cast<std::uint8_t>(test.row);
        field.column = static_cast<std::uint8_t>(test.column);
        field.lowValue = test.low;
        field.highValue = test.high;
        field.picture = test.picture;
        field.length = static_cast<std::uint8_t>(test.length);
        field.decimals = static_cast<std::int16_t>(test.decimals);
        const FieldItem item = BuildFieldItem(field);
        EXPECT_EQ(item.position, test.expected.position);
        EXPECT_EQ(item.word, test.expected.word);
        EXPECT_EQ(item.name, test.expected.name);
        EXPECT_EQ(item.picture, test.expected.picture);
        EXPECT_EQ(item.range, test.expected.range);
    }
}

TEST(DbaseText, QuotesAndEndOfFileBytesInStrings) {
    EXPECT_EQ(InDoubleQuotes("Say \"Hi\""), "Say \"+'\"'+\"Hi\"+'\"'+\"");
    EXPECT_EQ(InDoubleQuotes("plain"), "plain");
    // dBASE reads 1Ah as the end of the program file.
    EXPECT_EQ(InDoubleQuotes("A\x1A" "B"), "A\"+CHR(26)+\"B");
    // Whole pieces only: a cut never leaves half of the sequence of a quote.
    EXPECT_EQ(InDoubleQuotesWithin("AB\"C", 8), "AB");
    EXPECT_EQ(InDoubleQuotesWithin("AB\"C", 9), "AB\"+'\"'+\"");
    EXPECT_EQ(InDoubleQuotesWithin("ABC", 80), "ABC");

    const struct {
        const char* text;
        const char* constant;
    } cases[] = {
        {"999.99", "\"999.99\""},
        {"@R \"X\"999", "'@R \"X\"999'"},
        {"@R \"X'\"9", "[@R \"X'\"9]"},
        {"\"'[]", "\"\"+'\"'+\"'[]\""},
        {"A\x1A", "\"A\"+CHR(26)+\"\""},
        {"", "\"\""},
    };
    for (const auto& test : cases) EXPECT_EQ(StringConstant(test.text), test.constant) << test.text;
}

TEST(ProgramWriter, AFailedProgramFileNamesTheWriteAndTheFile) {
    testing::ScratchDir scratch;
    Compilation c;
    c.bareName = "SALES";
    ProgramWriter w(c);
    try {
        w.Create("NOSUCH\\SALES.PRC");
        w.EmitLine("PROCEDURE FMT");
        w.Close();
        FAIL() << "writing into a missing directory succeeded";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.report(), "Runtime error 3 at write NOSUCH\\SALES.PRC.");
    }
}

}  // namespace
}  // namespace qf
