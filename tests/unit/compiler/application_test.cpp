// The application around the field procedures: the main program with its menu, the
// record maintenance procedures (ST2, ADD, UPD, HLP) and the output procedures (RPT,
// LAB, MM), whole for the customer screen of system SALES and rule by rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "common/text_util.h"
#include "compiler/generation.h"
#include "compiler/generators.h"
#include "generated_text.h"
#include "sales_fixture.h"
#include "tests/support/scratch_dir.h"

namespace qf {
namespace {

using testing::ExpectLinesOf;
using testing::Generated;
using testing::Generator;
using testing::Lines;

Compilation Sales(const char* ver = "DB3+    ") {
    Compilation c = testing::SalesCompilation();
    c.ver = ver;
    return c;
}

// The main program of the compilation, as its lines, with what it reported.
struct MainProgram {
    Lines lines;
    std::string screen;
};
MainProgram GenerateMain(const Compilation& compilation) {
    testing::ScratchDir dir;
    Generated run(compilation);
    run(GenerateMainProgram);
    EXPECT_FALSE(run.h.w().isOpen());
    return {testing::Utf8Lines(testing::ScratchDir::Read(compilation.definitionName + ".PRG")), run.h.screen};
}

// The lines of the main program after its 20-line header.
Lines MainBody(const Compilation& compilation) {
    const Lines lines = GenerateMain(compilation).lines;
    return Lines(lines.begin() + 20, lines.end());
}

// The `count` lines after the first that reads `line` (fewer at the end).
Lines LinesAfter(const Lines& lines, const std::string& line, std::size_t count) {
    const auto at = std::find(lines.begin(), lines.end(), line);
    EXPECT_NE(at, lines.end()) << line;
    return at == lines.end() ? Lines{} : Lines(at + 1, std::min(at + 1 + static_cast<long>(count), lines.end()));
}

bool Contains(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct WholeModule {
    const char* file;  // expected text: SALES. + file
    Generator generate;
};

const WholeModule kWholeModules[] = {
    {"ST2", GenerateST2}, {"ADD", [](ProgramWriter& w, const Compilation& c) { EXPECT_TRUE(GenerateADD(w, c)); }},
    {"UPD", GenerateUPD}, {"RPT", GenerateRPT}, {"LAB", GenerateLAB}, {"MM", GenerateMM}, {"HLP", GenerateHLP},
};

// DB3+ in expected/, CLIPPER in expected/clipper/.
TEST(SalesApplication, WholeModulesAsExpected) {
    for (const char* ver : {"DB3+    ", "CLIPPER "}) {
        const std::string folder = std::string(ver) == "DB3+    " ? "" : "clipper/";
        for (const WholeModule& module : kWholeModules) {
            SCOPED_TRACE(folder + module.file);
            Generated run(Sales(ver));
            run(module.generate);
            ExpectLinesOf(folder + "SALES." + module.file, run.lines());
        }
        SCOPED_TRACE(folder + "SALES.PRG");
        ExpectLinesOf(folder + "SALES.PRG", GenerateMain(Sales(ver)).lines);
    }
}

TEST(SalesApplication, ReportedCounts) {
    const struct {
        Generator generate;
        const char* report;
    } cases[] = {
        {GenerateST2, "Creating SALES.ST2   29 lines.\n"},
        {GenerateHLP, "Creating SALES.HLP   51 lines.\n"},
        {GenerateMM, "Creating SALES.MM   223 lines.\n"},
    };
    for (const auto& test : cases) {
        Generated run(Sales());
        run(test.generate);
        EXPECT_EQ(run.h.screen, test.report);
    }
    // The main program counts its header and body, and no PROCEDURE line.
    const MainProgram main = GenerateMain(Sales());
    EXPECT_EQ(main.screen, "Creating SALES.PRG " + PadLeft(std::to_string(main.lines.size()), 4) + " lines.\n");
    EXPECT_EQ(main.lines.front(), std::string(80, '*'));
    EXPECT_EQ(main.lines.back(), "RETURN");
}

// DB3 and CLIPPER differ only by the screen procedures DB3 writes.
TEST(SalesApplication, Db3DiffersFromClipperOnlyByItsScreenProcedures) {
    const auto generateAll = [](ProgramWriter& w, const Compilation& c) {
        GenerateST2(w, c);
        EXPECT_TRUE(GenerateADD(w, c));
        for (auto generate : {GenerateUPD, GenerateRPT, GenerateLAB, GenerateMM, GenerateHLP}) generate(w, c);
    };
    Generated clipper(Sales("CLIPPER "));
    clipper(generateAll);
    Generated db3(Sales("DB3     "));
    db3(generateAll);
    EXPECT_EQ(db3.h.file, clipper.h.file);
    EXPECT_EQ(GenerateMain(Sales("DB3     ")).lines, GenerateMain(Sales("CLIPPER ")).lines);
}

// The whole procedure file: DB3's is CLIPPER's with the three screen procedures after it.
TEST(SalesApplication, Db3ProcedureFileIsClippersWithTheScreenProcedures) {
    const auto compile = [](const char* ver) {
        testing::ScratchDir dir;
        const ScreenImage screen = testing::SalesScreen();
        testing::ScratchDir::Write("SALES.SCR", std::string(screen.bytes.begin(), screen.bytes.end()));
        Compilation c = Sales(ver);
        c.report = [](const std::string&) {};
        EXPECT_EQ(GenerateSystem(c, std::tm{}).end, GenerationEnd::Completed);
        return std::make_pair(testing::ScratchDir::Read("SALES.PRC"), testing::ScratchDir::Read("SALES.PRG"));
    };
    const auto [clipperPrc, clipperPrg] = compile("CLIPPER ");
    const auto [db3Prc, db3Prg] = compile("DB3     ");
    EXPECT_EQ(db3Prg, clipperPrg);
    ASSERT_GT(db3Prc.size(), clipperPrc.size());
    EXPECT_EQ(db3Prc.substr(0, clipperPrc.size()), clipperPrc);
    const std::string screens = db3Prc.substr(clipperPrc.size());
    EXPECT_EQ(screens.rfind("PROCEDURE DB3\r\n", 0), 0u);
    EXPECT_NE(screens.find("\r\nPROCEDURE QFO\r\n"), std::string::npos);
    EXPECT_NE(screens.find("\r\nPROCEDURE QFMM    \r\n"), std::string::npos);
}

// How each dialect shows the screens: DB3+ calls a binary module, the others clear the
// screen and run the screen procedure.
TEST(SalesApplication, ScreenLinesByDialect) {
    const struct {
        const char* ver;
        Lines dataEntry, output, menu;
    } cases[] = {
        {"DB3+    ", {"CALL SALES"}, {"CALL ROZAV"}, {"CALL QFMM    "}},
        {"DB3     ", {"CLEAR", "DO DB3"}, {"CLEAR", "DO QFO"}, {"CLEAR", "DO QFMM    "}},
        {"CLIPPER ", {"CLEAR", "DO DB3"}, {"CLEAR", "DO QFO"}, {"CLEAR", "DO QFMM    "}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.ver);
        const Compilation c = Sales(test.ver);
        EXPECT_EQ(DataEntryScreen(c), test.dataEntry);
        EXPECT_EQ(OutputScreen(c), test.output);
        EXPECT_EQ(MenuScreen(c), test.menu);
    }
}

TEST(SalesApplication, RptAndLabDifferOnlyInTheirWordsAndForm) {
    Generated report(Sales());
    report(GenerateRPT);
    Generated label(Sales());
    label(GenerateLAB);
    const Lines r = report.lines(), l = label.lines();
    ASSERT_EQ(r.size(), l.size());
    std::vector<std::pair<std::string, std::string>> differences;
    for (std::size_t i = 0; i < r.size(); ++i)
        if (r[i] != l[i]) differences.emplace_back(r[i], l[i]);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"PROCEDURE RPT", "PROCEDURE LAB"},
        {"* Module             : SALESRPT", "* Module             : SALESLAB"},
        {"* Module Description : Report Module", "* Module Description : Label Module"},
        {"STORE TRIM(MH_Frm)+\".FRM\" TO MH_work", "STORE TRIM(MH_Frm)+\".LBL\" TO MH_work"},
        {"   @24,0 SAY \"REPORT FORM \"+TRIM(MH_Frm)+\" not found\"",
         "   @24,0 SAY \"LABEL FORM \"+TRIM(MH_Frm)+\" not found\""},
        {"       REPORT FORM &MH_Frm FOR &MH_Cri", "       LABEL FORM &MH_Frm FOR &MH_Cri"},
        {"        REPORT FORM &MH_Frm TO PRINT FOR &MH_Cri", "        LABEL FORM &MH_Frm TO PRINT FOR &MH_Cri"},
        {"      REPORT FORM &MH_Frm FOR &MH_Cri", "      LABEL FORM &MH_Frm FOR &MH_Cri"},
    };
    EXPECT_EQ(differences, expected);
    EXPECT_EQ(report.h.screen, "Creating SALES.RPT  191 lines.\n");
}

// The lines of an output procedure that keep the application running on what the user
// may type: a blank criterion, NOSORT (the form entry then starts at the system's own
// form), a form that is not there, output to the console (on a cleared screen, and
// waiting for a key), a selection with no record.
TEST(OutputProcedures, LinesThatKeepTheApplicationRunning) {
    const auto after = LinesAfter;
    const Lines blankCriterion{"IF LEN(TRIM(MH_Cri)) = 0", "   STORE \".T.\" TO MH_Cri", "ENDIF"};
    Generated report(Sales());
    report(GenerateRPT);
    const Lines r = report.lines();
    EXPECT_EQ(after(r, "@19,2  GET MH_Cri", 4), (Lines{"READ", blankCriterion[0], blankCriterion[1], blankCriterion[2]}));
    EXPECT_EQ(after(r, "IF MH_Frm = \"NOSORT  \"", 3),
              (Lines{"   STORE .F. TO MH_NdxL", "   STORE \"SALES   \" TO MH_Frm", "   ELSE"}));
    EXPECT_EQ(after(r, "   @24,0 SAY \"REPORT FORM \"+TRIM(MH_Frm)+\" not found\"", 4),
              (Lines{"   STORE \" \" TO MH_Ans", "   @24,40 GET MH_Ans", "   READ", "   RETURN"}));
    EXPECT_EQ(after(r, "   CASE MH_Con", 3),
              (Lines{"       CLEAR", "       REPORT FORM &MH_Frm FOR &MH_Cri", "       WAIT"}));
    EXPECT_EQ(after(r, "   CASE MH_Disk", 2), (Lines{"      SET CONSOLE OFF", "      SET ALTERNATE TO &MH_Dfname"}));

    Generated merge(Sales());
    merge(GenerateMM);
    const Lines m = merge.lines();
    EXPECT_EQ(after(m, "@19,2 GET MH_Cri", 4), (Lines{"READ", blankCriterion[0], blankCriterion[1], blankCriterion[2]}));
    EXPECT_EQ(after(m, "   @24,0 SAY \"No records meet criteria.\"", 8),
              (Lines{"   STORE \" \" TO MH_Ans", "   @24,40 GET MH_Ans", "   READ", "   IF MH_NdxL", "      USE",
                     "   ENDIF", "   SELE A", "   RETURN"}));
}

// ADD's test that something was typed, by the first field's type and initial value.
TEST(AddProcedure, FirstFieldTest) {
    const struct {
        const char* type;
        const char* initial;
        const char* line;
    } cases[] = {
        {"C", "", "   IF MA_CODE    <> \" \""},
        {"D", "", "   IF DTOC(MA_CODE   ) <> \"  /  /  \""},
        {"N", "", "   IF MA_CODE    <> 0"},
        {"L", "", "   IF MA_CODE   "},
        {"C", " \"NEW\" ", "   IF MA_CODE    <> \"NEW\""},
        {"D", "DATE()", "   IF MA_CODE    <> DATE()"},
        {"N", "100", "   IF MA_CODE    <> 100"},
        {"L", ".T.", "   IF (MA_CODE    .AND. .NOT. (.T.)) .OR. (.NOT. MA_CODE    .AND. (.T.))"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.type) + test.initial);
        Compilation c = Sales();
        c.fields.slot(1).fieldName = "CODE   ";  // stored with its blanks
        c.fields.slot(1).fieldType = test.type;
        c.fields.slot(1).initialValue = PadRight(test.initial, 76);
        Generated run(c);
        run([](ProgramWriter& w, const Compilation& comp) { EXPECT_TRUE(GenerateADD(w, comp)); });
        const Lines body = run.body();
        const auto read = std::find(body.begin(), body.end(), "   READ");
        ASSERT_LT(read + 2, body.end());
        EXPECT_EQ(read[1], test.line);
        EXPECT_EQ(read[2], "      DO CAL");
    }
}

// A memo is written into its record: Add types a new record past the last one and offers
// the memos, in table order, once the record is appended; without a memo nothing of it.
TEST(AddProcedure, MemosAreOfferedOnceTheRecordIsAppended) {
    const auto addOf = [](int memos) {
        Compilation c = Sales();
        int seen = 0;
        for (int n = 1; n <= c.fields.fieldCount; ++n)
            if (c.fields.slot(n).fieldType == "M" && ++seen > memos) c.fields.slot(n).fieldType = "C";
        if (memos == 2) c.fields.slot(2).fieldType = "M";  // NAME at 4,16, before NOTES
        Generated run(c);
        run([](ProgramWriter& w, const Compilation& comp) { EXPECT_TRUE(GenerateADD(w, comp)); });
        return run.body();
    };
    const Lines none = addOf(0);
    for (const char* line : {"STORE RECNO() TO MH_Rec", "   GOTO BOTTOM", "      @21,16 GET NOTES"})
        EXPECT_FALSE(Contains(none, line)) << line;
    for (int memos : {1, 2}) {
        SCOPED_TRACE(memos);
        const Lines add = addOf(memos);
        const auto after = [&add](const std::string& line, std::size_t count) { return LinesAfter(add, line, count); };
        EXPECT_EQ(after("   DO INT", 5), (Lines{"   GOTO BOTTOM", "   IF .NOT. EOF()", "      SKIP", "   ENDIF", "   DO FMT"}));
        Lines offered{"      STORE RECNO() TO MH_Rec", "      @24,0 SAY SPACE(78)",
                      "      @24,0 SAY \"Ctrl PgDn to write the notes, Enter to go on\""};
        if (memos == 2) offered.push_back("      @4,16 GET NAME");
        offered.insert(offered.end(), {"      @21,16 GET NOTES", "      READ", "      @24,0 SAY SPACE(78)",
                                       "      @24,0 SAY \"Press any key to continue\""});
        EXPECT_EQ(after("      DO REP", offered.size()), offered);
        EXPECT_EQ(after("ENDDO", 4), (Lines{"IF MH_Rec <= RECCOUNT()", "   GOTO MH_Rec", "ENDIF", "RELEASE MH_Wait"}));
    }
}

// A memo field first: the application could not tell an empty screen, so the
// compilation stops inside ADD with its messages, and the procedure file keeps what was
// written up to the line that says why.
TEST(AddProcedure, MemoFirstFieldStopsTheCompilation) {
    testing::ScratchDir dir;
    Compilation c = Sales("CLIPPER ");
    std::swap(c.fields.slot(1), c.fields.slot(c.fields.fieldCount));  // NOTES first
    std::string listing;
    c.report = [&listing](const std::string& text) { listing += text; };
    const GenerationResult result = GenerateSystem(c, std::tm{});
    EXPECT_EQ(result.end, GenerationEnd::Stopped);
    EXPECT_NE(listing.find("Creating SALES.ADD First field cannot be memo field!\nPlease fix and recompile.\n"),
              std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("SALES.UPD"), std::string::npos);
    const std::string prc = testing::ScratchDir::Read("SALES.PRC");
    const std::string end = "   READ\r\n   First field cannot be memo field.\r\n";
    ASSERT_GE(prc.size(), end.size());
    EXPECT_EQ(prc.substr(prc.size() - end.size()), end);
    EXPECT_NE(prc.find("PROCEDURE REL\r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists("SALES.PRG"));
}

// A definition of the given fields, each "NAME:TYPE" (length 5, decimals 2 for N).
Compilation MergeFields(const std::vector<std::pair<const char*, const char*>>& fields) {
    Compilation c = Sales();
    FieldTable table;
    for (const auto& [name, type] : fields) {
        FieldDef& f = table.slot(++table.fieldCount);
        f.fieldName = PadRight(name, 7);
        f.origin = "F";
        f.fieldType = type;
        f.length = 5;
        f.decimals = std::string(type) == "N" ? 2 : 0;
    }
    c.fields = table;
    return c;
}

// The lines MM writes for each record: every value in double quotes, separated by
// commas, and the line end after the last.
Lines MergeRecordLines(const Compilation& c) {
    Generated run(c);
    run(GenerateMM);
    const Lines lines = run.lines();
    const auto from = std::find(lines.begin(), lines.end(), "      CASE (MH_WP = \"WORDSTAR\") .OR. (MH_WP = \"MSWORD  \")");
    const auto to = std::find(from, lines.end(), "   ENDCASE");
    EXPECT_NE(to, lines.end());
    return to == lines.end() ? Lines{} : Lines(from + 1, to);
}

TEST(MailMerge, FieldLines) {
    const std::string end = "         ?";
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> fields;
        Lines lines;
    } cases[] = {
        {"a single field: only last-field lines", {{"NAME", "C"}}, {"         ?? CHR(34)+TRIM(NAME)+CHR(34)", end}},
        {"every type, the last logical without its comma",
         {{"NAME", "C"}, {"AMOUNT", "N"}, {"BORN", "D"}, {"ACTIVE", "L"}},
         {"         ?? CHR(34)+TRIM(NAME)+CHR(34)+\",\"", "         ?? CHR(34)+STR(AMOUNT,5,2)+CHR(34)+\",\"",
          "         ?? CHR(34)+DTOC(BORN)+CHR(34)+\",\"", "         IF ACTIVE",
          "            ?? CHR(34)+\"TRUE\"+CHR(34)", "         ELSE", "            ?? CHR(34)+\"FALSE\"+CHR(34)",
          "         ENDIF", end}},
        {"a logical that is not last keeps its comma", {{"ACTIVE", "L"}, {"NAME", "C"}},
         {"         IF ACTIVE", "            ?? CHR(34)+\"TRUE\"+CHR(34)+\",\"", "         ELSE",
          "            ?? CHR(34)+\"FALSE\"+CHR(34)+\",\"", "         ENDIF",
          "         ?? CHR(34)+TRIM(NAME)+CHR(34)", end}},
        {"memo fields last: no line for them, and the record ends without a comma",
         {{"NAME", "C"}, {"NOTES", "M"}, {"MORE", "M"}}, {"         ?? CHR(34)+TRIM(NAME)+CHR(34)", end}},
        {"a memo between: passed over", {{"NAME", "C"}, {"NOTES", "M"}, {"AMOUNT", "N"}},
         {"         ?? CHR(34)+TRIM(NAME)+CHR(34)+\",\"", "         ?? CHR(34)+STR(AMOUNT,5,2)+CHR(34)", end}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(MergeRecordLines(MergeFields(test.fields)), test.lines);
    }
}

// The header lines of each word processor: the names of the fields each record holds
// (no memo), each file starting on its first line and every line ended.
TEST(MailMerge, HeaderNamesTheFieldsWritten) {
    Generated run(MergeFields({{"NAME", "C"}, {"NOTES", "M"}, {"AMOUNT", "N"}}));
    run(GenerateMM);
    const Lines lines = run.lines();
    const auto at = std::find(lines.begin(), lines.end(), "   CASE MH_WP = \"WORDSTAR\"");
    ASSERT_NE(at, lines.end());
    const Lines wordStar(at + 1, at + 5);
    EXPECT_EQ(wordStar, (Lines{"      ??\".OP\"", "      ?\".DF \"+TRIM(MH_DFNAME)+\".DAT\"", "      ?\".RV NAME,AMOUNT\"",
                               "      ?"}));
    const auto word = std::find(lines.begin(), lines.end(), "   CASE MH_WP = \"MSWORD  \"");
    ASSERT_NE(word, lines.end());
    EXPECT_EQ(Lines(word + 1, word + 4), (Lines{"        ??\"NAME,AMOUNT\"", "        ?", "ENDCASE"}));
}

// The menu line of every option, in order, from the main program.
// An option's STORE line: STORE "text" TO MH_Menu<k>; the text, or nothing.
// Without its indentation (Trim would cut a line at 80).
std::string Unindented(const std::string& line) { return line.substr(std::min(line.find_first_not_of(' '), line.size())); }

std::optional<std::string> OptionText(const std::string& line) {
    const std::string text = Unindented(line);
    const std::size_t to = text.rfind("\" TO MH_Menu");
    if (text.rfind("STORE \"", 0) != 0 || to == std::string::npos || to < 6) return std::nullopt;
    return text.substr(7, to - 7);
}

Lines MenuOptions(const Lines& body) {
    Lines options;
    for (const std::string& line : body) {
        if (const auto option = OptionText(line)) options.push_back(*option);
        if (line == "DO WHILE .T.") break;
    }
    return options;
}

TEST(MainProgram, EveryOptionWithAnIndex) {
    const Lines body = MainBody(Sales());
    const Lines options = MenuOptions(body);
    ASSERT_EQ(options.size(), 10u);
    std::string letters;
    for (const std::string& option : options) letters += option[0];
    EXPECT_EQ(letters, "AURLMIPSQD");
    EXPECT_TRUE(Contains(body, "      IF At(UPPER(CHR(MH_Sel)),\"AURLMIPSQD\") # 0"));
    EXPECT_TRUE(Contains(body, "         STORE  At(UPPER(CHR(MH_Sel)),\"AURLMIPSQD\") TO MH_MLine"));
    EXPECT_TRUE(Contains(body, "STORE 10 TO MH_Options"));
    EXPECT_TRUE(Contains(body, "IF .NOT. FILE(\"SALES.NDX\")"));
    EXPECT_TRUE(Contains(body, "USE CUST     INDEX CUSTIDX "));
    // The rebuild option rebuilds the open index, which exists after the first start.
    const auto rebuild = std::find(body.begin(), body.end(), "      CASE UPPER(MH_Function)=\"I\"");
    ASSERT_NE(rebuild, body.end());
    EXPECT_EQ(*(rebuild + 1), "           REINDEX");
}

TEST(MainProgram, WithoutKeyFieldsNoIndex) {
    Compilation c = Sales();
    for (int n = 1; n <= c.fields.fieldCount; ++n)
        if (std::isdigit(static_cast<unsigned char>(c.fields.slot(n).origin.str()[0]))) c.fields.slot(n).origin = "F";
    c.fields.hasKeyFields = false;
    const Lines body = MainBody(c);
    std::string letters;
    for (const std::string& option : MenuOptions(body)) letters += option[0];
    EXPECT_EQ(letters, "AURLMPSQD");
    EXPECT_FALSE(Contains(body, "IF .NOT. FILE(\"SALES.NDX\")"));
    EXPECT_FALSE(Contains(body, "      CASE UPPER(MH_Function)=\"I\""));
    EXPECT_EQ(std::count(body.begin(), body.end(), "USE CUST    "), 1);
    EXPECT_TRUE(Contains(body, "         USE CUST    "));  // after the sort/select program
}

TEST(MainProgram, HelpBranchWithoutAnOption) {
    const Lines with = MainBody(Sales());
    EXPECT_TRUE(Contains(with, "      CASE UPPER(MH_Function)=\"H\""));
    EXPECT_TRUE(Contains(with, "           DO HLP WITH 1"));
    for (const std::string& option : MenuOptions(with)) EXPECT_NE(option[0], 'H');
    Compilation c = Sales();
    c.system.flag(6) = "N";
    EXPECT_FALSE(Contains(MainBody(c), "      CASE UPPER(MH_Function)=\"H\""));
}

TEST(MainProgram, MenuAndTitleColumns) {
    const struct {
        const char* fileNoun;
        const char* recordNoun;
        const char* title;
        const char* firstRow;
    } cases[] = {
        // The longest option, "M - Generate a Mail Merge file from your " + 15, is 56: column 12.
        {"fifteen letters", "customer", "   @ 2,30 SAY \"fifteen letters main menu\"",
         "   @ 5,12 SAY \"A - Add new customers\""},
        // Empty nouns: the sort/select option (45) is the longest.
        {"", "", "   @ 2,37 SAY \" main menu\"", "   @ 5,17 SAY \"A - Add new s\""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.fileNoun);
        Compilation c = Sales();
        c.system.files[0].fileNoun = PadRight(test.fileNoun, 25);
        c.system.files[0].recordNoun = PadRight(test.recordNoun, 20);
        const Lines body = MainBody(c);
        EXPECT_TRUE(Contains(body, test.title));
        EXPECT_TRUE(Contains(body, test.firstRow));
    }
}

TEST(MainProgram, ReturnToTheMenuByDialect) {
    const auto branch = [](const Lines& body) {
        const auto add = std::find(body.begin(), body.end(), "      CASE UPPER(MH_Function)=\"A\"");
        EXPECT_NE(add, body.end());
        return Lines(add + 1, std::min(add + 5, body.end()));
    };
    EXPECT_EQ(branch(MainBody(Sales("DB3+    "))),
              (Lines{"           DO ADD", "          CALL QFMM    ", "           LOOP",
                     "      CASE UPPER(MH_Function)=\"U\""}));
    EXPECT_EQ(branch(MainBody(Sales("CLIPPER "))),
              (Lines{"           DO ADD", "          CLEAR", "          DO QFMM    ", "           LOOP"}));
    const Lines db3Plus = MainBody(Sales("DB3+    "));
    const Lines loads(std::find(db3Plus.begin(), db3Plus.end(), "LOAD SALES"),
                      std::find(db3Plus.begin(), db3Plus.end(), "SELECT A"));
    EXPECT_EQ(loads, (Lines{"LOAD SALES", "LOAD QFMM    ", "LOAD ROZAV", "LOAD VAVERE", "LOAD RAZEZAVU"}));
    const Lines clipper = MainBody(Sales("CLIPPER "));
    EXPECT_FALSE(std::any_of(clipper.begin(), clipper.end(),
                             [](const std::string& line) { return line.find("LOAD ") != std::string::npos; }));
}

// The main program with the layout of its menu (option texts, their rows and column,
// the option count and letters) set apart, so that what else changes can be seen.
Lines WithoutMenuLayout(const Lines& body) {
    const auto isDigits = [](const std::string& text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(c); });
    };
    Lines out;
    for (std::string line : body) {
        const std::string text = Unindented(line);
        // The option texts, their rows, the option count and the longest option.
        if (OptionText(text)) continue;
        const std::size_t comma = text.find(',');
        if (text.rfind("@ ", 0) == 0 && comma != std::string::npos && text.find(" SAY \"") != std::string::npos &&
            isDigits(text.substr(2, comma - 2)))
            continue;
        if (text.rfind("STORE ", 0) == 0 &&
            (text.ends_with(" TO MH_Options") || text.ends_with(" TO MH_Col")) &&
            isDigits(text.substr(6, text.find(" TO ") - 6)))
            continue;
        // The menu column and the option letters.
        for (const char* word : {" SAY MH_Menu", " GET MH_Menu"}) {
            const std::size_t at = line.find(word);
            const std::size_t column = at == std::string::npos ? at : line.rfind(',', at);
            if (column != std::string::npos && isDigits(line.substr(column + 1, at - column - 1)))
                line.replace(column + 1, at - column - 1, "#");
        }
        const std::string letters = "At(UPPER(CHR(MH_Sel)),\"";
        if (const std::size_t at = line.find(letters); at != std::string::npos)
            line.replace(at, line.find("\")", at + letters.size()) + 2 - at, "At(#)");
        out.push_back(line);
    }
    return out;
}

// A module flag set to N takes its option and its branch out of the main program and
// changes nothing else but the menu's layout.
TEST(MainProgram, ModuleFlagsLeaveOutTheirOptions) {
    const struct {
        int flag;
        const char* letters;
        Lines branch;  // the lines that go, in order
    } cases[] = {
        {1, "URLMIPSQD", {"      CASE UPPER(MH_Function)=\"A\"", "           DO ADD", "          CALL QFMM    ",
                          "           LOOP"}},
        {15, "ARLMIPSQD", {"      CASE UPPER(MH_Function)=\"U\"", "           DO UPD", "          CALL QFMM    ",
                           "           LOOP"}},
        {12, "AULMIPSQD", {"      CASE UPPER(MH_Function)=\"R\"", "           DO RPT", "          CALL QFMM    ",
                           "           LOOP"}},
        {8, "AURMIPSQD", {"      CASE UPPER(MH_Function)=\"L\"", "           DO LAB", "          CALL QFMM    ",
                          "           LOOP"}},
        {9, "AURLIPSQD", {"      CASE UPPER(MH_Function)=\"M\"", "           DO MM", "          CALL QFMM    ",
                          "           LOOP"}},
        {6, "AURLMIPSQD", {"      CASE UPPER(MH_Function)=\"H\"", "           DO HLP WITH 1",
                           "          CALL QFMM    ", "           LOOP"}},
        {13, "AURLMIPQD", {"      CASE UPPER(MH_Function)=\"S\"", "         DO VAVERE", "         STORE 1 TO MH_I",
                           "         STORE \"1\" TO MH_Sub", "         CALL QFMM    ", "         CLEAR GETS",
                           "         SET PROCEDURE TO SALES.PRC", "         USE CUST     INDEX CUSTIDX ",
                           "         LOOP"}},
    };
    const Lines all = WithoutMenuLayout(MainBody(Sales()));
    for (const auto& test : cases) {
        SCOPED_TRACE(test.flag);
        Compilation c = Sales();
        c.system.flag(test.flag) = "N";
        const Lines body = MainBody(c);
        std::string letters;
        for (const std::string& option : MenuOptions(body)) letters += option[0];
        EXPECT_EQ(letters, test.letters);
        EXPECT_TRUE(Contains(body, "      IF At(UPPER(CHR(MH_Sel)),\"" + std::string(test.letters) + "\") # 0"));
        // Every other line stays, in its order: what goes is the branch.
        const Lines reduced = WithoutMenuLayout(body);
        Lines gone;
        std::size_t at = 0;
        for (const std::string& line : all) {
            if (at < reduced.size() && reduced[at] == line)
                ++at;
            else
                gone.push_back(line);
        }
        EXPECT_EQ(at, reduced.size());
        std::sort(gone.begin(), gone.end());
        Lines expected = test.branch;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(gone, expected);
    }
}

// The menu letters follow the options that are there: with options missing, a letter
// lands on its own line, never on a line the menu does not have.
TEST(MainProgram, LettersOfAReducedMenu) {
    Compilation c = Sales();
    for (int flag : {12, 8, 9, 13}) c.system.flag(flag) = "N";
    const Lines body = MainBody(c);
    EXPECT_TRUE(Contains(body, "         STORE  At(UPPER(CHR(MH_Sel)),\"AUIPQD\") TO MH_MLine"));
    EXPECT_TRUE(Contains(body, "STORE 6 TO MH_Options"));
}

TEST(HelpProcedure, KeysOfTheUpdateScreen) {
    Generated run(Sales());
    run(GenerateHLP);
    const Lines body = run.body(4, 22);  // after the PARAMETERS line too
    const Lines rows(body.begin() + 5, body.begin() + 17);
    EXPECT_EQ(rows, (Lines{
                        "@1,1 SAY \"From the update screen, you can:\"",
                        "@2,1 SAY \"\"",
                        "@3,1 SAY \" N - Go to the next customer\"",
                        "@4,1 SAY \" P - Go to the previous customer\"",
                        "@5,1 SAY \" T - Go to the first customer\"",
                        "@6,1 SAY \" B - Go to the last customer\"",
                        "@7,1 SAY \" F - Find a customer by using the index\"",
                        "@8,1 SAY \" S - Set a filter.  This will only display customers\"",
                        "@9,1 SAY \"     which meet some criteria you specified.\"",
                        "@10,1 SAY \" L - Print a customer\"",
                        "@11,1 SAY \" E - Change the data of a customer\"",
                        "@12,1 SAY \" Q - Returns to the main menu\"",
                    }));
    // The help waits for a key: a READ without a GET would return at once.
    EXPECT_EQ(body[body.size() - 2], "WAIT \"\"");
}

}  // namespace
}  // namespace qf
