#pragma once
// The contents a design starts from: the new-design SystemDef and the default contents
// of a FieldTable slot. Shared by the designer and the converter.
#include <string>

#include "common/defstore.h"

namespace qf {

// SystemDef of a new design: "Work    ", "1987", blank texts, "WORK    " as the first
// database name, every module flag "Y".
SystemDef NewDesignSystem();

// The default name of slot k, blank-padded to 7: "F_k" when no other slot holds that name
// (a field or a free slot, which becomes a field later), else the first "F_j" none holds.
std::string DefaultFieldName(const FieldTable& table, int k);
// Slot k (1-64) gets its defaults: DefaultFieldName, the file name taken from the first
// file slot of `system`, origin "F", type "C", blank texts, no position.
void ResetFieldDef(FieldTable& table, int k, const SystemDef& system);
// Every slot reset, fieldCount 0.
void ClearFieldTable(FieldTable& table, const SystemDef& system, int maxFields = kMaxFields);
// Slots after fieldCount reset.
void ResetFreeSlots(FieldTable& table, const SystemDef& system, int maxFields = kMaxFields);
// Slot fieldCount + 1 becomes a field (the caller checks there is one free) and is
// returned; its default name is replaced when a field was given that name since.
FieldDef& TakeFreeSlot(FieldTable& table);

}  // namespace qf
