#include "compiler/program_writer.h"

#include <gtest/gtest.h>

#include "writer_harness.h"

namespace qf {
namespace {

using testing::WriterHarness;

TEST(ProgramWriter, EmptyProcedureCountsTwentyFourLines) {
    WriterHarness h;
    h.w().BeginModule("FMT");
    h.w().EmitHeader("SALES.FMT", "Screen Format file");
    h.w().EmitLine("RETURN");
    h.w().EndModule();
    EXPECT_EQ(h.screen, "Creating SALES.FMT   24 lines.\n");
    EXPECT_EQ(h.lines().size(), 25u);
    EXPECT_EQ(h.w().totalLines(), 24);
}

}  // namespace
}  // namespace qf
