// The default manual template printed for the example definition, against the manual
// kept in tests/fixtures/expected/MEMBERS.MAN (read as a user would when it was
// written). QF_WRITE_EXPECTED=1 writes the file again, so a change shows as its diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../../support/calendar_date.h"
#include "common/defstore.h"
#include "documenter/manual.h"
#include "documenter/text_lines.h"
#include "manual_rig.h"
#include "tests/support/scratch_dir.h"

namespace qf {
namespace {

std::string ReadBinary(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ExampleManual, DefaultTemplateForTheExample) {
    const std::filesystem::path source(QF_SOURCE_DIR);
    testing::ScratchDir dir;
    for (const char* file : {"MEMBERS.SPM", "MEMBERS.FLD", "MEMBERS.Spr"})
        std::filesystem::copy_file(source / "examples" / file, file);
    SystemDef system;
    FieldTable fields;
    ReadSystem(system, "MEMBERS");
    ReadFields(fields, "MEMBERS", kMaxFields);

    testing::CollectedOutput output;
    std::vector<std::string> screen;
    ManualPrinter printer(system, fields, testing::Date(1988, 6, 15), output,
                          [&screen](const std::string& line) { screen.push_back(line); });
    printer.Start();
    // The template read as qfdoc reads it.
    const std::string templateText = ReadBinary(source / "examples" / "REZEZU.DAT");
    for (const std::string& line : TextLines(Bytes(templateText.begin(), templateText.end())))
        printer.ProcessLine(line);
    printer.Finish();
    EXPECT_TRUE(screen.empty()) << screen.front();

    const std::filesystem::path expected = source / "tests" / "fixtures" / "expected" / "MEMBERS.MAN";
    if (std::getenv("QF_WRITE_EXPECTED")) {
        std::ofstream(expected, std::ios::binary) << output.bytes;
        return;
    }
    const std::vector<std::string> actual = testing::OutputLines(output.bytes),
                                   wanted = testing::OutputLines(ReadBinary(expected));
    for (std::size_t i = 0; i < std::max(actual.size(), wanted.size()); ++i) {
        EXPECT_EQ(i < actual.size() ? actual[i] : "<missing>", i < wanted.size() ? wanted[i] : "<missing>")
            << "line " << i + 1;
    }
    EXPECT_EQ(output.bytes, ReadBinary(expected));
    // No line of the manual is wider than its page.
    for (const std::string& line : actual) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
}  // namespace qf
