// A converted screen is a definition like any other: the designer loads it and the
// compiler writes its application.
#include <gtest/gtest.h>

#include <ctime>

#include "compiler/generation.h"
#include "converter/conversion.h"
#include "converter_rig.h"
#include "tests/unit/designer/form_rig.h"
#include "tests/unit/runner/application_rig.h"

namespace qf {
namespace {

using testing::CapturedImage;
using testing::ScratchDir;
using testing::WriteImage;

struct RoundTrip {
    const char* capture;  // the captured file
    const char* entry;    // what is typed on the converter's front screen
    const char* name;     // the name loaded in the designer and compiled
};

void PrintTo(const RoundTrip& t, std::ostream* out) { *out << t.entry; }

class ConvertedScreen : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ConvertedScreen, LoadsInTheDesignerAndCompiles) {
    const RoundTrip& t = GetParam();
    const std::string name = t.name;
    ScratchDir dir;
    const ScreenImage captured = CapturedImage({{4, 3, "Name:", 0x07},
                                                {4, 10, "                    "},
                                                {5, 3, "Since:", 0x07},
                                                {5, 10, "  /  /  "},
                                                {6, 10, "ACTIVE"},
                                                {7, 10, "MEMO"}});
    WriteImage(t.capture, captured);
    ASSERT_EQ(ConvertScreen(t.entry, ParamRecord{}, kMaxFields, {}).end, ConversionEnd::Converted);

    testing::DesignerRig rig;
    rig.Run([&] { rig.d.CommandLoad(); }, name + "{Enter}");
    ASSERT_FALSE(rig.scriptRanOut);
    EXPECT_EQ(rig.d.loadedName, name);
    ASSERT_EQ(rig.d.fieldTable.fieldCount, 4);
    EXPECT_EQ(rig.d.system.systemName, name);
    EXPECT_EQ(rig.d.system.files[0].databaseName, name);
    EXPECT_EQ(rig.d.fieldTable.slot(2).fieldType, "D");
    EXPECT_EQ(rig.d.fieldTable.slot(3).initialValue, "\"ACTIVE\"");
    EXPECT_EQ(rig.d.fieldTable.slot(4).fieldType, "M");
    // The designer shows the fields as its own: marker cells where the runs were.
    EXPECT_EQ(rig.Text(4, 3, 7), "Name:");
    EXPECT_EQ(rig.Text(4, 10, 29), std::string(20, '\xFE'));
    EXPECT_EQ(rig.Text(7, 10, 13), "\xFE\xFE\xFE\xFE");
    EXPECT_EQ(rig.d.FieldAt(6, 12), 3);

    Compilation c;
    std::string listing;
    c.report = [&listing](const std::string& text) { listing += text; };
    SetSystemValue(c, name);
    LoadDefinition(c, kMaxFields);
    EXPECT_EQ(GenerateSystem(c, std::tm{}).end, GenerationEnd::Completed) << listing;
    for (const char* extension : {".DBF", ".DBT", ".PRG", ".PRC"})
        EXPECT_TRUE(std::filesystem::exists(name + extension)) << extension << "\n" << listing;
    // The application opens the database it was given.
    EXPECT_NE(ScratchDir::Read(name + ".PRG").find("USE " + name + "\r\n"), std::string::npos);
    EXPECT_NE(ScratchDir::Read(name + ".PRC").find("F_3"), std::string::npos);

    // Add starts a record with what the form showed in the field (the screen keeps that
    // text as well), and the record stored holds it.
    std::ostringstream out, err;
    ASSERT_EQ(RunCompilerBatch({name, "--ver", "DB3", "--replace"}, out, err), 0) << err.str();
    testing::KeysThenStop console("AACME{C-w}{Enter} {C-w}Q");
    std::string screen;
    const int ended = testing::RunApplication(console, name);
    for (int row = 1; row <= 25; ++row) screen += RowText(console.video(), row) + "\n";
    EXPECT_EQ(ended, 0) << screen;
    auto table = xbase::Table::Open(name + ".DBF");
    ASSERT_EQ(table->recordCount(), 1u) << screen;
    EXPECT_EQ(table->fieldText(1, 2), "ACTIVE") << screen;
}

INSTANTIATE_TEST_SUITE_P(Captures, ConvertedScreen,
                         ::testing::Values(RoundTrip{"ORDERS.SCR", "ORDERS", "ORDERS"},
                                           RoundTrip{"SUPPL.CAP", "SUPPL.CAP", "SUPPL"}),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qf
