#include "documenter/batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "documenter_rig.h"

namespace qf {
namespace {

using testing::ScratchDir;

// A run with the programs' directory `programs` (beside the scratch directory's files).
struct BatchRun {
    BatchRun(const std::vector<std::string>& args, const std::string& programs = "PROGRAMS") {
        code = RunDocumenterBatch(args, out, err, programs);
    }
    std::ostringstream out;
    std::ostringstream err;
    int code = 0;
};

// A definition and a template in the current directory.
void WriteSalesAndTemplate() {
    testing::CopySalesDefinition();
    ScratchDir::Write("REZEZU.DAT", testing::TemplateText(testing::kSmallTemplate));
}

TEST(DocumenterBatch, RefusesBadArguments) {
    const std::vector<std::vector<std::string>> cases{
        {},
        {"--output", "MANUAL.TXT"},
        {"SALES", "OTHER"},
        {"SALES", "--template"},
        {"SALES", "--template", ""},
        {"SALES", "--output"},
        {"SALES", "--output", "MY FILE"},
        {"SALES", "--fast"},
        {"ELEVENCHARS"},
        {"A B"},
        {""},
    };
    for (const auto& args : cases) {
        ScratchDir dir;
        WriteSalesAndTemplate();
        const std::vector<std::string> before = ScratchDir::Entries();
        BatchRun run(args);
        SCOPED_TRACE(run.err.str());
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err.str().substr(0, 7), "qfdoc: ");
        EXPECT_NE(run.err.str().find("Try 'qfdoc --help' for more information.\n"), std::string::npos);
        EXPECT_TRUE(run.out.str().empty());
        EXPECT_EQ(ScratchDir::Entries(), before);
    }
}

TEST(DocumenterBatch, Messages) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"SALES", "--output", "MY FILE"}, "qfdoc: --output takes a name without blanks, not \"MY FILE\"\n"},
        {{"SALES", "-x"}, "qfdoc: unknown option \"-x\"\n"},
        {{}, "qfdoc: no definition name given\n"},
    };
    for (const auto& [args, message] : cases) {
        ScratchDir dir;
        BatchRun run(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err.str(), std::string(message) + "Try 'qfdoc --help' for more information.\n");
    }
}

TEST(DocumenterBatch, PrintsOnStandardOutputUnlessTold) {
    ScratchDir dir;
    WriteSalesAndTemplate();
    BatchRun run({"sales"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.str(), testing::PrintedManual(testing::kSmallTemplate));
    // The documenter's own lines keep out of the manual.
    EXPECT_EQ(run.err.str(), "Printing manual to CON\nPrinting finished\n");
    EXPECT_EQ(ScratchDir::Entries(), (std::vector<std::string>{"REZEZU.DAT", "SALES.FLD", "SALES.SPM"}));
}

TEST(DocumenterBatch, PrintsToTheOutputGiven) {
    ScratchDir dir;
    WriteSalesAndTemplate();
    ScratchDir::Write("OTHER.DAT", testing::TemplateText({"OTHER <%%FILEA>"}));
    BatchRun run({"SALES", "--template", "OTHER.DAT", "--output", "manual.txt"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.str(), "Printing manual to manual.txt\nPrinting finished\n");
    EXPECT_EQ(run.err.str(), "");
    EXPECT_EQ(ScratchDir::Read("manual.txt"), testing::PrintedManual({"OTHER <%%FILEA>"}));
}

TEST(DocumenterBatch, SameManualAsTheFrontScreen) {
    ScratchDir dir;
    WriteSalesAndTemplate();
    testing::ProgramRun screen("SALES{Up}SCREEN.TXT{F1}");
    ASSERT_EQ(screen.code, 0);
    BatchRun batch({"SALES", "--output", "BATCH.TXT"});
    ASSERT_EQ(batch.code, 0);
    EXPECT_EQ(ScratchDir::Read("BATCH.TXT"), ScratchDir::Read("SCREEN.TXT"));
}

TEST(DocumenterBatch, DefaultTemplateHereThenBesideThePrograms) {
    const std::vector<std::string> here{"FROM HERE"}, beside{"FROM BESIDE THE PROGRAMS"};
    {
        ScratchDir dir;
        testing::CopySalesDefinition();
        std::filesystem::create_directory("PROGRAMS");
        ScratchDir::Write("PROGRAMS/REZEZU.DAT", testing::TemplateText(beside));
        ScratchDir::Write("rezezu.dat", testing::TemplateText(here));  // found in any letter case
        BatchRun run({"SALES"});
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.out.str(), testing::PrintedManual(here));
    }
    {
        ScratchDir dir;
        testing::CopySalesDefinition();
        std::filesystem::create_directory("PROGRAMS");
        ScratchDir::Write("PROGRAMS/REZEZU.DAT", testing::TemplateText(beside));
        BatchRun run({"SALES"}, (dir.path() / "PROGRAMS").string());
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.out.str(), testing::PrintedManual(beside));
    }
}

TEST(DocumenterBatch, DefaultTemplateOfAnInstallation) {
    EXPECT_EQ(DefaultTemplateDirs("/usr/local/bin"),
              (std::vector<std::string>{"/usr/local/bin", "/usr/local/share/qform"}));
    EXPECT_EQ(DefaultTemplateDirs("/bin"), (std::vector<std::string>{"/bin", "/share/qform"}));
    const std::vector<std::string> beside{"FROM BESIDE THE PROGRAMS"}, installed{"FROM SHARE/QFORM"};
    {
        // Programs in PREFIX/bin, the template in PREFIX/share/qform.
        ScratchDir dir;
        testing::CopySalesDefinition();
        std::filesystem::create_directories("prefix/bin");
        std::filesystem::create_directories("prefix/share/qform");
        ScratchDir::Write("prefix/share/qform/REZEZU.DAT", testing::TemplateText(installed));
        BatchRun run({"SALES"}, (dir.path() / "prefix" / "bin").string());
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.out.str(), testing::PrintedManual(installed));
    }
    {
        // One beside the programs comes first.
        ScratchDir dir;
        testing::CopySalesDefinition();
        std::filesystem::create_directories("prefix/bin");
        std::filesystem::create_directories("prefix/share/qform");
        ScratchDir::Write("prefix/share/qform/REZEZU.DAT", testing::TemplateText(installed));
        ScratchDir::Write("prefix/bin/REZEZU.DAT", testing::TemplateText(beside));
        BatchRun run({"SALES"}, (dir.path() / "prefix" / "bin").string());
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.out.str(), testing::PrintedManual(beside));
    }
}

TEST(DocumenterBatch, Failures) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::function<void()> prepare;
        std::string message;
    };
    const Case cases[] = {
        {"no definition", {"NONE"}, [] {},
         "qfdoc: no definition NONE (neither NONE.SPM nor NONE.FLD was found)\n"},
        {"no template given", {"SALES", "--template", "NONE.DAT"}, [] {},
         "qfdoc: Input manual file NONE.DAT not found\n"},
        {"no default template", {"SALES"}, [] { std::filesystem::remove("REZEZU.DAT"); },
         "qfdoc: Input manual file REZEZU.DAT not found (neither here nor in PROGRAMS or share/qform)\n"},
        {"no directory for the output", {"SALES", "--output", "NODIR/MANUAL.TXT"}, [] {},
         "qfdoc: Cannot open output device NODIR/MANUAL.TXT\n"},
        {"no spooler for the printer", {"SALES", "--output", "lpt1"}, [] {},
         "qfdoc: Cannot open output device lpt1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteSalesAndTemplate();
        c.prepare();
        const std::vector<std::string> before = ScratchDir::Entries();
        testing::PathSetting path((dir.path() / "none").string());
        BatchRun run(c.args);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err.str(), c.message);
        EXPECT_EQ(run.out.str(), "");
        EXPECT_EQ(ScratchDir::Entries(), before);
    }
}

TEST(DocumenterBatch, TemplateNotFoundKeepsAnEarlierManual) {
    ScratchDir dir;
    testing::CopySalesDefinition();
    ScratchDir::Write("MANUAL.TXT", "printed before");
    BatchRun run({"SALES", "--output", "MANUAL.TXT"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(ScratchDir::Read("MANUAL.TXT"), "printed before");
}

TEST(DocumenterBatch, PrintsToTheSpooler) {
    ScratchDir dir;
    WriteSalesAndTemplate();
    testing::WriteSpooler(dir.path() / "bin", dir.path() / "spooled");
    testing::PathSetting path((dir.path() / "bin").string());
    BatchRun run({"SALES", "--output", "PRN"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.str(), "Printing manual to PRN\nPrinting finished\n");
    EXPECT_EQ(ScratchDir::Read("spooled"), testing::PrintedManual(testing::kSmallTemplate));
}

TEST(DocumenterBatch, WriteFailuresEndWithTheirErrorNumber) {
    {
        ScratchDir dir;
        WriteSalesAndTemplate();
        BatchRun run({"SALES", "--output", "/dev/full"});
        EXPECT_EQ(run.code, 101);
        EXPECT_EQ(run.out.str(), "Printing manual to /dev/full\n");
        EXPECT_EQ(run.err.str(), "Runtime error 101 at write \\dev\\full.\n");
    }
    {
        // Standard output that takes nothing.
        ScratchDir dir;
        WriteSalesAndTemplate();
        std::ostringstream out, err;
        out.setstate(std::ios::badbit);
        EXPECT_EQ(RunDocumenterBatch({"SALES"}, out, err, "PROGRAMS"), 101);
        EXPECT_EQ(err.str(), "Printing manual to CON\nRuntime error 101 at write standard output.\n");
    }
}

}  // namespace
}  // namespace qf
