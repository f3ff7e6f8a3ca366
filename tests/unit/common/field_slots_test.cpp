#include "common/field_slots.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(FieldSlots, NewDesignSystem) {
    const SystemDef system = NewDesignSystem();
    EXPECT_EQ(system.systemName, "Work    ");
    EXPECT_EQ(system.copyrightDate, "1987");
    EXPECT_EQ(system.programmerName, std::string(50, ' '));
    EXPECT_EQ(system.copyrightHolder, std::string(50, ' '));
    EXPECT_EQ(system.systemDescription, std::string(76, ' '));
    for (int k = 1; k <= kModuleFlagCount; ++k) EXPECT_EQ(system.flag(k), "Y") << k;
    EXPECT_EQ(system.files[0].databaseName, "WORK    ");
    EXPECT_EQ(system.files[0].indexName, std::string(8, ' '));
    EXPECT_EQ(system.files[0].fileNoun, std::string(25, ' '));
    EXPECT_EQ(system.files[0].recordNoun, std::string(20, ' '));
    for (std::size_t s = 1; s < system.files.size(); ++s) EXPECT_EQ(system.files[s].databaseName, std::string(8, ' '));
}

TEST(FieldSlots, SlotDefaultsTakeTheFirstDatabaseName) {
    SystemDef system = NewDesignSystem();
    system.files[0].databaseName = "ORDERS  ";
    FieldTable table;
    table.slot(7).row = 3;
    table.slot(7).description = "old";
    ResetFieldDef(table, 7, system);
    const FieldDef& field = table.slot(7);
    EXPECT_EQ(field.fieldName, "F_7    ");
    EXPECT_EQ(field.fileName, "ORDERS  ");
    EXPECT_EQ(field.origin, "F");
    EXPECT_EQ(field.fieldType, "C");
    EXPECT_EQ(field.decimals, 0);
    EXPECT_EQ(field.lowValue, std::string(16, ' '));
    EXPECT_EQ(field.highValue, std::string(16, ' '));
    EXPECT_EQ(field.editRule, std::string(40, ' '));
    for (const auto* text : {&field.description, &field.picture, &field.initialValue, &field.calculation})
        EXPECT_EQ(*text, std::string(76, ' '));
    EXPECT_EQ(field.row, 0);
    EXPECT_EQ(field.column, 0);
    EXPECT_EQ(field.length, 0);
    ResetFieldDef(table, 64, system);
    EXPECT_EQ(table.slot(64).fieldName, "F_64   ");
}

TEST(FieldSlots, ClearAndResetFreeSlots) {
    const SystemDef system = NewDesignSystem();
    FieldTable table;
    ClearFieldTable(table, system);
    EXPECT_EQ(table.fieldCount, 0);
    EXPECT_EQ(table.slot(1).fieldName, "F_1    ");
    table.fieldCount = 2;
    table.slot(2).fieldName = "NAME   ";
    table.slot(3).fieldName = "STALE  ";
    ResetFreeSlots(table, system);
    EXPECT_EQ(table.slot(2).fieldName, "NAME   ");
    EXPECT_EQ(table.slot(3).fieldName, "F_3    ");
}

}  // namespace
}  // namespace qf
