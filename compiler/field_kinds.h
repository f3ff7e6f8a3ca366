#pragma once
// What the generated text makes of a field, by its origin and type.
#include "common/defstore.h"

namespace qf {

// Origin 0-9: a file field that is part of the index key at that position.
inline bool IsKeyField(const FieldDef& field) {
    return field.origin.size() == 1 && field.origin.str()[0] >= '0' && field.origin.str()[0] <= '9';
}
// A field of the database: a file field, a display field or a key field (not calculated).
inline bool IsDatabaseField(const FieldDef& field) {
    return field.origin == "F" || field.origin == "D" || IsKeyField(field);
}
// Every field but a memo has its memory variable MA_name.
inline bool HasVariable(const FieldDef& field) { return field.fieldType != "M"; }

}  // namespace qf
