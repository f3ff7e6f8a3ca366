// Whole procedures for the customer screen of system SALES, against expected text in
// tests/fixtures/expected, and the per-field rules of each generator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/platform/cp437.h"
#include "compiler/generators.h"
#include "sales_fixture.h"
#include "tests/support/scratch_dir.h"
#include "generated_text.h"

namespace qf {
namespace {

using testing::ExpectedLines;
using testing::Generated;
using testing::Generator;
using testing::Lines;


struct WholeProcedure {
    const char* file;  // expected text: SALES. + file
    const char* code;  // as reported on the screen, the count then standing in one column
    Generator generate;
};

const WholeProcedure kWholeProcedures[] = {
    {"IND", "IND", GenerateIND}, {"FMT", "FMT", GenerateFMT}, {"PUB", "PUB", GeneratePUB},
    {"CAL", "CAL", GenerateCAL}, {"INT", "INT", GenerateINT}, {"STO", "STO", GenerateSTO},
    {"REP", "REP", GenerateREP}, {"REL", "REL", GenerateREL}, {"DIS", "DIS", GenerateDIS},
    {"FND", "FND", GenerateFND}, {"VAL", "VAL", GenerateVAL},
    {"DB3", "DB3", [](ProgramWriter& w, const Compilation& c) { GenerateDB3(w, c, testing::SalesScreen()); }},
    {"QFO", "QFO", GenerateQFO}, {"Mnu", "QFMM", GenerateMenuScreen},
};

TEST(SalesProcedures, WholeProceduresAsExpected) {
    for (const WholeProcedure& procedure : kWholeProcedures) {
        SCOPED_TRACE(procedure.file);
        Generated run(testing::SalesCompilation());
        run(procedure.generate);
        const std::string name = std::string("SALES.") + procedure.file;
        testing::ExpectLinesOf(name, run.lines());
        const std::string code = procedure.code;
        EXPECT_EQ(run.h.screen, "Creating SALES." + code + " " +
                                    PadLeft(std::to_string(ExpectedLines(name).size() - 1), 7 - static_cast<int>(code.size())) +
                                    " lines.\n");
    }
}

TEST(SalesProcedures, DialectsChangeNoFieldProcedure) {
    const Generator all = [](ProgramWriter& w, const Compilation& c) {
        for (auto g : {GenerateFMT, GenerateDIS, GenerateIND, GeneratePUB, GenerateCAL, GenerateINT,
                                   GenerateSTO, GenerateREP, GenerateREL, GenerateFND, GenerateVAL})
            g(w, c);
    };
    Generated db3Plus(testing::SalesCompilation());
    db3Plus(all);
    for (const char* ver : {"DB3     ", "CLIPPER "}) {
        SCOPED_TRACE(ver);
        Compilation c = testing::SalesCompilation();
        c.ver = ver;
        Generated other(c);
        other(all);
        EXPECT_EQ(other.h.file, db3Plus.h.file);
    }
}

// A compilation of one field, for the per-field rules.
Compilation OneField(const char* type, int length, const char* initial = "", const char* rule = "") {
    Compilation c;
    c.bareName = "SALES";
    FieldDef& f = c.fields.slot(++c.fields.fieldCount);
    f.fieldName = "CODE   ";
    f.fileName = "CUSTOMER";
    f.origin = "F";
    f.fieldType = type;
    f.row = 3;
    f.column = 5;
    f.length = static_cast<std::uint8_t>(length);
    f.initialValue = initial;
    f.editRule = rule;
    return c;
}

TEST(FieldDataProcedures, InitialValues) {
    struct Case {
        const char* type;
        const char* initial;
        Lines expected;
    } cases[] = {
        {"C", "", {"STORE SPACE(20) TO MA_CODE   "}},
        {"N", "", {"STORE 0 TO MA_CODE   "}},
        {"L", "", {"STORE .N. TO MA_CODE   "}},
        {"D", "", {"STORE CTOD(\"  /  /  \") TO MA_CODE   "}},
        {"M", "", {}},
        {"M", " \"none\" ", {"STORE \"none\" TO MA_CODE   "}},
        {"N", "100", {"STORE 100 TO MA_CODE   "}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.type) + test.initial);
        Generated run(OneField(test.type, 20, test.initial));
        run(GenerateINT);
        EXPECT_EQ(run.body(), test.expected);
    }
}

TEST(FieldDataProcedures, EmptyCalculationModule) {
    Generated run(OneField("N", 5));
    run(GenerateCAL);
    EXPECT_EQ(run.lines().size(), 25u);
    EXPECT_EQ(run.h.screen, "Creating SALES.CAL   24 lines.\n");
}

// Other commands, and lists or finds with nothing to check: a list without items would
// loop for ever, a find without a name would open no file.
TEST(FieldDataProcedures, RulesWithNothingToCheckWriteNothing) {
    for (const char* rule : {"%SORT(A)", "%LIS(AB)", "  ", "%LIST", "%LIST()", "%LIST(ABC", "%FIND()", "%FIND(  )",
                             "%FIND(STATES", "%find"}) {
        SCOPED_TRACE(rule);
        Generated run(OneField("C", 1, "", rule));
        run(GenerateVAL);
        EXPECT_EQ(run.body(), Lines{});
    }
}

TEST(FieldDataProcedures, FindRuleNamesDatabaseAndIndex) {
    struct Case {
        const char* rule;
        const char* use;
    } cases[] = {
        {"%FIND(STATES)", "USE STATES INDEX STATES"},
        {"%FIND(CUST,CUSTNO)", "USE CUST INDEX CUSTNO"},
        {"%find(CUSTOMERS1,BYNUMBER99)", "USE CUSTOMER INDEX BYNUMBER"},
        {"%FIND(A(B),C)  ", "USE A(B) INDEX C"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.rule);
        Generated run(OneField("C", 2, "", test.rule));
        run(GenerateVAL);
        ASSERT_GE(run.body().size(), 2u);
        EXPECT_EQ(run.body()[1], test.use);
    }
}

TEST(FieldDataProcedures, ListRules) {
    const auto listCheck = [](std::vector<const char*> items, const char* message) {
        Lines lines{"DO WHILE .T.", "   DO CASE"};
        for (const char* item : items) {
            lines.push_back(std::string("   CASE MA_CODE = \"") + item + "\"");
            lines.push_back("      EXIT");
        }
        lines.insert(lines.end(), {"   OTHERWISE", "      @24,0 SAY SPACE(78)",
                                   "      @24,0 SAY \"Must be: " + std::string(message) + "\"",
                                   "      @2,4 GET MA_CODE  ", "      READ", "      IF READKEY() = 12",
                                   "         STORE .F. TO MH_Valid", "         RETURN", "      ENDIF", "   ENDCASE", "ENDDO"});
        return lines;
    };
    struct Case {
        const char* what;
        int length;
        const char* rule;
        Lines expected;
    } cases[] = {
        {"items of the field's length, the last shorter", 2, "%LIST(AABBC)",
         listCheck({"AA", "BB", "C"}, "AA BB C ")},
        {"command in lower case, blanks after the parenthesis", 1, "%list(MF)   ", listCheck({"M", "F"}, "M F ")},
        {"a field of length 0 takes the whole argument", 0, "%LIST(AB C)", listCheck({"AB C"}, "AB C ")},
        {"a quote in an item closes and reopens the string", 1, "%LIST(A\")",
         listCheck({"A", "\"+'\"'+\""}, "A \"+'\"'+\" ")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Generated run(OneField("C", test.length, "", test.rule));
        run(GenerateVAL);
        EXPECT_EQ(run.body(), test.expected);
    }
}

struct KeyCase {
    const char* what;
    std::vector<std::pair<char, const char*>> keys;  // origin digit, field name
    const char* key;
    const char* variables;
};

TEST(FieldDataProcedures, KeyExpressions) {
    const KeyCase cases[] = {
        {"two positions", {{'0', "CUSTNO "}, {'1', "NAME   "}}, "CUSTNO+NAME", "MA_CUSTNO+MA_NAME"},
        {"positions out of table order", {{'1', "NAME   "}, {'0', "CUSTNO "}}, "CUSTNO+NAME", "MA_CUSTNO+MA_NAME"},
        {"a gap is left out", {{'0', "CUSTNO "}, {'2', "NAME   "}}, "CUSTNO+NAME", "MA_CUSTNO+MA_NAME"},
        {"no position 0", {{'3', "NAME   "}}, "NAME", "MA_NAME"},
        {"the later field wins", {{'0', "A"}, {'0', "B"}}, "B", "MA_B"},
        {"longer than a work text is kept whole",
         {{'0', "KEYNO00"}, {'1', "KEYNO01"}, {'2', "KEYNO02"}, {'3', "KEYNO03"}, {'4', "KEYNO04"},
          {'5', "KEYNO05"}, {'6', "KEYNO06"}, {'7', "KEYNO07"}, {'8', "KEYNO08"}},
         "KEYNO00+KEYNO01+KEYNO02+KEYNO03+KEYNO04+KEYNO05+KEYNO06+KEYNO07+KEYNO08",
         "MA_KEYNO00+MA_KEYNO01+MA_KEYNO02+MA_KEYNO03+MA_KEYNO04+MA_KEYNO05+MA_KEYNO06+MA_KEYNO07+MA_KEYNO08"},
    };
    for (const KeyCase& test : cases) {
        SCOPED_TRACE(test.what);
        Compilation c;
        for (auto [digit, name] : test.keys) {
            FieldDef& f = c.fields.slot(++c.fields.fieldCount);
            f.fieldName = name;
            f.origin = std::string(1, digit);
            c.fields.hasKeyFields = true;
            c.fields.highestKeyDigit = std::max(c.fields.highestKeyDigit, digit);
            c.fields.keyFieldNames[static_cast<std::size_t>(digit - '0')] = name;
        }
        const KeyExpressions keys = BuildKeyExpressions(c.fields);
        EXPECT_EQ(keys.key, test.key);
        EXPECT_EQ(keys.variables, test.variables);
    }
}

TEST(FieldDataProcedures, FindWithoutIndex) {
    Generated run(OneField("C", 2));
    run(GenerateFND);
    EXPECT_EQ(run.body(), (Lines{
        "STORE \" \" TO MH_Find",
        "STORE \" \" TO MH_Answer",
        "STORE 0   TO MH_Rec",
        "@2,4 SAY MA_CODE ",
        "@24,0 SAY SPACE(78)",
        "@24,0 SAY \"Database is not indexed. Set a filter. Press any key.\"",
        "@24,60 GET MH_Answer",
        "READ",
        "RELEASE MH_Find,MH_Answer,MH_Rec",
        "@24,0 SAY SPACE(78)",
    }));
}

TEST(FieldDataProcedures, FindKeyFieldKeepsItsRange) {
    Compilation c = OneField("N", 5);
    FieldDef& f = c.fields.slot(1);
    f.origin = "0";
    f.lowValue = "1";
    f.highValue = "999";
    f.picture = "999";
    c.fields.hasKeyFields = true;
    c.fields.highestKeyDigit = '0';
    c.fields.keyFieldNames[0] = f.fieldName;
    Generated run(c);
    run(GenerateFND);
    EXPECT_EQ(run.body()[3], "@2,4 GET MA_CODE PICTURE \"999\" RANGE 1,999");
}

// The open fields of the find screen start blank, so that the start of a key can be
// typed; a number stays as shown (typing a digit replaces it).
TEST(FieldDataProcedures, FindStartsWithBlankKeyFields) {
    const struct {
        const char* type;
        const char* blank;  // the line before the GET, or none
    } cases[] = {
        {"C", "STORE SPACE(6) TO MA_CODE   "},
        {"D", "STORE CTOD(\"  /  /  \") TO MA_CODE   "},
        {"L", "STORE .N. TO MA_CODE   "},
        {"N", nullptr},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.type);
        Compilation c = OneField(test.type, 6);
        FieldDef& f = c.fields.slot(1);
        f.origin = "0";
        c.fields.hasKeyFields = true;
        c.fields.highestKeyDigit = '0';
        c.fields.keyFieldNames[0] = f.fieldName;
        Generated run(c);
        run(GenerateFND);
        const Lines body = run.body();
        ASSERT_GE(body.size(), 5u);
        EXPECT_EQ(body[2], "STORE 0   TO MH_Rec");
        if (test.blank) {
            EXPECT_EQ(body[3], test.blank);
            EXPECT_EQ(body[4].rfind("@2,4 GET MA_CODE", 0), 0u) << body[4];
        } else {
            EXPECT_EQ(body[3].rfind("@2,4 GET MA_CODE", 0), 0u) << body[3];
        }
    }
}

TEST(ScreenProcedures, EmptyTableGivesOnlyReturn) {
    Compilation c;
    c.bareName = "SALES";
    Generated run(c);
    run(GenerateFMT)(GenerateDIS);
    EXPECT_EQ(run.h.screen, "Creating SALES.FMT   24 lines.\nCreating SALES.DIS   24 lines.\n");
}

TEST(ScreenProcedures, ScreenRowsBecomeSayLines) {
    ScreenImage screen;
    for (auto& b : screen.bytes) b = ' ';
    const auto put = [&](int row, int column, const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i)
            screen.character(row, column + static_cast<int>(i)) = static_cast<std::uint8_t>(text[i]);
    };
    put(3, 1, "Name: \xFE\xFE\xFE");
    put(5, 10, "\xFE\xFE");        // field markers alone: no line
    put(24, 79, "\xB3\xB3");       // box drawing kept as it is
    put(10, 1, std::string(80, '"'));  // as many quotes as the line holds, string closed
    Compilation c;
    c.bareName = "SALES";
    Generated run(c);
    run([&](ProgramWriter& w, const Compilation& comp) { GenerateDB3(w, comp, screen); });
    const Lines body = run.h.lines();
    ASSERT_EQ(body.size(), 21u + 3u + 4u);
    EXPECT_EQ(body[21], "@ 2,0 SAY \"Name:    " + std::string(71, ' ') + "\"");
    std::string quotes;
    for (int i = 0; i < 34; ++i) quotes += "\"+'\"'+\"";
    EXPECT_EQ(body[22], "@ 9,0 SAY \"" + quotes + "\"");
    EXPECT_EQ(body[23], "@ 23,0 SAY \"" + std::string(78, ' ') + "\xB3\xB3\"");
}

TEST(ScreenProcedures, Db3ProceduresFromTheSavedScreen) {
    testing::ScratchDir dir;
    std::filesystem::create_directory("SCREENS");
    Compilation c = testing::SalesCompilation();
    c.params.screenPath = "SCREENS\\";

    Generated missing(c);
    EXPECT_FALSE(GenerateDb3ScreenProcedures(missing.h.w(), missing.h.compilation));
    EXPECT_EQ(missing.h.screen, "File SALES.SCR missing\n");
    EXPECT_EQ(missing.h.file, "");

    const ScreenImage screen = testing::SalesScreen();
    const std::string screenBytes(screen.bytes.begin(), screen.bytes.end());
    testing::ScratchDir::Write("SCREENS/SALES.SCR", screenBytes.substr(0, 3839));
    Generated shortFile(c);
    EXPECT_FALSE(GenerateDb3ScreenProcedures(shortFile.h.w(), shortFile.h.compilation));

    testing::ScratchDir::Write("SCREENS/SALES.SCR", screenBytes);
    Generated run(c);
    ASSERT_TRUE(GenerateDb3ScreenProcedures(run.h.w(), run.h.compilation));
    EXPECT_EQ(run.h.screen, "Creating SALES.DB3   39 lines.\nCreating SALES.QFO   29 lines.\n"
                            "Creating SALES.QFMM  25 lines.\n");
}

}  // namespace
}  // namespace qf
