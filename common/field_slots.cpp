#include "common/field_slots.h"

#include "common/field_checks.h"
#include "common/text_util.h"

namespace qf {

SystemDef NewDesignSystem() {
    SystemDef system;
    system.systemName = "Work    ";
    system.copyrightDate = "1987";
    system.programmerName = std::string(50, ' ');
    system.copyrightHolder = std::string(50, ' ');
    system.systemDescription = std::string(76, ' ');
    for (auto& flag : system.moduleFlags) flag = "Y";
    for (auto& file : system.files) {
        file.databaseName = std::string(8, ' ');
        file.indexName = std::string(8, ' ');
        file.fileNoun = std::string(25, ' ');
        file.recordNoun = std::string(20, ' ');
    }
    system.files[0].databaseName = "WORK    ";
    return system;
}

namespace {

std::string NumberedName(int j) { return PadRight("F_" + std::to_string(j), 7); }

bool OtherSlotHolds(const FieldTable& table, int k, const std::string& name) {
    for (int n = 1; n <= kMaxFields; ++n)
        if (n != k && SameFieldName(table.slot(n).fieldName, name)) return true;
    return false;
}

}  // namespace

std::string DefaultFieldName(const FieldTable& table, int k) {
    if (!OtherSlotHolds(table, k, NumberedName(k))) return NumberedName(k);
    // 63 other slots leave one of F_1 to F_64 free.
    int j = 1;
    while (OtherSlotHolds(table, k, NumberedName(j))) ++j;
    return NumberedName(j);
}

void ResetFieldDef(FieldTable& table, int k, const SystemDef& system) {
    FieldDef& def = table.slot(k);
    def = FieldDef{};
    def.fieldName = DefaultFieldName(table, k);
    def.fileName = system.files[0].databaseName.str();
    def.origin = "F";
    def.fieldType = "C";
    def.decimals = 0;
    def.lowValue = std::string(16, ' ');
    def.highValue = std::string(16, ' ');
    def.editRule = std::string(40, ' ');
    def.description = std::string(76, ' ');
    def.picture = std::string(76, ' ');
    def.initialValue = std::string(76, ' ');
    def.calculation = std::string(76, ' ');
    def.row = 0;
    def.column = 0;
    def.length = 0;
}

namespace {

// Slots from..maxFields reset in order; blanked first, so that names left from before
// do not count as taken.
void ResetSlotsFrom(FieldTable& table, int from, const SystemDef& system, int maxFields) {
    for (int k = from; k <= maxFields; ++k) table.slot(k) = FieldDef{};
    for (int k = from; k <= maxFields; ++k) ResetFieldDef(table, k, system);
}

}  // namespace

void ClearFieldTable(FieldTable& table, const SystemDef& system, int maxFields) {
    ResetSlotsFrom(table, 1, system, maxFields);
    table.fieldCount = 0;
}

void ResetFreeSlots(FieldTable& table, const SystemDef& system, int maxFields) {
    ResetSlotsFrom(table, table.fieldCount + 1, system, maxFields);
}

FieldDef& TakeFreeSlot(FieldTable& table) {
    const int k = ++table.fieldCount;
    FieldDef& field = table.slot(k);
    if (FieldNamed(table, field.fieldName, k) != 0) field.fieldName = DefaultFieldName(table, k);
    return field;
}

}  // namespace qf
