#include "compiler/batch.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "common/platform/runtime_error.h"
#include "compiler/compiler.h"
#include "compiler_test_support.h"

namespace qf {
namespace {

struct BatchRun {
    explicit BatchRun(const std::vector<std::string>& args) { code = RunCompilerBatch(args, out, err); }
    std::ostringstream out;
    std::ostringstream err;
    int code = 0;
};

// The database without the three date bytes of its header (the two runs need not share
// a date).
std::string WithoutDate(std::string dbf) {
    if (dbf.size() < 4) return dbf;
    dbf.replace(1, 3, 3, '\0');
    return dbf;
}

TEST(CompilerBatch, RefusesBadArguments) {
    const std::vector<std::vector<std::string>> cases{
        {},
        {"--replace"},
        {"SALES", "OTHER"},
        {"SALES", "--ver"},
        {"SALES", "--ver", "DB4"},
        {"SALES", "--menu"},
        {"SALES", "--menu", "NINECHARS"},
        {"SALES", "--menu", "A B"},
        {"SALES", "--menu", "A;B"},
        {"SALES", "--menu", "1MENU"},
        {"SALES", "--menu", "_MENU"},
        {"SALES", "--menu", ""},
        {"SALES", "--menu", "fmt"},
        {"SALES", "--menu", "MM"},
        {"SALES", "--menu", "QFO"},
        {"SALES", "--fast"},
        {"ELEVENCHARS"},
        {""},
    };
    for (const auto& args : cases) {
        testing::ScratchDir dir;
        testing::CopySalesDefinition();
        BatchRun run(args);
        SCOPED_TRACE(run.err.str());
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err.str().substr(0, 8), "qfcomp: ");
        EXPECT_TRUE(run.out.str().empty());
        EXPECT_EQ(testing::ScratchDir::Entries(), (std::vector<std::string>{"SALES.FLD", "SALES.SPM"}));
    }
}

TEST(CompilerBatch, MenuNameMessages) {
    const std::pair<const char*, const char*> cases[] = {
        {"A;B", "qfcomp: --menu needs a name of a letter and up to 7 letters, digits or _, not \"A;B\"\n"},
        {"NINECHARS", "qfcomp: --menu needs a name of a letter and up to 7 letters, digits or _, not \"NINECHARS\"\n"},
        {"Db3", "qfcomp: --menu cannot be DB3, the name of a generated procedure\n"},
    };
    for (const auto& [menu, message] : cases) {
        testing::ScratchDir dir;
        BatchRun run({"SALES", "--menu", menu});
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err.str(), std::string(message) + "Try 'qfcomp --help' for more information.\n");
    }
}

TEST(CompilerBatch, MenuTakesEveryDbaseNameOfEightCharacters) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    BatchRun run({"SALES", "--menu", "my_menu1"});
    EXPECT_EQ(run.code, 0) << run.err.str();
    EXPECT_NE(testing::ScratchDir::Read("SALES.PRG").find("MY_MENU1"), std::string::npos);
}

TEST(CompilerBatch, RefusedDefinitionListsItsFaultsAndWritesNothing) {
    struct Case {
        const char* what;
        std::function<void(FieldTable&)> change;
        const char* listing;
    };
    const Case cases[] = {
        {"a name with a blank", [](FieldTable& f) { f.slot(2).fieldName = "A B"; },
         "Field 2 \"A B\": Name may hold only letters, digits and _\n"},
        {"a calculated field named as another",
         [](FieldTable& f) { f.slot(4).fieldName = "amount"; }, "Field 4 \"amount\": Name is used by field 3\n"},
        {"decimals without room", [](FieldTable& f) { f.slot(3).decimals = 7; },
         "Field 3 \"AMOUNT\": 7 decimals need at least 9 positions\n"},
        {"a logical field of 20", [](FieldTable& f) { f.slot(2).fieldType = "L"; },
         "Field 2 \"NAME\": Logical must be 1 position\n"},
        {"a record of 4045 bytes",
         [](FieldTable& f) {
             for (int k = 1; k <= 16; ++k) {
                 FieldDef& added = f.slot(++f.fieldCount);
                 added = f.slot(2);
                 added.fieldName = "X" + std::to_string(k);
                 added.length = 250;
             }
         },
         "Field 21 \"X16\": Record passes 4000 bytes here (4045 bytes in all)\n"},
        {"two faults",
         [](FieldTable& f) {
             f.slot(1).fieldName = "1ST";
             f.slot(5).fieldName = "NAME";
         },
         "Field 1 \"1ST\": Name must start with a letter\nField 5 \"NAME\": Name is used by field 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::ScratchDir dir;
        testing::CopySalesDefinition();
        testing::ChangeFields(c.change);
        testing::WriteEarlierApplication();
        const auto before = testing::DirectoryContents();
        BatchRun run({"SALES", "--replace"});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out.str(), c.listing);
        EXPECT_EQ(run.err.str(), "");
        EXPECT_EQ(testing::DirectoryContents(), before);
    }
}

// A definition saved before: a date bound passed over holds its mask and a numeric
// field's default picture "#" a position. The compiler writes no bound for the mask and
// the default picture with the field's decimals, also for a picture left blank; a
// picture of the user's own that shows none of its decimals is compiled with a warning.
TEST(CompilerBatch, StoredDefaultsAndAPictureWithoutItsDecimals) {
    struct Case {
        const char* what;
        const char* taxPicture;
        const char* warning;
        const char* taxLine;
    };
    const Case cases[] = {
        {"an own picture without the point", "@Z 99999999",
         "Warning: Field 4 \"TAX\": picture has no point for 2 decimals\n", "@10,19 SAY MA_TAX     PICTURE \"@Z 99999999\""},
        {"a picture left blank", "", "", "@10,19 SAY MA_TAX     PICTURE \"#####.##\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::ScratchDir dir;
        testing::CopySalesDefinition();
        testing::ChangeFields([&](FieldTable& f) {
            f.slot(2).fieldType = "D";
            f.slot(2).length = 8;
            f.slot(2).lowValue = "  /  /  ";
            f.slot(2).highValue = "12/31/26";
            f.slot(3).picture = "########";
            f.slot(4).picture = c.taxPicture;
        });
        BatchRun run({"SALES", "--replace"});
        EXPECT_EQ(run.code, 0) << run.err.str();
        EXPECT_EQ(run.out.str().rfind(std::string(c.warning) + "Creating database CUSTOMER\n", 0), 0u) << run.out.str();
        const std::string prc = testing::ScratchDir::Read("SALES.PRC");
        for (const std::string& line : {std::string("RANGE CTOD(\"01/01/1950\"), CTOD(\"12/31/26\")\r\n"),
                                       std::string("@8,19 GET MA_AMOUNT PICTURE \"#####.##\"  RANGE 1,9999\r\n"),
                                       std::string(c.taxLine) + "\r\n"})
            EXPECT_NE(prc.find(line), std::string::npos) << line;
    }
}

TEST(CompilerBatch, MissingDefinitionIsAnError) {
    testing::ScratchDir dir;
    BatchRun run({"NOSUCH"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.str().find("NOSUCH"), std::string::npos);
    EXPECT_TRUE(testing::ScratchDir::Entries().empty());
}

TEST(CompilerBatch, MemoFirstFieldFailsWithItsMessages) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    testing::MakeFirstFieldMemo();
    BatchRun run({"SALES"});
    EXPECT_EQ(run.code, 1);
    const std::string out = run.out.str();
    EXPECT_NE(out.find("Creating SALES.ADD First field cannot be memo field!\nPlease fix and recompile.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("lines total"), std::string::npos);
}

TEST(CompilerBatch, SameFilesAndListingAsTheFrontScreen) {
    std::string interactiveListing, prc, dbf;
    ScreenImage blank;
    blank.bytes.fill(' ');
    {
        testing::ScratchDir dir;
        testing::CopySalesDefinition();
        ASSERT_TRUE(SaveScreenFile("SALES.SCR", blank));
        // The listing takes two pages.
        ScriptedConsole console("SALES{Down}YMAIN{Down}clipper{F1}{Enter}{Enter}");
        EXPECT_THROW(Compiler(console).Run(), ProgramExit);
        for (const std::string& line : testing::ScreenLines(console.video()))
            if (line != "Press any key to continue.....") interactiveListing += line + "\n";
        prc = testing::ScratchDir::Read("SALES.PRC") + testing::ScratchDir::Read("SALES.PRG");
        dbf = testing::ScratchDir::Read("CUSTOMER.DBF");
    }
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    ASSERT_TRUE(SaveScreenFile("SALES.SCR", blank));
    BatchRun run({"sales", "--replace", "--menu", "main", "--ver", "Clipper"});
    EXPECT_EQ(run.code, 0) << run.err.str();
    EXPECT_EQ(run.err.str(), "");
    std::string listing;  // trailing blanks aside, as the screen shows them
    std::istringstream lines(run.out.str());
    for (std::string line; std::getline(lines, line);) {
        line.erase(line.find_last_not_of(' ') + 1);
        listing += line + "\n";
    }
    // The screen pages a long listing: it shows the end of what the command line prints.
    ASSERT_GE(listing.size(), interactiveListing.size());
    EXPECT_EQ(listing.substr(listing.size() - interactiveListing.size()), interactiveListing);
    EXPECT_EQ(listing.rfind("Creating database CUSTOMER\n", 0), 0u);
    EXPECT_EQ(testing::ScratchDir::Read("SALES.PRC") + testing::ScratchDir::Read("SALES.PRG"), prc);
    EXPECT_EQ(WithoutDate(testing::ScratchDir::Read("CUSTOMER.DBF")), WithoutDate(dbf));
}

TEST(CompilerBatch, KeepsAnExistingDatabaseWithoutReplace) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    testing::ScratchDir::Write("CUSTOMER.DBF", "kept");
    testing::ScratchDir::Write("CUSTOMER.DBT", "kept memos");
    testing::ScratchDir::Write("CUSTNO.NDX", "kept index");
    BatchRun run({"SALES"});
    EXPECT_EQ(run.code, 0) << run.err.str();
    EXPECT_EQ(run.out.str().substr(0, 51), "Creating database CUSTOMER\nUsing existing database\n");
    EXPECT_EQ(testing::ScratchDir::Read("CUSTOMER.DBF"), "kept");
    EXPECT_EQ(testing::ScratchDir::Read("CUSTOMER.DBT"), "kept memos");
    EXPECT_EQ(testing::ScratchDir::Read("CUSTNO.NDX"), "kept index");
}

TEST(CompilerBatch, Db3WithoutScreenFileFails) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    BatchRun run({"SALES", "--ver", "DB3"});
    EXPECT_EQ(run.code, 1);
    const std::string out = run.out.str();
    EXPECT_EQ(out.substr(out.size() - 23), "File SALES.SCR missing\n");
    EXPECT_EQ(out.find("lines total"), std::string::npos);
}

TEST(CompilerBatch, OutputPathFromTheParameterFile) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    std::filesystem::create_directory("OUT");
    ParamRecord params;
    params.outputPath = "OUT\\";
    WriteParams(params, "SALES");
    BatchRun run({"SALES"});
    EXPECT_EQ(run.code, 0) << run.err.str();
    EXPECT_TRUE(std::filesystem::exists("OUT/SALES.PRC"));
    EXPECT_TRUE(std::filesystem::exists("OUT/CUSTOMER.DBF"));
    EXPECT_TRUE(std::filesystem::exists("OUT/CUSTOMER.DBT"));
}

// Compiles the fixture in a fresh directory (with a blank screen file) and gives the
// procedure file.
std::string ProcedureFileFor(const std::string& ver) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    ScreenImage blank;
    blank.bytes.fill(' ');
    EXPECT_TRUE(SaveScreenFile("SALES.SCR", blank));
    BatchRun run({"SALES", "--ver", ver});
    EXPECT_EQ(run.code, 0) << run.err.str();
    return testing::ScratchDir::Read("SALES.PRC");
}

TEST(CompilerBatch, ClipperIsDb3WithoutTheScreenProcedures) {
    const std::string db3 = ProcedureFileFor("DB3");
    const std::string clipper = ProcedureFileFor("CLIPPER");
    ASSERT_LT(clipper.size(), db3.size());
    EXPECT_EQ(db3.substr(0, clipper.size()), clipper);
    EXPECT_EQ(db3.substr(clipper.size(), 15), "PROCEDURE DB3\r\n");
    EXPECT_EQ(clipper.find("PROCEDURE QFO"), std::string::npos);
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

void SetDatabaseName(const std::string& name) {
    SystemDef system;
    ReadSystem(system, "SALES");
    system.files[0].databaseName = name;
    WriteSystem(system, "SALES");
}

TEST(CompilerBatch, TheListingShowsStoredBytesAsGlyphs) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    SetDatabaseName("CAF\x82");
    BatchRun run({"SALES"});
    EXPECT_EQ(run.code, 0) << run.err.str();
    EXPECT_EQ(run.out.str().rfind("Creating database CAF\u00E9\n", 0), 0u) << run.out.str();
    // The file keeps the name's own bytes.
    EXPECT_TRUE(std::filesystem::exists("CAF\x82.DBF"));
}

TEST(CompilerBatch, ControlBytesOfANameNeverReachTheTerminal) {
    testing::ScratchDir dir;
    testing::CopySalesDefinition();
    SetDatabaseName("\x1B]2;X\x07");
    const std::vector<std::string> before = testing::ScratchDir::Entries();
    BatchRun run({"SALES"});
    // DOS created no file of such a name: path not found.
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(run.out.str().rfind("Creating database \u2190]2;X\u2022\n", 0), 0u) << run.out.str();
    EXPECT_EQ(run.err.str(), "Runtime error 3 at write \u2190]2;X\u2022.DBF.\n");
    for (const std::string& text : {run.out.str(), run.err.str()})
        for (char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    EXPECT_EQ(testing::ScratchDir::Entries(), before);
}

}  // namespace
}  // namespace qf
