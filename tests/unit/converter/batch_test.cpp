#include "converter/batch.h"

#include <gtest/gtest.h>

#include <sstream>

#include "converter_rig.h"

namespace qf {
namespace {

using testing::CapturedImage;
using testing::ReadFieldFile;
using testing::ScratchDir;
using testing::WriteImage;

struct BatchRun {
    explicit BatchRun(const std::vector<std::string>& args) { code = RunConverterBatch(args, out, err); }
    std::ostringstream out, err;
    int code = -1;
};

TEST(ConverterBatch, ConvertsWithoutTheFrontScreen) {
    struct Case {
        std::vector<std::string> args;
        const char* image;
        const char* out;
        const char* prefix;
    };
    const Case cases[] = {
        {{"ORDERS"}, "ORDERS.SCR", "Converting ORDERS.SCR\n2 fields written to ORDERS.FLD and ORDERS.SPM\n", "ORDERS"},
        {{"orders"}, "ORDERS.SCR", "Converting ORDERS.SCR\n2 fields written to ORDERS.FLD and ORDERS.SPM\n", "ORDERS"},
        {{"ORDERS.CAP"}, "ORDERS.CAP",
         "Converting ORDERS.CAP\n2 fields written to ORDERS.FLD, ORDERS.SPM and ORDERS.SCR\n", "ORDERS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        ScratchDir dir;
        WriteImage(c.image, CapturedImage({{5, 20, "  /  /  "}, {6, 20, "X"}}));
        BatchRun run(c.args);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.out.str(), c.out);
        EXPECT_EQ(run.err.str(), "");
        EXPECT_EQ(ReadFieldFile(c.prefix).fieldCount, 2);
        // Run again: the fields are gone from the image.
        BatchRun again(c.args);
        EXPECT_EQ(again.code, 0);
        EXPECT_NE(again.out.str().find("0 fields written"), std::string::npos);
    }
}

TEST(ConverterBatch, OneField) {
    ScratchDir dir;
    WriteImage("A.SCR", CapturedImage({{5, 20, "X"}}));
    BatchRun run({"A"});
    EXPECT_EQ(run.out.str(), "Converting A.SCR\n1 field written to A.FLD and A.SPM\n");
}

TEST(ConverterBatch, Failures) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int code;
        const char* err;  // the start of standard error
    };
    const Case cases[] = {
        {"no image", {"ORDERS"}, 1, "qfconv: Screen ORDERS.SCR not found\n"},
        {"not a dBASE name", {"my-form.cp"}, 1,
         "qfconv: Name MY-FORM may hold only letters, digits and _; nothing was written\n"},
        {"no name", {}, 2, "qfconv: no definition name given\nTry 'qfconv --help' for more information.\n"},
        {"two names", {"A", "B"}, 2, "qfconv: only one definition name may be given"},
        {"an option", {"--ver"}, 2, "qfconv: unknown option \"--ver\"\n"},
        {"too long", {"ABCDEFGHIJK"}, 2, "qfconv: the definition name must be 1 to 10 characters"},
        {"a blank", {"A B"}, 2, "qfconv: the definition name must be 1 to 10 characters"},
        {"empty", {""}, 2, "qfconv: the definition name must be 1 to 10 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        BatchRun run(c.args);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.err.str().rfind(c.err, 0), 0u) << run.err.str();
        EXPECT_EQ(run.out.str(), "");
        EXPECT_TRUE(ScratchDir::Entries().empty());
    }
}

TEST(ConverterBatch, TooManyFieldsWritesNothing) {
    ScratchDir dir;
    std::vector<testing::Painted> runs;
    for (int k = 0; k < 65; ++k) runs.push_back({1 + k / 40, 1 + 2 * (k % 40), "R"});
    const ScreenImage captured = CapturedImage(runs);
    WriteImage("ORDERS.SCR", captured);
    BatchRun run({"ORDERS"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out.str(), "");
    EXPECT_EQ(run.err.str(),
              "qfconv: Screen ORDERS.SCR has 65 fields; at most 64 can be converted; nothing was written\n");
    EXPECT_EQ(ScratchDir::Entries(), std::vector<std::string>{"ORDERS.SCR"});
    EXPECT_TRUE(testing::ReadImage("ORDERS.SCR") == captured);
}

TEST(ConverterBatch, ImageNotSavedAgain) {
    ScratchDir dir;
    WriteImage("ORDERS.SCR", CapturedImage({{5, 20, "X"}}));
    std::filesystem::permissions("ORDERS.SCR", std::filesystem::perms::owner_read);
    BatchRun run({"ORDERS"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out.str(), "Converting ORDERS.SCR\n1 field written to ORDERS.FLD and ORDERS.SPM\n");
    EXPECT_EQ(run.err.str(), "qfconv: Could not save modified screen ORDERS.SCR\n");
}

TEST(ConverterBatch, DefinitionThatCannotBeWritten) {
    ScratchDir dir;
    WriteImage("ORDERS.SCR", CapturedImage({{5, 20, "X"}}));
    std::filesystem::create_directory("ORDERS.FLD");
    BatchRun run({"ORDERS"});
    EXPECT_EQ(run.code, 5);
    EXPECT_EQ(run.err.str().rfind("Runtime error 5 at ", 0), 0u) << run.err.str();
}

}  // namespace
}  // namespace qf
