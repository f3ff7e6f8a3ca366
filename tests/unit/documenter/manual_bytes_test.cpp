// The manual on standard output is file output, its own bytes as a file or a printer
// pipe takes them; the documenter's lines beside it are text for the terminal.
#include <gtest/gtest.h>

#include <sstream>

#include "documenter/batch.h"
#include "documenter_rig.h"
#include "tests/support/scratch_dir.h"

namespace qf {
namespace {

using testing::ScratchDir;

struct DocumenterRun {
    explicit DocumenterRun(const std::vector<std::string>& args) { code = RunDocumenterBatch(args, out, err, "PROGRAMS"); }
    std::ostringstream out;
    std::ostringstream err;
    int code = 0;
};

TEST(DocumenterManualBytes, TheManualOnStandardOutputKeepsItsControlBytes) {
    ScratchDir dir;
    testing::CopySalesDefinition();
    const std::vector<std::string> lines{"TOP \x1B[2J", "CAF\x82", "BELL \x07"};
    ScratchDir::Write("REZEZU.DAT", testing::TemplateText(lines));
    DocumenterRun run({"SALES"});
    EXPECT_EQ(run.code, 0) << run.err.str();
    EXPECT_EQ(run.out.str(), testing::PrintedManual(lines));
    EXPECT_NE(run.out.str().find("TOP \x1B[2J\r\n"), std::string::npos);
    EXPECT_EQ(run.err.str(), "Printing manual to CON\nPrinting finished\n");
}

TEST(DocumenterManualBytes, AnOutputNameDosRefusesCannotBeOpened) {
    struct Case {
        const char* output;
        const char* message;
    };
    const Case cases[] = {
        {"M\x01.TXT", "qfdoc: Cannot open output device M\u263A.TXT\n"},
        {"M\x1B[1m.TXT", "qfdoc: Cannot open output device M\u2190[1m.TXT\n"},
        {"A|B.TXT", "qfdoc: Cannot open output device A|B.TXT\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        testing::CopySalesDefinition();
        ScratchDir::Write("REZEZU.DAT", testing::TemplateText(testing::kSmallTemplate));
        DocumenterRun run({"SALES", "--output", c.output});
        EXPECT_EQ(run.code, 1) << c.output;
        EXPECT_EQ(run.err.str(), c.message);
        EXPECT_EQ(ScratchDir::Entries(), (std::vector<std::string>{"REZEZU.DAT", "SALES.FLD", "SALES.SPM"}));
    }
}

}  // namespace
}  // namespace qf
