#pragma once
// The application's database: an empty dBASE III file (.DBF) with one column per stored
// field of the screen, and an empty memo file (.DBT) when a field is a memo.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "common/platform/dos_files.h"
#include "common/xbase/dbf.h"
#include "compiler/compilation.h"

namespace qf {

// One column of the database, derived from a field of the screen.
using DatabaseColumn = xbase::FieldLayout;
using xbase::kDeletionFlagLength;
using xbase::kMaxRecordLength;

// Calculated fields have no column; the column of another field is named by its
// trimmed name, and a memo column is 10 long.
bool HasColumn(const FieldDef& field);
DatabaseColumn ColumnOf(const FieldDef& field);
// One column per field that has one, in table order.
std::vector<DatabaseColumn> DatabaseColumns(const FieldTable& fields);

// Makes sure the database exists under outputPath: keeps an existing one unless Replace
// is "Y" (a missing one is always built, which sets Replace to "Y"). Keeping it, deletes
// an index in the current directory whose key is not the one the application now builds;
// building, deletes the application's old index and writes the memo file. The files go
// into compilation.files when it gathers them, else are put in place before it returns.
// Reports each step through compilation.report.
void BuildDatabase(Compilation& compilation, const std::tm& today);

}  // namespace qf
