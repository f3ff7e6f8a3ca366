#include "common/field_slots.h"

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

void ResetFieldDef(FieldTable& table, int k, const SystemDef& system) {
    FieldDef& def = table.slot(k);
    def = FieldDef{};
    def.fieldName = PadRight("F_" + std::to_string(k), 7);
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

void ClearFieldTable(FieldTable& table, const SystemDef& system, int maxFields) {
    for (int k = 1; k <= maxFields; ++k) ResetFieldDef(table, k, system);
    table.fieldCount = 0;
}

void ResetFreeSlots(FieldTable& table, const SystemDef& system, int maxFields) {
    for (int k = table.fieldCount + 1; k <= maxFields; ++k) ResetFieldDef(table, k, system);
}

}  // namespace qf
