#pragma once
// The contents a design starts from: the new-design SystemDef and the default contents
// of a FieldTable slot. Shared by the designer and the converter.
#include "common/defstore.h"

namespace qf {

// SystemDef of a new design: "Work    ", "1987", blank texts, "WORK    " as the first
// database name, every module flag "Y".
SystemDef NewDesignSystem();

// Slot k (1-64) gets its defaults: name "F_k" blank-padded to 7, the file name taken from
// the first file slot of `system`, origin "F", type "C", blank texts, no position.
void ResetFieldDef(FieldTable& table, int k, const SystemDef& system);
// Every slot reset, fieldCount 0.
void ClearFieldTable(FieldTable& table, const SystemDef& system, int maxFields = kMaxFields);
// Slots after fieldCount reset.
void ResetFreeSlots(FieldTable& table, const SystemDef& system, int maxFields = kMaxFields);

}  // namespace qf
