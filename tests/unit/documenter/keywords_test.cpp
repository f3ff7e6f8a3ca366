#include "documenter/keywords.h"

#include <gtest/gtest.h>

#include "documenter/print_state.h"

#include "manual_rig.h"

namespace qf {
namespace {

using testing::ManualRig;

// The one line a template line prints as, fill mode off.
std::string PrintedAs(ManualRig& rig, const std::string& templateLine) {
    const std::vector<std::string> body = rig.Body({templateLine});
    return body.size() == 1 ? body[0] : "<" + std::to_string(body.size()) + " lines>";
}

TEST(ManualKeywords, SubstitutedInTemplateLines) {
    struct Case {
        const char* text;
        const char* printed;
    };
    const Case cases[] = {
        {"%%SNAME", "PAYROLL"},
        {"%%sname", "PAYROLL"},
        {"%%SNAME.", "PAYROLL"},  // the period that ends a keyword is consumed
        {"%%SNAME..", "PAYROLL."},
        {"%%SNAME's", "PAYROLL's"},
        {"%%SNAME-1", "??SNAME-1"},  // the hyphen does not end a keyword
        {"%%XYZ", "??XYZ"},
        {"%%xyz", "??XYZ"},
        {"Ends in %%", "Ends in ??"},
        {"%%FILEA and %%SNAME", "CUSTOMER and PAYROLL"},
        {"The %%RECDESCA record", "The customer record"},
        {"[%%RECDESCH]", "[??RECDESCH]"},  // ']' does not end a keyword
        {"(%%RECDESCH)", "(??RECDESCH)"},
        {"<%%RECDESCH>", "<>"},
        {"Printed %%DATE", "Printed 03/07/87"},
        // '%' does not end a keyword either; the second marker comes back with the
        // unknown keyword and is substituted next.
        {"%%SNAME%%SNAME", "??SNAMEPAYROLL"},
        {"%%SNAME. and more", "PAYROLL and more"},
        {"100%% sure", "100?? sure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ManualRig rig;
        EXPECT_EQ(PrintedAs(rig, c.text), c.printed);
    }
}

TEST(ManualKeywords, EveryDelimiterEndsAKeywordAndOnlyThePeriodIsConsumed) {
    const std::string delimiters = " \",'+/?.<>\\!^&*;:~";
    for (const char d : delimiters) {
        SCOPED_TRACE(std::string(1, d));
        ManualRig rig;
        const std::string kept = d == '.' ? "" : std::string(1, d);
        EXPECT_EQ(PrintedAs(rig, std::string("x%%SNAME") + d + "y"), "xPAYROLL" + kept + "y");
    }
    for (const char c : std::string("-_()[]{}%#@=|09Z`$")) {
        SCOPED_TRACE(std::string(1, c));
        ManualRig rig;
        EXPECT_EQ(PrintedAs(rig, std::string("%%SNAME") + c + " y"), std::string("??SNAME") + c + " y");
    }
}

TEST(ManualKeywords, TableHoldsTheTrimmedDefinitionTexts) {
    SystemDef system;
    system.systemName = " PAYROLL";
    system.copyrightDate = "1987";
    system.programmerName = "  Jane Smith   ";
    system.copyrightHolder = "Acme Ltd";
    system.systemDescription = "Pay and hours ";
    // Each file slot's texts are their own keywords, between blanks.
    const std::string letters = "ABCDEFGH";
    for (std::size_t slot = 0; slot < 8; ++slot) {
        const std::string letter(1, letters[slot]);
        system.files[slot].databaseName = " FILE" + letter + " ";
        system.files[slot].indexName = " INDEX" + letter + " ";
        system.files[slot].fileNoun = " FILEDESC" + letter + " ";
        system.files[slot].recordNoun = " RECDESC" + letter + " ";
    }
    const KeywordTable table = BuildKeywordTable(system, testing::Date(2003, 1, 2));
    ASSERT_EQ(table.count, 38u);

    std::vector<std::pair<std::string, std::string>> expected = {
        {"SNAME", "PAYROLL"}, {"CDATE", "1987"},           {"PNAME", "Jane Smith"},
        {"CNAME", "Acme Ltd"}, {"SDESC", "Pay and hours"}, {"DATE", "01/02/03"},
    };
    for (const std::string kind : {"FILE", "INDEX", "FILEDESC", "RECDESC"})
        for (const char letter : letters) expected.emplace_back(kind + letter, kind + letter);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(table.entries[i].keyword, expected[i].first);
        EXPECT_EQ(LookupKeyword(table, expected[i].first), expected[i].second);
    }
    EXPECT_EQ(LookupKeyword(table, ""), "??");
    EXPECT_EQ(LookupKeyword(table, "FILEI"), "??FILEI");
    EXPECT_EQ(LookupKeyword(table, "sname"), "??sname");  // the caller gives upper case
}

TEST(ManualKeywords, LineIsCutAt80AfterEachSubstitution) {
    const std::string xs(60, 'x');
    struct Case {
        std::string text;
        std::string printed;
    };
    const Case cases[] = {
        {xs + "%%SDESC", xs + "twenty characters ok"},
        {xs + "%%SDESC%%SNAME", xs + "??SDESCPAYROLL"},
        {xs + "%%SDESC!", xs + "twenty characters ok"},  // the delimiter falls past column 80
        {xs + "%%SDESC %%SNAME", xs + "twenty characters ok"},
        {xs + "%%CDATE %%SDESC", xs + "1987 twenty characte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ManualRig rig;
        rig.system.copyrightDate = "1987";
        rig.system.systemDescription = "twenty characters ok";
        EXPECT_EQ(PrintedAs(rig, c.text), c.printed);
    }
}

TEST(ManualKeywords, MarkersBroughtByValuesAreSubstitutedAgain) {
    struct Case {
        const char* description;
        const char* programmer;
        const char* text;
        std::string printed;
    };
    const Case cases[] = {
        {"by %%PNAME", "Jane Smith", "Made %%SDESC.", "Made by Jane Smith"},
        // A marker the value completes with the text after it.
        {"%", "", "%%SDESC.%SNAME", "PAYROLL"},
        // A value that brings its own marker back each time grows until the line's
        // 80 characters cut the marker short.
        {"Use %%SDESC", "", "%%SDESC", [] {
             std::string uses;
             for (int i = 0; i < 19; ++i) uses += "Use ";
             return uses + "??SD";
         }()},
        // Values that bring their own marker back unchanged would repeat for ever: the
        // marker is left as text where the line comes back to what it was, and the
        // markers after it are still substituted.
        {"%%SDESC", "", "%%SDESC", "%%SDESC"},
        {"%%SDESC", "", "See %%SDESC! and %%SNAME", "See %%SDESC! and PAYROLL"},
        {"%%PNAME", "%%SDESC", "%%SDESC", "%%SDESC"},
        {"%%PNAME", "%%SDESC", "%%PNAME", "%%PNAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.description) + " / " + c.programmer + " / " + c.text);
        ManualRig rig;
        rig.system.systemDescription = c.description;
        rig.system.programmerName = c.programmer;
        EXPECT_EQ(PrintedAs(rig, c.text), c.printed);
    }
}

TEST(ManualKeywords, SelfRepeatingValueInADotCommandEnds) {
    ManualRig rig;
    rig.system.systemDescription = "%%SDESC";
    EXPECT_EQ(rig.Body({"..CE %%SDESC", "..SK %%SDESC"}), (std::vector<std::string>{"", CenterText("%%SDESC")}));
    EXPECT_EQ(rig.screen, (std::vector<std::string>{"Invalid command:", "..SK %%SDESC"}));
}

}  // namespace
}  // namespace qf
