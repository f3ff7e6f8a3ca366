// Generated text that stays valid dBASE for every definition the designer accepts: texts
// holding quotes or the 1Ah byte, rules and keys of every type, and lines that never
// pass what a dBASE command line holds.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/text_util.h"
#include "compiler/generation.h"
#include "compiler/generators.h"
#include "compiler/vavere_program.h"
#include "generated_text.h"
#include "sales_fixture.h"
#include "tests/support/scratch_dir.h"

namespace qf {
namespace {

using testing::Generated;
using testing::Generator;
using testing::Lines;

struct FieldRow {
    const char* name;
    const char* origin;
    const char* type;
    int length = 10;
    int decimals = 0;
    const char* rule = "";
    const char* picture = "";
    const char* calculation = "";
};

Compilation Definition(const std::vector<FieldRow>& rows) {
    Compilation c;
    c.bareName = "SALES";
    c.definitionName = "SALES";
    c.system.files[0].databaseName = "CUST    ";
    c.system.files[0].indexName = "CUSTIDX ";
    for (int k = 1; k <= 20; ++k) c.system.flag(k) = "Y";
    FieldTable& t = c.fields;
    for (const FieldRow& row : rows) {
        FieldDef& f = t.slot(++t.fieldCount);
        f.fieldName = PadRight(row.name, 7);
        f.fileName = "CUST    ";
        f.origin = row.origin;
        f.fieldType = row.type;
        f.length = static_cast<std::uint8_t>(row.length);
        f.decimals = static_cast<std::int16_t>(row.decimals);
        f.editRule = PadRight(row.rule, 40);
        f.picture = PadRight(row.picture, 76);
        f.calculation = PadRight(row.calculation, 76);
        f.row = static_cast<std::uint8_t>(t.fieldCount + 1);
        f.column = 5;
        const char origin = row.origin[0];
        if (origin >= '0' && origin <= '9') {
            t.hasKeyFields = true;
            t.highestKeyDigit = std::max(t.highestKeyDigit, origin);
            t.keyFieldNames[static_cast<std::size_t>(origin - '0')] = f.fieldName;
        }
    }
    return c;
}

Lines Body(const Compilation& c, const Generator& generate) {
    Generated run(c);
    run(generate);
    return run.body();
}

bool Contains(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ValidText, PicturesHoldingQuotesTakeAnotherDelimiter) {
    const Compilation c = Definition({{"CODE", "F", "C", 8, 0, "MA_CODE = \" \"", "@R \"X\"999"},
                                      {"DUE", "C", "N", 8, 2, "", "'9'\"9", "MA_CODE"}});
    const std::string code = "@1,4 GET MA_CODE PICTURE '@R \"X\"999' ";
    EXPECT_EQ(Body(c, GenerateFMT).front(), code);
    EXPECT_EQ(Body(c, GenerateDIS).front(), "@1,4 SAY MA_CODE PICTURE '@R \"X\"999'");
    EXPECT_TRUE(Contains(Body(c, GenerateVAL), "      " + code));
    EXPECT_EQ(Body(c, GenerateCAL).back(), "@2,4 SAY MA_DUE     PICTURE [\'9\'\"9]");
}

TEST(ValidText, EndOfFileByteInTheScreenBecomesChr26) {
    ScreenImage screen;
    for (auto& b : screen.bytes) b = ' ';
    screen.character(3, 1) = 'A';
    screen.character(3, 2) = 0x1A;
    screen.character(3, 3) = 'B';
    Compilation c;
    c.bareName = "SALES";
    Generated run(c);
    run([&](ProgramWriter& w, const Compilation& comp) { GenerateDB3(w, comp, screen); });
    EXPECT_EQ(run.h.file.find('\x1A'), std::string::npos);
    EXPECT_EQ(run.body().front(), "@ 2,0 SAY \"A\"+CHR(26)+\"B" + std::string(77, ' ') + "\"");
}

TEST(ValidText, MessagesAreShortenedInsideTheirQuotes) {
    const std::string quotes(30, '"');  // the rule's 40 characters
    const Compilation c = Definition({{"CODE", "F", "C", 1, 0, ("MA_CODE = " + quotes).c_str()}});
    const Lines body = Body(c, GenerateVAL);
    ASSERT_GE(body.size(), 4u);
    const std::string& message = body[3];
    const std::string prefix = "      @24,0 SAY \"Field is invalid: MA_CODE = ";
    ASSERT_EQ(message.rfind(prefix, 0), 0u);
    ASSERT_LE(message.size(), kMaxLine);
    EXPECT_GT(message.size(), kMaxLine - 7);  // as many whole quotes as the line holds
    const std::string shown = message.substr(prefix.size(), message.size() - prefix.size() - 1);
    EXPECT_EQ(shown, InDoubleQuotes(std::string(shown.size() / 7, '"')));
    EXPECT_EQ(message.back(), '"');
    EXPECT_EQ(body[1], "   IF MA_CODE = " + quotes);  // the check itself is whole
}

// %LIST items compared as the field's type; items the type cannot hold are left out.
TEST(ValidText, ListItemsByType) {
    const struct {
        const char* what;
        FieldRow field;
        Lines cases;  // the CASE lines, in order; none: no check at all
    } cases[] = {
        {"numbers", {"N", "F", "N", 3, 0, "%LIST(  1 -2  x)"}, {"   CASE MA_N = 1", "   CASE MA_N = -2"}},
        {"dates", {"D", "F", "D", 8, 0, "%LIST(01/01/8812/31/99)"},
         {"   CASE MA_D = CTOD(\"01/01/88\")", "   CASE MA_D = CTOD(\"12/31/99\")"}},
        {"logicals", {"L", "F", "L", 1, 0, "%LIST(TFx)"}, {"   CASE MA_L", "   CASE .NOT. MA_L"}},
        {"no item the type holds", {"N", "F", "N", 1, 0, "%LIST(ab)"}, {}},
        {"text", {"C", "F", "C", 1, 0, "%LIST(A\")"}, {"   CASE MA_C = \"A\"", "   CASE MA_C = \"\"+'\"'+\"\""}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const Lines body = Body(Definition({test.field}), GenerateVAL);
        Lines found;
        for (const std::string& line : body)
            if (line.rfind("   CASE ", 0) == 0) found.push_back(line);
        EXPECT_EQ(found, test.cases);
        EXPECT_EQ(body.empty(), test.cases.empty());
    }
}

// %FIND on a number or a date seeks its value; a logical has nothing to look up, and
// a memo field no variable.
TEST(ValidText, FindRulesByType) {
    const struct {
        const char* type;
        const char* typed;
        const char* find;
    } cases[] = {
        {"C", "   IF LEN(TRIM(MA_X)) # 0", "      FIND &MA_X"},
        {"N", "   IF MA_X # 0", "      SEEK MA_X"},
        {"D", "   IF DTOC(MA_X) # \"  /  /  \"", "      SEEK MA_X"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.type);
        const Lines body = Body(Definition({{"X", "F", test.type, 8, 0, "%FIND(STATES)"}}), GenerateVAL);
        ASSERT_GE(body.size(), 5u);
        EXPECT_EQ(body[3], test.typed);
        EXPECT_EQ(body[4], test.find);
    }
    EXPECT_TRUE(Body(Definition({{"X", "F", "L", 1, 0, "%FIND(STATES)"}}), GenerateVAL).empty());
    EXPECT_TRUE(Body(Definition({{"X", "F", "M", 10, 0, "LEN(X) = 0"}}), GenerateVAL).empty());
}

TEST(ValidText, KeysOfEveryTypeSortByValue) {
    const Compilation c = Definition({{"CUSTNO", "0", "C", 5},
                                      {"AMOUNT", "1", "N", 8, 2},
                                      {"BORN", "2", "D", 8},
                                      {"MEMBER", "3", "L", 1}});
    const KeyExpressions keys = BuildKeyExpressions(c.fields);
    // A date as yyyymmdd, four digits of year whatever SET CENTURY says.
    EXPECT_EQ(keys.key,
              "CUSTNO+STR(AMOUNT,8,2)+STR(YEAR(BORN)*10000+MONTH(BORN)*100+DAY(BORN),8)+IIF(MEMBER,'T','F')");
    // On the find screen an amount left 0 or a blank date is not typed: the customer
    // alone finds by its start.
    EXPECT_EQ(keys.variables, "MA_CUSTNO+IIF(MA_AMOUNT=0,SPACE(8),STR(MA_AMOUNT,8,2))"
                              "+IIF(YEAR(MA_BORN)=0,SPACE(8),STR(YEAR(MA_BORN)*10000+MONTH(MA_BORN)*100+DAY(MA_BORN),8))"
                              "+IIF(MA_MEMBER,'T','F')");
    EXPECT_FALSE(keys.characterOnly);
    const Lines find = Body(c, GenerateFND);
    EXPECT_TRUE(Contains(find, "   STORE TRIM(" + keys.variables + ") TO MH_Find"));
    EXPECT_TRUE(Contains(find, "   SEEK MH_Find"));  // FIND would drop the blanks STR puts first
    EXPECT_TRUE(Contains(Body(c, GenerateIND), "   INDEX ON " + keys.key + " TO CUSTIDX "));
}

// A GET takes the decimals of its value: a numeric variable starts with the field's.
TEST(ValidText, NumericZeroCarriesItsDecimals) {
    const Lines body = Body(Definition({{"AMOUNT", "F", "N", 8, 2}, {"COUNT", "F", "N", 4, 0}}), GenerateINT);
    EXPECT_EQ(body, (Lines{"STORE 0.00 TO MA_AMOUNT ", "STORE 0 TO MA_COUNT  "}));
}

TEST(ValidText, CharacterKeysFindTheStartOfAKey) {
    const Lines find = Body(Definition({{"CUSTNO", "0", "C", 5}, {"NAME", "1", "C", 20}}), GenerateFND);
    EXPECT_TRUE(Contains(find, "IF LEN(TRIM(MA_CUSTNO+MA_NAME)) # 0"));
    EXPECT_TRUE(Contains(find, "   STORE TRIM(MA_CUSTNO+MA_NAME) TO MH_Find"));
    EXPECT_TRUE(Contains(find, "   FIND &MH_Find"));
}

// Ten date keys make an expression no line holds: it is built in a variable, piece by
// piece, and used by macro.
TEST(ValidText, LongKeysAreBuiltInPieces) {
    std::vector<FieldRow> rows;
    const char* names[] = {"DATE0", "DATE1", "DATE2", "DATE3", "DATE4", "DATE5", "DATE6", "DATE7", "DATE8", "DATE9"};
    const char* origins[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int k = 0; k < 10; ++k) rows.push_back({names[k], origins[k], "D", 8});
    const Compilation c = Definition(rows);
    const KeyExpressions keys = BuildKeyExpressions(c.fields);
    const Lines index = Body(c, GenerateIND);
    EXPECT_TRUE(Contains(index, "   STORE \"" + keys.keyParts[0] + "\" TO MH_Key"));
    EXPECT_TRUE(Contains(index, "   STORE MH_Key+\"+" + keys.keyParts[9] + "\" TO MH_Key"));
    EXPECT_TRUE(Contains(index, "   INDEX ON &MH_Key TO CUSTIDX "));
    const Lines find = Body(c, GenerateFND);
    EXPECT_TRUE(Contains(find, "STORE " + keys.variableParts[0] + " TO MH_Find"));
    EXPECT_TRUE(Contains(find, "STORE MH_Find+" + keys.variableParts[9] + " TO MH_Find"));
    EXPECT_TRUE(Contains(find, "IF LEN(TRIM(MH_Find)) # 0"));
    EXPECT_TRUE(Contains(find, "   STORE TRIM(MH_Find) TO MH_Find"));
}

// Mail merge goes through the records: a calculation reads the record's fields, not
// memory variables nothing sets there.
TEST(ValidText, MailMergeCalculationReadsTheRecord) {
    const struct {
        const char* calculation;
        const char* value;
    } cases[] = {
        {"MA_AMOUNT*2", "AMOUNT*2"},
        {"ma_amount+MA_TAX", "amount+MA_TAX"},     // TAX is calculated: not in the database
        {"XMA_AMOUNT+\"MA_AMOUNT\"", "XMA_AMOUNT+\"MA_AMOUNT\""},
        {"MA_AMOUNTS", "MA_AMOUNTS"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.calculation);
        const Compilation c =
            Definition({{"AMOUNT", "F", "N", 8, 2}, {"TAX", "C", "N", 8, 2, "", "", test.calculation}});
        const Lines lines = Generated(c)(GenerateMM).lines();
        EXPECT_TRUE(Contains(lines, std::string("         ?? CHR(34)+STR(") + test.value + ",8,2)+CHR(34)")) << test.value;
    }
}

TEST(ValidText, NounsHoldingQuotes) {
    Compilation c = Definition({{"CODE", "F", "C", 5}});
    c.system.files[0].fileNoun = PadRight("\"best\" list", 25);
    c.system.files[0].recordNoun = PadRight("o'\"k", 20);
    testing::ScratchDir dir;
    Generated main(c);
    main(GenerateMainProgram);
    const Lines program = testing::Utf8Lines(testing::ScratchDir::Read("SALES.PRG"));
    EXPECT_TRUE(Contains(program, "STORE 'R - Run Reports from your \"best\" list' TO MH_Menu3"));
    EXPECT_TRUE(Contains(program, "   @ 7,14 SAY 'R - Run Reports from your \"best\" list'"));
    EXPECT_TRUE(Contains(program, "STORE [A - Add new o'\"ks] TO MH_Menu1"));
    EXPECT_TRUE(Contains(program, "   @ 2,32 SAY '\"best\" list main menu'"));
    EXPECT_TRUE(Contains(Body(c, GenerateHLP), "@3,1 SAY [ N - Go to the next o'\"k]"));
}

// Names that pass a line: the WordStar header goes on after its first line, Word's is
// written on with ?? lines and ended by ?.
TEST(ValidText, ManyFieldsNamedByMailMerge) {
    std::vector<std::string> names;
    std::vector<FieldRow> rows;
    for (int n = 0; n < 64; ++n) names.push_back("FIELD" + std::to_string(10 + n));
    for (const std::string& name : names) rows.push_back({name.c_str(), "F", "C", 1});
    const Lines lines = Generated(Definition(rows))(GenerateMM).lines();
    std::string header, word;
    enum { None, WordStar, Word } in = None;
    std::string wordEnd;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), kMaxLine);
        if (line.rfind("      ?\".RV ", 0) == 0) {
            in = WordStar;
            header = line.substr(12, line.size() - 13);
        } else if (in == WordStar && line.rfind("      ??\"", 0) == 0) {
            header += line.substr(9, line.size() - 10);
        } else if (line == "   CASE MH_WP = \"MSWORD  \"") {
            in = Word;
        } else if (in == Word && line.rfind("        ??\"", 0) == 0) {
            word += line.substr(11, line.size() - 12);
        } else {
            if (in == Word) wordEnd = line;
            in = None;
        }
    }
    std::string all;
    for (const std::string& name : names) all += (all.empty() ? "" : ",") + name;
    EXPECT_EQ(header, all);
    EXPECT_EQ(word, all);
    EXPECT_EQ(wordEnd, "        ?");
}

// Every line of every module, for definitions at the limits of what the designer
// takes, within 254 characters and none cut by the writer.
TEST(ValidText, NoLinePassesWhatDbaseReads) {
    std::vector<FieldRow> wide;
    const std::string quotes = std::string("MA_F0 = ") + std::string(32, '"');
    const std::string list = "%LIST(" + std::string(33, '"') + ")";
    const std::string picture = "@R " + std::string(70, '"') + "'";
    const std::string calculation = std::string(76, '9');
    std::vector<std::string> names;
    for (int n = 0; n < 64; ++n) names.push_back("F" + std::to_string(100000 + n));
    const char* origins[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int n = 0; n < 64; ++n) {
        const bool key = n < 10;
        const char* type = n % 3 == 0 ? "C" : n % 3 == 1 ? "N" : "D";
        wide.push_back({names[static_cast<std::size_t>(n)].c_str(), key ? origins[n] : (n % 5 == 0 ? "C" : "F"),
                        type, std::string(type) == "D" ? 8 : 16, std::string(type) == "N" ? 2 : 0,
                        n % 2 ? quotes.c_str() : list.c_str(), picture.c_str(), calculation.c_str()});
    }
    for (const char* ver : {"DB3+    ", "CLIPPER "}) {
        SCOPED_TRACE(ver);
        Compilation c = Definition(wide);
        c.ver = ver;
        c.system.files[0].fileNoun = PadRight(std::string(25, '"'), 25);
        c.system.files[0].recordNoun = PadRight(std::string(20, '"'), 20);
        testing::ScratchDir dir;
        Generated run(c);
        for (const Generator& generate :
             std::vector<Generator>{GenerateST2, GenerateIND, GenerateFMT, GeneratePUB, GenerateCAL, GenerateINT,
                                    GenerateSTO, GenerateREP, GenerateREL, GenerateUPD, GenerateDIS, GenerateFND,
                                    GenerateRPT, GenerateLAB, GenerateMM, GenerateVAL, GenerateHLP,
                                    GenerateVavereProgram})
            run(generate);
        EXPECT_EQ(run.h.w().cutLines(), 0);
        for (const std::string& line : run.h.lines()) EXPECT_LE(line.size(), kMaxLine) << line;
        Generated main(c);
        main(GenerateMainProgram);
        EXPECT_EQ(main.h.w().cutLines(), 0);
    }
}

}  // namespace
}  // namespace qf
