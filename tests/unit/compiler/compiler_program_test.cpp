#include "compiler/compiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <functional>
#include <sstream>
#include <tuple>

#include "common/platform/runtime_error.h"
#include "compiler/batch.h"
#include "compiler/front_screen.h"
#include "compiler/generation.h"
#include "compiler_test_support.h"
#include "tests/support/framed_screen.h"

namespace qf {
namespace {

using testing::ScreenLines;

// Runs start-up and the front screen on a script; the result says how it ended.
struct Dialogue {
    explicit Dialogue(const std::string& script) : console(script), compiler(console) {
        compiler.StartUp();
        try {
            compiled = compiler.RunFrontScreen();
            ended = true;
        } catch (const ScriptExhausted&) {
        }
        if (ended) compiler.TakeFrontValues();
    }
    ScriptedConsole console;
    Compiler compiler;
    bool ended = false;
    bool compiled = false;
};

// Runs the whole program; the exit code is -1 when the script ran out first.
struct ProgramRun {
    explicit ProgramRun(const std::string& script) : console(script) {
        try {
            Compiler(console).Run();
        } catch (const ProgramExit& exit) {
            code = exit.code;
        } catch (const ScriptExhausted&) {
        }
    }
    ScriptedConsole console;
    int code = -1;
};

TEST(CompilerFrontScreen, EveryCellOfTheFrontScreen) {
    testing::ScratchDir dir;
    ParamRecord params;
    WriteParams(params, "ORDERS");
    ScriptedConsole console;
    Compiler compiler(console);
    compiler.StartUp();
    EXPECT_THROW(compiler.RunFrontScreen(), ScriptExhausted);

    const testing::ExpectedCells expected = testing::FramedScreen({
        {2, 32, "qFORM COMPILER", 0x0A},
        {3, 28, "Create Systems Programs", 0x0A},
        {6, 3, "System:", 0x0F},
        {6, 11, "ORDERS", 0x0F},  // the value
        {8, 3, "Replace Database:", 0x0F},
        {8, 21, "N", 0x0F},
        {8, 23, "(If one exists)", 0x0F},
        {10, 3, "Menu:", 0x0F},
        {10, 9, "QFMM", 0x0F},
        {12, 3, "Ver:", 0x0F},
        {12, 9, "DB3+", 0x0F},
        {12, 18, "(Must be DB3+, DB3, or CLIPPER)", 0x0F},
        {18, 24, "PRESS F1 TO COMPILE, F10 TO QUIT", 0x0A},
    });

    const VideoBuffer& v = console.video();
    testing::ExpectCells(v, expected);
    // The cursor waits in the System entry.
    EXPECT_EQ(v.cursorRow, 6);
    EXPECT_EQ(v.cursorColumn, 11);
}

TEST(CompilerFrontScreen, SystemIsEditedFourteenWide) {
    testing::ScratchDir dir;
    testing::ScratchDir::Write("ABCDEFGHIJ.FLD", "");
    // The fourteenth character fills the entry and moves on to Replace Database.
    Dialogue d("ABCDEFGHIJKLMN");
    EXPECT_FALSE(d.ended);
    EXPECT_EQ(d.compiler.entryValue(kSystemEntry), "ABCDEFGHIJKLMN");
    EXPECT_EQ(RowText(d.console.video(), 6, 11, 25), "ABCDEFGHIJKLMN ");
    EXPECT_EQ(d.console.video().cursorRow, 8);
    EXPECT_EQ(d.console.video().cursorColumn, 21);
}

TEST(CompilerFrontScreen, DefaultsWithoutParameterFile) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    Dialogue d("SALES{F1}");
    ASSERT_TRUE(d.ended);
    EXPECT_TRUE(d.compiled);
    EXPECT_EQ(d.compiler.compilation().definitionName, "SALES");
    EXPECT_EQ(d.compiler.compilation().replace, 'N');
    EXPECT_EQ(d.compiler.compilation().menuName, "QFMM    ");
    EXPECT_EQ(d.compiler.compilation().ver, "DB3+    ");
    // The screen is cleared once the dialogue is over, in bright white for the listing.
    for (int row = 1; row <= kScreenRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column)
            ASSERT_TRUE(d.console.video().at(row, column) == (Cell{' ', 0x0F})) << row << "," << column;
}

TEST(CompilerFrontScreen, MovementBetweenEntries) {
    struct Case {
        const char* script;
        const char* menu;
        const char* ver;
    };
    const Case cases[] = {
        {"S{Up}CLIPPER{F1}", "QFMM    ", "CLIPPER "},               // Up from System wraps to Ver
        {"S{Enter}{Enter}M1{Enter}DB3{Del}{F1}", "M1MM    ", "DB3     "},  // Enter moves on
        {"S{Down}{Down}M2{Down}{Down}{Down}{Down}X{F1}", "X2MM    ", "DB3+    "},  // Down wraps
        {"S{Up}{Up}M3{Up}{Up}{Up}{Up}Y{F1}", "Y3MM    ", "DB3+    "},  // Up wraps from System
        // F10 takes a Ver that F1 would refuse.
        {"S{Up}{Home}{PgDn}{F5}Q{F10}", "QFMM    ", "QB3+    "},  // other special keys stay put
        {"S{Up}{Up}{Esc}Z{F10}", "QFMM    ", "ZB3+    "},  // Esc moves on, like Enter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        testing::ScratchDir dir;
        testing::ScratchDir::Write("S.FLD", "");
        Dialogue d(c.script);
        ASSERT_TRUE(d.ended);
        EXPECT_EQ(d.compiler.compilation().menuName, c.menu);
        EXPECT_EQ(d.compiler.compilation().ver, c.ver);
    }
}

TEST(CompilerFrontScreen, SystemMustNotBeBlank) {
    testing::ScratchDir dir;
    for (const char* name : {"AB.FLD", "Z.SPM"}) testing::ScratchDir::Write(name, "");
    // Enter, Down and even F10 on a blank System edit it again.
    Dialogue d("{Enter}{Down}{F10}{Up}AB{F1}");
    ASSERT_TRUE(d.ended);
    EXPECT_TRUE(d.compiled);
    EXPECT_EQ(d.compiler.compilation().definitionName, "AB");
    EXPECT_EQ(d.compiler.compilation().ver, "DB3+    ");

    // Only the first 10 positions count: a name beyond them is still blank.
    Dialogue beyond("          X{Enter}Z{F1}");
    ASSERT_TRUE(beyond.ended);
    EXPECT_EQ(beyond.compiler.compilation().definitionName, "Z");
}

TEST(CompilerFrontScreen, ReplaceMustBeYesOrNo) {
    testing::ScratchDir dir;
    testing::ScratchDir::Write("S.FLD", "");
    // X and a blank are refused, y is upper-cased and accepted, then Menu is edited.
    Dialogue d("S{Enter}X{Up} {Down}yM9{F1}");
    ASSERT_TRUE(d.ended);
    EXPECT_EQ(d.compiler.compilation().replace, 'Y');
    EXPECT_EQ(d.compiler.compilation().menuName, "M9MM    ");
    EXPECT_EQ(RowText(d.console.video(), 8, 21, 21), " ");  // cleared afterwards
}

TEST(CompilerFrontScreen, F1AndF10FromEveryEntry) {
    // The value being edited is taken as it stands.
    // F1 compiles only values that pass the checks; F10 takes any.
    struct Case {
        const char* script;
        const char* definition;
        char replace;
        const char* menu;
        const char* ver;
        bool compilable;
    };
    const Case cases[] = {
        {"SALESab", "SALESAB", 'N', "QFMM    ", "DB3+    ", false},
        {"SALES{Down}", "SALES", 'N', "QFMM    ", "DB3+    ", true},
        {"SALES{Down}Y", "SALES", 'Y', "QFMM    ", "DB3+    ", true},
        {"SALES{Down}{Down}ab", "SALES", 'N', "ABMM    ", "DB3+    ", true},
        {"SALES{Up}ab", "SALES", 'N', "QFMM    ", "AB3+    ", false},
        {"SALES{Up}db3{Del}", "SALES", 'N', "QFMM    ", "DB3     ", true},
    };
    for (const Case& c : cases)
        for (const char* finish : {"{F1}", "{F10}"}) {
            const std::string script = std::string(c.script) + finish;
            SCOPED_TRACE(script);
            testing::ScratchDir dir;
            testing::CopySalesDefinition();
            Dialogue d(script);
            const bool f1 = std::string(finish) == "{F1}";
            if (f1 && !c.compilable) {
                EXPECT_FALSE(d.ended);
                continue;
            }
            ASSERT_TRUE(d.ended);
            EXPECT_EQ(d.compiled, f1);
            const Compilation& result = d.compiler.compilation();
            EXPECT_EQ(result.definitionName, c.definition);
            EXPECT_EQ(result.replace, c.replace);
            EXPECT_EQ(result.menuName, c.menu);
            EXPECT_EQ(result.ver, c.ver);
        }
}

TEST(CompilerFrontScreen, RefusesWhatTheCommandLineRefusesWithItsWords) {
    // script | the message in the frame (row 20) | the entry edited again (row) | then
    // the keys that mend it, and whether they compile.
    struct Case {
        const char* script;
        const char* message;
        int row;
    };
    const Case cases[] = {
        {"NOSUCH{F1}", "No definition NOSUCH (neither NOSUCH.SPM nor NOSUCH.FLD was found)", 6},
        {"NOSUCH{Enter}", "No definition NOSUCH (neither NOSUCH.SPM nor NOSUCH.FLD was found)", 6},
        {"SALES{Up}DB4{Del}{F1}", "Ver must be DB3+, DB3 or CLIPPER, not \"DB4\"", 12},
        {"SALES{Up}DB4{Del}{Enter}", "Ver must be DB3+, DB3 or CLIPPER, not \"DB4\"", 12},
        {"SALES{Up}{Up}1MENU{F1}", "Menu needs a name of a letter and up to 7 letters, digits or _, not \"1MENU\"", 10},
        {"SALES{Up}{Up}A;B{Del}{F1}", "Menu needs a name of a letter and up to 7 letters, digits or _, not \"A;B\"", 10},
        {"SALES{Up}{Up}fmt{Del}{F1}", "Menu cannot be FMT, the name of a generated procedure", 10},
        // F1 from another entry goes back to the one refused.
        {"SALES{Up}{Up}{Del}{Del}{Del}{Del}{Up}{Up}{F1}", "Menu needs a name of a letter and up to 7 letters, digits or _, not \"\"", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        testing::ScratchDir dir;
        testing::CopySalesDefinition();
        Dialogue d(c.script);
        EXPECT_FALSE(d.ended);
        EXPECT_EQ(RowText(d.console.video(), 20, 2, 79), PadRight(" " + std::string(c.message), 78));
        EXPECT_EQ(d.console.video().at(20, 3).attribute, kNormalAttr);
        EXPECT_EQ(d.console.video().cursorRow, c.row);
        EXPECT_EQ(d.console.video().cursorColumn, c.row == 6 ? 11 : c.row == 8 ? 21 : 9);
    }
}

TEST(CompilerFrontScreen, ARefusalIsMendedOrLeftWithF10) {
    struct Case {
        const char* script;
        bool compiled;
        const char* definition;
        const char* ver;
    };
    const Case cases[] = {
        {"NOSUCH{F1}SALES{Del}{F1}", true, "SALES", "DB3+    "},
        {"SALES{Up}DB4{Del}{F1}clipper{F1}", true, "SALES", "CLIPPER "},
        {"NOSUCH{F10}", false, "NOSUCH", "DB3+    "},
        {"SALES{Up}DB4{Del}{F1}{F10}", false, "SALES", "DB4     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        testing::ScratchDir dir;
        testing::CopySalesDefinition();
        ScriptedConsole console(c.script);
        Compiler compiler(console);
        compiler.StartUp();
        bool compiled = false;
        ASSERT_NO_THROW(compiled = compiler.RunFrontScreen());
        EXPECT_EQ(compiled, c.compiled);
        // The message is gone once the entry is taken.
        EXPECT_EQ(RowText(console.video(), 20, 2, 79), std::string(78, ' '));
        compiler.TakeFrontValues();
        EXPECT_EQ(compiler.compilation().definitionName, c.definition);
        EXPECT_EQ(compiler.compilation().ver, c.ver);
    }
}

TEST(CompilerFrontScreen, ASystemOfTheParameterFileThatIsGoneIsRefusedOnF1) {
    testing::ScratchDir dir;
    ParamRecord params;
    WriteParams(params, "GONE");
    Dialogue d("{Down}{F1}");
    EXPECT_FALSE(d.ended);
    EXPECT_EQ(Trim(RowText(d.console.video(), 20, 3, 78)), "No definition GONE (neither GONE.SPM nor GONE.FLD was found)");
    EXPECT_EQ(d.console.video().cursorRow, 6);
}

TEST(CompilerProgram, F10WritesNothing) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    ProgramRun run("SALES{F10}");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(testing::ScratchDir::Entries(), (std::vector<std::string>{"SALES.FLD", "SALES.SPM"}));
    EXPECT_TRUE(ScreenLines(run.console.video()).empty());
}

// Every cell of the screen: the rows given, then blank rows, all in bright white.
void ExpectListingPage(const VideoBuffer& video, const std::vector<std::string>& rows) {
    for (int row = 1; row <= kScreenRows; ++row) {
        const std::size_t index = static_cast<std::size_t>(row - 1);
        const std::string text = index < rows.size() ? rows[index] : "";
        EXPECT_EQ(RowText(video, row), PadRight(text, kScreenColumns)) << "row " << row;
        for (int column = 1; column <= kScreenColumns; ++column)
            ASSERT_EQ(video.at(row, column).attribute, kNormalAttr) << row << "," << column;
    }
}

TEST(CompilerProgram, TheListingPagesAndNoLineScrollsAway) {
    // The command line lists the same lines (checked apart); here they stand in pages of
    // 24 rows, each waiting for a key on its 25th.
    struct Case {
        const char* what;
        const char* script;  // after the System value
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"DB3+", "{F1}", {}},
        {"DB3 with its screen procedures", "{Up}DB3{Del}{Up}MAINMENU{F1}", {"--ver", "DB3", "--menu", "MAINMENU"}},
        {"CLIPPER", "{Up}CLIPPER{F1}", {"--ver", "CLIPPER"}},
    };
    ScreenImage blank;
    blank.bytes.fill(' ');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> listing;
        {
            testing::ScratchDir dir;
            testing::CopySalesDefinition();
            ASSERT_TRUE(SaveScreenFile("SALES.SCR", blank));
            std::vector<std::string> args{"SALES"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            std::ostringstream out, err;
            ASSERT_EQ(RunCompilerBatch(args, out, err), 0) << err.str();
            std::istringstream lines(out.str());
            for (std::string line; std::getline(lines, line);) listing.push_back(line);
        }
        ASSERT_GT(listing.size(), 24u);
        ASSERT_LE(listing.size(), 48u);
        const std::string prompt = "Press any key to continue.....";
        // The companions' heading that would end a page begins the next one instead.
        const std::size_t split = listing[23] == "Companion files:" ? 23 : 24;
        std::vector<std::string> first(listing.begin(), listing.begin() + split);
        first.resize(24);
        first.push_back(prompt);
        std::vector<std::string> second(listing.begin() + split, listing.end());
        second.push_back(prompt);

        const std::string system = std::string("SALES") + c.script;
        for (const auto& [keys, page, code] : {std::tuple{system, first, -1}, std::tuple{system + "{Enter}", second, -1},
                                                std::tuple{system + "{Enter}{Enter}", second, 0}}) {
            SCOPED_TRACE(keys);
            testing::ScratchDir dir;
            testing::CopySalesDefinition();
            ASSERT_TRUE(SaveScreenFile("SALES.SCR", blank));
            ProgramRun run(keys);
            EXPECT_EQ(run.code, code);
            ExpectListingPage(run.console.video(), page);
            // The files are put in place once the whole listing is shown, not before.
            EXPECT_EQ(std::filesystem::exists("SALES.PRG"), page == second) << keys;
        }
    }
}

TEST(CompilerProgram, ListsEveryFileTheTotalAndTheCompanions) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    ProgramRun run("SALES{F1}{Enter}{Enter}");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.console.keysLeft(), 0u);
    // The second page: the companions under their heading (the first ends with the total).
    auto lines = ScreenLines(run.console.video());
    ASSERT_EQ(lines.size(), 1u + 8 + 1);
    EXPECT_EQ(lines[0], "Companion files:");
    lines.erase(lines.begin());
    EXPECT_EQ(lines[0], "  Missing  SALES.BIN     File SALES.SCR missing: cannot be built");
    EXPECT_EQ(lines[1], "  Written  QFMM.BIN      the screen module of the main menu");
    EXPECT_EQ(lines[2], "  Written  ROZAV.BIN     the screen module of options R, L and M");
    EXPECT_EQ(lines[3], "  Written  VAVERE.BIN    the screen module of the sort/select program");
    EXPECT_EQ(lines[4], "  Written  RAZEZAVU.BIN  the screen module shown while sorting");
    EXPECT_EQ(lines[5], "  Written  VAVERE.PRG    the sort/select program of option S");
    EXPECT_EQ(lines[6], "  Written  SALES.FRM     the report form of option R");
    EXPECT_EQ(lines[7], "  Written  SALES.LBL     the label form of option L");
    EXPECT_EQ(lines.back(), "Press any key to continue.....");
    for (const char* file : {"SALES.PRG", "SALES.PRC", "CUSTOMER.DBF", "CUSTOMER.DBT", "VAVERE.PRG", "QFMM.BIN",
                             "ROZAV.BIN", "VAVERE.BIN", "RAZEZAVU.BIN", "SALES.FRM", "SALES.LBL"})
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

TEST(CompilerProgram, DriveInTheName) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    ProgramRun firstPage("B:SALES{F1}");
    const auto lines = ScreenLines(firstPage.console.video());
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.rfind("Creating SALES.PRG ", 0) == 0; }),
              lines.end());
    ProgramRun run("B:SALES{F1}{Enter}{Enter}");
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(std::filesystem::exists("SALES.PRG"));
    const std::string prc = testing::ScratchDir::Read("SALES.PRC");
    EXPECT_NE(prc.find("* Module             : SALES.FMT\r\n"), std::string::npos);
    EXPECT_EQ(prc.find("B:"), std::string::npos);
}

TEST(CompilerProgram, MissingSystemDefinitionCompilesEveryModule) {
    testing::ScratchDir dir;
    std::filesystem::copy_file(std::filesystem::path(QF_FIXTURES) / "SALES.FLD", "SALES.FLD");
    {
        ProgramRun firstPage("SALES{F1}");
        const auto lines = ScreenLines(firstPage.console.video());
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[1], "Building new database .DBF");
    }
    ProgramRun run("SALES{F1}{Enter}{Enter}");
    EXPECT_EQ(run.code, 0);
    const std::string prc = testing::ScratchDir::Read("SALES.PRC");
    for (const char* code : {"ST2", "FMT", "PUB", "CAL", "INT", "STO", "REP", "REL", "ADD", "UPD", "DIS", "FND",
                             "RPT", "LAB", "MM ", "VAL", "HLP"})
        EXPECT_NE(prc.find(std::string("PROCEDURE ") + code + "\r\n"), std::string::npos) << code;
    EXPECT_NE(prc.find("* System             : \r\n"), std::string::npos);
    EXPECT_NE(prc.find("* Copyright (c)  by \r\n"), std::string::npos);
}

TEST(CompilerProgram, FlagOneOffStillWritesTheProcedureFile) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    SystemDef system;
    ReadSystem(system, "SALES");
    for (int k = 1; k <= 17; ++k) system.flag(k) = "N";
    WriteSystem(system, "SALES");
    ProgramRun run("SALES{F1}{Enter}");
    EXPECT_EQ(run.code, 0);
    EXPECT_FALSE(std::filesystem::exists("SALES.PRG"));
    ASSERT_TRUE(std::filesystem::exists("SALES.PRC"));
    const auto lines = ScreenLines(run.console.video());
    // database lines, IND, total, the companions with their heading, press any key
    ASSERT_EQ(lines.size(), 3u + 1 + 1 + 7 + 1);
    EXPECT_EQ(lines[3].substr(0, 19), "Creating SALES.IND ");
}

TEST(CompilerProgram, MemoFirstFieldStopsWithItsMessages) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    testing::MakeFirstFieldMemo();
    ProgramRun waiting("SALES{F1}");
    EXPECT_EQ(waiting.code, -1) << "ended without waiting for a key";
    ProgramRun run("SALES{F1}{Enter}");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.console.keysLeft(), 0u);
    const auto lines = ScreenLines(run.console.video());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "Creating SALES.ADD First field cannot be memo field!");
    EXPECT_EQ(lines[lines.size() - 2], "Please fix and recompile.");
    EXPECT_EQ(lines.back(), "Press any key to continue.....");
    const std::string prc = testing::ScratchDir::Read("SALES.PRC");
    EXPECT_NE(prc.find("   First field cannot be memo field.\r\n"), std::string::npos);
    EXPECT_EQ(prc.find("PROCEDURE UPD"), std::string::npos);
}

TEST(CompilerProgram, RefusedDefinitionListsItsFaultsWaitsAndWritesNothing) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    testing::ChangeFields([](FieldTable& fields) {
        fields.slot(2).fieldName = "1ST";
        fields.slot(5).fieldType = "L";
    });
    testing::WriteEarlierApplication();
    const auto before = testing::DirectoryContents();
    ProgramRun waiting("SALES{Down}Y{F1}");
    EXPECT_EQ(waiting.code, -1) << "ended without waiting for a key";
    ProgramRun run("SALES{Down}Y{F1}{Enter}");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.console.keysLeft(), 0u);
    EXPECT_EQ(ScreenLines(run.console.video()),
              (std::vector<std::string>{"Field 2 \"1ST\": Name must start with a letter",
                                        "Field 5 \"NOTES\": Logical must be 1 position",
                                        "Press any key to continue....."}));
    EXPECT_EQ(testing::DirectoryContents(), before);
}

// The procedures one compilation of the fixture lists, in order, after the changes made.
std::vector<std::string> ListedProcedures(const std::function<void(SystemDef&, FieldTable&)>& change) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    SystemDef system;
    ReadSystem(system, "SALES");
    FieldTable fields;
    ReadFields(fields, "SALES");
    change(system, fields);
    WriteSystem(system, "SALES");
    WriteFields(fields, "SALES");

    Compilation c;
    std::string listing;
    c.report = [&listing](const std::string& text) { listing += text; };
    SetSystemValue(c, "SALES");
    LoadDefinition(c, kMaxFields);
    EXPECT_EQ(GenerateSystem(c, std::tm{}).end, GenerationEnd::Completed);
    std::vector<std::string> codes;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Creating SALES.", 0) == 0) codes.push_back(line.substr(15, line.find(' ', 15) - 15));
    return codes;
}

TEST(CompilerGeneration, EachModuleFlagGovernsItsProcedure) {
    const std::vector<std::string> all{"PRG", "ST2", "IND", "FMT", "PUB", "CAL", "INT", "STO", "REP", "REL",
                                       "ADD", "UPD", "DIS", "FND", "RPT", "LAB", "MM",  "VAL", "HLP"};
    EXPECT_EQ(ListedProcedures([](SystemDef&, FieldTable&) {}), all);
    const std::pair<int, std::vector<std::string>> flags[] = {
        {1, {"PRG", "ST2", "ADD"}}, {2, {"CAL"}},  {3, {"DIS"}},  {4, {"FMT"}},  {5, {"FND"}},  {6, {"HLP"}},
        {7, {"INT"}},               {8, {"LAB"}},  {9, {"MM"}},   {10, {"PUB"}}, {11, {"REP"}}, {12, {"RPT"}},
        {14, {"STO"}},              {15, {"UPD"}}, {16, {"VAL"}}, {17, {"REL"}}};
    for (const auto& [flag, codes] : flags) {
        SCOPED_TRACE(flag);
        std::vector<std::string> expected = all;
        for (const std::string& code : codes) std::erase(expected, code);
        EXPECT_EQ(ListedProcedures([flag](SystemDef& s, FieldTable&) { s.flag(flag) = "N"; }), expected);
    }
    // SRT (flag 13) is a main-menu option, not a procedure.
    EXPECT_EQ(ListedProcedures([](SystemDef& s, FieldTable&) { s.flag(13) = "N"; }), all);
}

TEST(CompilerGeneration, IndexProcedureOnlyForAnIndexedSystem) {
    const auto codes = ListedProcedures([](SystemDef&, FieldTable& fields) {
        for (int n = 1; n <= fields.fieldCount; ++n) fields.slot(n).origin = "F";
    });
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[2], "FMT");  // after PRG and ST2
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "IND"), 0);
}

TEST(CompilerProgram, Db3WithoutScreenFileStopsAfterTheProcedures) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    ProgramRun run("SALES{Up}DB3{Del}{F1}");
    EXPECT_EQ(run.code, 0);
    const auto lines = ScreenLines(run.console.video());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "File SALES.SCR missing");
    EXPECT_EQ(run.console.outsideText, "File SALES.SCR missing\n");
    EXPECT_NE(testing::ScratchDir::Read("SALES.PRC").find("PROCEDURE VAL\r\n"), std::string::npos);
}

TEST(CompilerProgram, Db3WithScreenFileWritesTheScreenProcedures) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    ScreenImage image;
    for (int row = 1; row <= 24; ++row)
        for (int column = 1; column <= 80; ++column) image.character(row, column) = ' ';
    ASSERT_TRUE(SaveScreenFile("SALES.SCR", image));
    ProgramRun run("SALES{Up}DB3{Del}{Up}MYMENU{F1}{Enter}{Enter}");
    EXPECT_EQ(run.code, 0);
    const std::string prc = testing::ScratchDir::Read("SALES.PRC");
    EXPECT_NE(prc.find("PROCEDURE DB3\r\n"), std::string::npos);
    EXPECT_NE(prc.find("PROCEDURE QFO\r\n"), std::string::npos);
    EXPECT_NE(prc.find("PROCEDURE MYMENU  \r\n"), std::string::npos);
    EXPECT_EQ(ScreenLines(run.console.video()).back(), "Press any key to continue.....");
}

}  // namespace
}  // namespace qf
