// The files the generated application needs beside it, written after every compilation
// unless --no-companions leaves them out, each only where no file of its name exists;
// the compilation's own listing stays as it is.
#include "compiler/companions.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/screen.h"
#include "common/screen_module.h"
#include "compiler/batch.h"
#include "compiler/say_screens.h"
#include "compiler/vavere_program.h"
#include "compiler_test_support.h"
#include "sales_fixture.h"
#include "tests/support/screen_module_check.h"

namespace qf {
namespace {

using testing::ScratchDir;

struct BatchRun {
    explicit BatchRun(const std::vector<std::string>& args) { code = RunCompilerBatch(args, out, err); }
    std::ostringstream out;
    std::ostringstream err;
    int code = 0;
};

void SaveBlankScreen() {
    ScreenImage blank;
    blank.bytes.fill(' ');
    ASSERT_TRUE(SaveScreenFile("SALES.SCR", blank));
}

Bytes FileBytes(const std::string& name) {
    const std::string text = ScratchDir::Read(name);
    return Bytes(text.begin(), text.end());
}

// What the lines of the listing after "Companion files:" say: "Written SALES.FRM".
std::vector<std::string> CompanionFates(const std::string& listing) {
    std::vector<std::string> fates;
    std::istringstream in(listing.substr(listing.find("Companion files:\n") + 17));
    for (std::string fate, name, rest; in >> fate >> name && std::getline(in, rest);)
        fates.push_back(fate + " " + name);
    return fates;
}

TEST(Companions, EachDialectGetsWhatItsTextUses) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {{"--ver", "DB3+"},
         {"SALES.BIN", "QFMM.BIN", "ROZAV.BIN", "VAVERE.BIN", "RAZEZAVU.BIN", "VAVERE.PRG", "SALES.FRM",
          "SALES.LBL"}},
        {{"--ver", "DB3+", "--menu", "MAINMENU"},
         {"SALES.BIN", "MAINMENU.BIN", "ROZAV.BIN", "VAVERE.BIN", "RAZEZAVU.BIN", "VAVERE.PRG", "SALES.FRM",
          "SALES.LBL"}},
        {{"--ver", "DB3"}, {"VAVERE.PRG", "SALES.FRM", "SALES.LBL"}},
        {{"--ver", "CLIPPER"}, {"VAVERE.PRG", "SALES.FRM", "SALES.LBL", "SALES.SCP"}},
        // Still taken, for the scripts that ask for what is now always done.
        {{"--ver", "DB3", "--companions"}, {"VAVERE.PRG", "SALES.FRM", "SALES.LBL"}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        testing::CopySalesDefinition();
        SaveBlankScreen();
        std::vector<std::string> args{"SALES"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        BatchRun run(args);
        SCOPED_TRACE(c.args[1]);
        ASSERT_EQ(run.code, 0) << run.err.str();
        EXPECT_EQ(run.err.str(), "");
        std::vector<std::string> expected;
        for (const std::string& name : c.written) {
            expected.push_back("Written " + name);
            EXPECT_TRUE(std::filesystem::exists(name)) << name;
        }
        EXPECT_EQ(CompanionFates(run.out.str()), expected);
    }
}

TEST(Companions, NoCompanionsLeavesThemOutAndTheListingStaysAsItIs) {
    std::string plain;
    {
        ScratchDir dir;
        testing::CopySalesDefinition();
        SaveBlankScreen();
        BatchRun run({"SALES", "--replace", "--no-companions"});
        ASSERT_EQ(run.code, 0);
        plain = run.out.str();
        EXPECT_EQ(plain.find("Companion"), std::string::npos);
        EXPECT_EQ(ScratchDir::Entries(), (std::vector<std::string>{"CUSTOMER.DBF", "CUSTOMER.DBT", "SALES.FLD",
                                                                    "SALES.PRC", "SALES.PRG", "SALES.SCR",
                                                                    "SALES.SPM"}));
    }
    ScratchDir dir;
    testing::CopySalesDefinition();
    SaveBlankScreen();
    BatchRun run({"SALES", "--replace"});
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(run.out.str().substr(0, plain.size()), plain);
    EXPECT_EQ(run.out.str().substr(plain.size(), 17), "Companion files:\n");
}

TEST(Companions, TheEntryScreensModuleIsBuiltFromTheScreenFileWhenMissing) {
    // The module the designer's Save writes, from the saved screen with its field cells.
    ScreenImage image = testing::SalesScreen();
    image.character(5, 20) = 0xFE;
    struct Case {
        const char* what;
        bool screenFile;
        const char* existing;  // SALES.BIN there before, or nullptr
        std::vector<std::string> args;
        int code;
        const char* row;
        const char* err;
    };
    const Case cases[] = {
        {"built", true, nullptr, {}, 0, "  Written  SALES.BIN     the screen module of the entry screen\n", ""},
        {"the designer's kept", true, "designer's module", {}, 0,
         "  Kept     SALES.BIN     a file of this name is there already\n", ""},
        {"kept without a screen file", false, "designer's module", {"--companions"}, 0,
         "  Kept     SALES.BIN     a file of this name is there already\n", ""},
        {"no screen file", false, nullptr, {}, 0,
         "  Missing  SALES.BIN     File SALES.SCR missing: cannot be built\n",
         "qfcomp: File SALES.SCR missing: SALES.BIN not written\n"},
        {"no screen file, companions asked for", false, nullptr, {"--companions"}, 1,
         "  Missing  SALES.BIN     File SALES.SCR missing: cannot be built\n",
         "qfcomp: File SALES.SCR missing: SALES.BIN not written\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        testing::CopySalesDefinition();
        if (c.screenFile) {
            ASSERT_TRUE(SaveScreenFile("SALES.SCR", image));
        }
        if (c.existing) ScratchDir::Write("SALES.BIN", c.existing);
        std::vector<std::string> args{"SALES"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        BatchRun run(args);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.err.str(), c.err);
        EXPECT_NE(run.out.str().find(std::string("Companion files:\n") + c.row), std::string::npos) << run.out.str();
        if (c.existing) {
            EXPECT_EQ(ScratchDir::Read("SALES.BIN"), c.existing);
        } else if (c.screenFile) {
            EXPECT_EQ(FileBytes("SALES.BIN"), BuildScreenModule(image));
        } else {
            EXPECT_FALSE(std::filesystem::exists("SALES.BIN"));
        }
        // The rest of the companions are there all the same.
        EXPECT_TRUE(std::filesystem::exists("VAVERE.PRG"));
    }
}

TEST(Companions, EveryListingRowFitsTheScreen) {
    ScratchDir dir;
    testing::CopySalesDefinition();
    BatchRun run({"SALES", "--ver", "CLIPPER", "--menu", "MAINMENU"});
    std::istringstream lines(run.out.str());
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    ScratchDir other;
    testing::CopySalesDefinition();
    BatchRun db3plus({"SALES", "--menu", "MAINMENU"});
    std::istringstream more(db3plus.out.str());
    for (std::string line; std::getline(more, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(Companions, TheModulesHaveTheLayoutOfTheDesignersModule) {
    ScratchDir dir;
    testing::CopySalesDefinition();
    SaveBlankScreen();
    BatchRun run({"SALES"});
    ASSERT_EQ(run.code, 0) << run.err.str();
    struct Case {
        const char* file;
        const SayScreen& screen;
    };
    const Case cases[] = {{"QFMM.BIN", MenuHintScreen()},
                          {"ROZAV.BIN", OutputDefinitionScreen()},
                          {"VAVERE.BIN", SortSelectScreen()},
                          {"RAZEZAVU.BIN", SortWaitScreen()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes module = FileBytes(c.file);
        const ScreenImage image = ImageOfSayScreen(c.screen);
        EXPECT_TRUE(testing::IsScreenModuleOf(module, image));
        // Each line stands where its @ SAY puts it, in dBASE's light grey.
        for (const SayLine& line : c.screen) {
            const std::size_t at = 73 + ScreenImage::offset(line.row + 1, line.column + 1);
            ASSERT_LE(at + 2 * line.text.size(), module.size());
            for (std::size_t i = 0; i < line.text.size(); ++i) {
                EXPECT_EQ(module[at + 2 * i], static_cast<std::uint8_t>(line.text[i]));
                EXPECT_EQ(module[at + 2 * i + 1], 0x07);
            }
        }
    }
}

TEST(Companions, AFileOfTheNameIsKeptByteForByte) {
    ScratchDir dir;
    testing::CopySalesDefinition();
    ScratchDir::Write("Sales.frm", std::string("my own report\x1a", 14));
    ScratchDir::Write("VAVERE.PRG", "* my sort program\r\n");
    SaveBlankScreen();
    BatchRun run({"SALES"});
    ASSERT_EQ(run.code, 0) << run.err.str();
    EXPECT_EQ(ScratchDir::Read("Sales.frm"), std::string("my own report\x1a", 14));
    EXPECT_EQ(ScratchDir::Read("VAVERE.PRG"), "* my sort program\r\n");
    EXPECT_FALSE(std::filesystem::exists("SALES.FRM"));
    const std::string listing = run.out.str();
    EXPECT_NE(listing.find("  Kept     VAVERE.PRG    a file of this name is there already\n"), std::string::npos);
    EXPECT_NE(listing.find("  Kept     SALES.FRM     a file of this name is there already\n"), std::string::npos);
    EXPECT_NE(listing.find("  Written  SALES.LBL     "), std::string::npos);
}

TEST(Companions, ClipperScreenProceduresAreTheDb3Dialects) {
    std::string db3Procedures;
    {
        ScratchDir dir;
        testing::CopySalesDefinition();
        SaveBlankScreen();
        BatchRun run({"SALES", "--ver", "DB3"});
        ASSERT_EQ(run.code, 0);
        const std::string prc = ScratchDir::Read("SALES.PRC");
        db3Procedures = prc.substr(prc.find("PROCEDURE DB3\r\n"));
    }
    ScratchDir dir;
    testing::CopySalesDefinition();
    SaveBlankScreen();
    BatchRun run({"SALES", "--ver", "CLIPPER"});
    ASSERT_EQ(run.code, 0) << run.err.str();
    EXPECT_EQ(ScratchDir::Read("SALES.SCP"), db3Procedures);
}

TEST(Companions, ClipperWithoutTheScreenFileWritesTheRestAndFails) {
    ScratchDir dir;
    testing::CopySalesDefinition();
    BatchRun run({"SALES", "--ver", "CLIPPER", "--companions"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err.str(), "qfcomp: File SALES.SCR missing: SALES.SCP not written\n");
    EXPECT_FALSE(std::filesystem::exists("SALES.SCP"));
    EXPECT_TRUE(std::filesystem::exists("VAVERE.PRG"));
    EXPECT_TRUE(std::filesystem::exists("SALES.PRC"));
}

TEST(Companions, NoneAfterACompilationThatStops) {
    ScratchDir dir;
    testing::CopySalesDefinition();
    testing::MakeFirstFieldMemo();
    BatchRun run({"SALES"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out.str().find("Companion files:"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("VAVERE.PRG"));
    EXPECT_FALSE(std::filesystem::exists("QFMM.BIN"));
}

TEST(Companions, WrittenUnderTheOutputPath) {
    ScratchDir dir;
    testing::CopySalesDefinition();
    std::filesystem::create_directory("OUT");
    ParamRecord params;
    params.outputPath = "OUT\\";
    WriteParams(params, "SALES");
    SaveBlankScreen();
    BatchRun run({"SALES"});
    ASSERT_EQ(run.code, 0) << run.err.str();
    EXPECT_TRUE(std::filesystem::exists("OUT/SALES.BIN"));
    EXPECT_TRUE(std::filesystem::exists("OUT/VAVERE.PRG"));
    EXPECT_TRUE(std::filesystem::exists("OUT/ROZAV.BIN"));
    EXPECT_FALSE(std::filesystem::exists("VAVERE.PRG"));
}

}  // namespace
}  // namespace qf
