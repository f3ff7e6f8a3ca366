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

// A table with these names in slots 1, 2, ...; the rest blank.
FieldTable Named(std::initializer_list<const char*> names, int fieldCount) {
    FieldTable table;
    int k = 0;
    for (const char* name : names) table.slot(++k).fieldName = name;
    table.fieldCount = fieldCount;
    return table;
}

TEST(FieldSlots, DefaultNameIsOneNoOtherSlotHolds) {
    struct Case {
        const char* what;
        FieldTable table;
        int k;
        const char* name;
    };
    const Case cases[] = {
        {"F_k when free", Named({"F_1", "F_2"}, 2), 3, "F_3    "},
        {"the slot's own name does not count", Named({"F_1", "F_2", "F_3"}, 2), 3, "F_3    "},
        {"F_k held by a field: the first free one", Named({"F_2", "F_3", "F_4", ""}, 3), 4, "F_1    "},
        {"held case-blind and trimmed", Named({"f_3", " F_1 ", ""}, 2), 3, "F_2    "},
        {"a free slot's name counts too", Named({"F_3", "", "F_2", "F_1"}, 1), 2, "F_4    "},
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultFieldName(c.table, c.k), c.name) << c.what;

    FieldTable full;  // 63 other slots hold F_1 to F_64 but one
    for (int k = 1; k <= kMaxFields; ++k) full.slot(k).fieldName = "F_" + std::to_string(k == 40 ? 64 : k);
    EXPECT_EQ(DefaultFieldName(full, 64), "F_40   ");
}

TEST(FieldSlots, ResetNamesNeverRepeatAName) {
    const SystemDef system = NewDesignSystem();
    FieldTable table;
    table.slot(5).fieldName = "F_1    ";  // left from an earlier design
    ClearFieldTable(table, system);
    EXPECT_EQ(table.slot(1).fieldName, "F_1    ");
    EXPECT_EQ(table.slot(5).fieldName, "F_5    ");

    // A loaded design whose first field is named F_3; the free slots after it.
    table.fieldCount = 1;
    table.slot(1).fieldName = "F_3    ";
    table.slot(9).fieldName = "F_4    ";  // left from before the load
    ResetFreeSlots(table, system);
    EXPECT_EQ(table.slot(2).fieldName, "F_2    ");
    EXPECT_EQ(table.slot(3).fieldName, "F_1    ");
    EXPECT_EQ(table.slot(4).fieldName, "F_4    ");
    EXPECT_EQ(table.slot(9).fieldName, "F_9    ");
}

TEST(FieldSlots, TakeFreeSlotKeepsItsNameUnlessAFieldTookIt) {
    const SystemDef system = NewDesignSystem();
    FieldTable table;
    ClearFieldTable(table, system);
    EXPECT_EQ(TakeFreeSlot(table).fieldName, "F_1    ");
    EXPECT_EQ(table.fieldCount, 1);
    table.slot(1).fieldName = "f_3    ";  // renamed after slot 3 got its default name
    EXPECT_EQ(TakeFreeSlot(table).fieldName, "F_2    ");
    FieldDef& third = TakeFreeSlot(table);
    EXPECT_EQ(&third, &table.slot(3));
    EXPECT_EQ(third.fieldName, "F_1    ");
    EXPECT_EQ(table.fieldCount, 3);
}

}  // namespace
}  // namespace qf
