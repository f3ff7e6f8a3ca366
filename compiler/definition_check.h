#pragma once
// The definition checked before anything is written: the database and the memory
// variables it makes must be ones dBASE accepts.
#include <string>
#include <vector>

#include "common/defstore.h"

namespace qf {

// One listing line per fault, in field order: a name that is not a dBASE name or is the
// name of an earlier field (every field has a memory variable, calculated ones too); an
// origin or a type the field form does not give (only a damaged .FLD holds one); a
// logical column not 1 long; a numeric column whose decimals leave no room for the
// digits; a record over kMaxRecordLength bytes, on the field that takes it over. Each
// line names the field: Field 3 "A B": Name may hold only letters, digits and _
// A definition without fields (its .FLD empty, missing or cut short of one record) has
// the one line "No fields are defined": ADD would have no field to tell a new record by.
std::vector<std::string> DefinitionFaults(const FieldTable& fields);

// One listing line per field the definition is compiled with but that may not do what
// was meant: a numeric field with decimals whose picture has no point shows none.
// Warning: Field 4 "PRICE": picture has no point for 2 decimals
std::vector<std::string> DefinitionWarnings(const FieldTable& fields);

}  // namespace qf
