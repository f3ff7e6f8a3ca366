// A converted screen is a definition like any other: the designer loads it and the
// compiler writes its application.
#include <gtest/gtest.h>

#include <ctime>

#include "compiler/generation.h"
#include "converter/conversion.h"
#include "converter_rig.h"
#include "tests/unit/designer/form_rig.h"

namespace qf {
namespace {

using testing::CapturedImage;
using testing::ScratchDir;
using testing::WriteImage;

TEST(ConvertedScreen, LoadsInTheDesignerAndCompiles) {
    ScratchDir dir;
    const ScreenImage captured = CapturedImage({{4, 3, "Name:", 0x07},
                                                {4, 10, "                    "},
                                                {5, 3, "Since:", 0x07},
                                                {5, 10, "  /  /  "},
                                                {6, 10, "ACTIVE"},
                                                {7, 10, "MEMO"}});
    WriteImage("ORDERS.SCR", captured);
    ASSERT_EQ(ConvertScreen("ORDERS", ParamRecord{}, kMaxFields, {}).end, ConversionEnd::Converted);

    testing::DesignerRig rig;
    rig.Run([&] { rig.d.CommandLoad(); }, "ORDERS{Enter}");
    ASSERT_FALSE(rig.scriptRanOut);
    EXPECT_EQ(rig.d.loadedName, "ORDERS");
    ASSERT_EQ(rig.d.fieldTable.fieldCount, 4);
    EXPECT_EQ(rig.d.system.systemName, "ORDERS");
    EXPECT_EQ(rig.d.fieldTable.slot(2).fieldType, "D");
    EXPECT_EQ(rig.d.fieldTable.slot(3).initialValue, "ACTIVE");
    EXPECT_EQ(rig.d.fieldTable.slot(4).fieldType, "M");
    // The designer shows the fields as its own: marker cells where the runs were.
    EXPECT_EQ(rig.Text(4, 3, 7), "Name:");
    EXPECT_EQ(rig.Text(4, 10, 29), std::string(20, '\xFE'));
    EXPECT_EQ(rig.Text(7, 10, 13), "\xFE\xFE\xFE\xFE");
    EXPECT_EQ(rig.d.FieldAt(6, 12), 3);

    Compilation c;
    std::string listing;
    c.report = [&listing](const std::string& text) { listing += text; };
    SetSystemValue(c, "ORDERS");
    LoadDefinition(c, kMaxFields);
    EXPECT_EQ(GenerateSystem(c, std::tm{}).end, GenerationEnd::Completed) << listing;
    for (const char* file : {"ORDERS.DBF", "ORDERS.DBT", "ORDERS.PRG", "ORDERS.PRC"})
        EXPECT_TRUE(std::filesystem::exists(file)) << file << "\n" << listing;
    EXPECT_NE(ScratchDir::Read("ORDERS.PRC").find("F_3"), std::string::npos);
}

}  // namespace
}  // namespace qf
