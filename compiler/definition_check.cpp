#include "compiler/definition_check.h"

#include <map>
#include <string_view>

#include "common/field_checks.h"
#include "common/field_values.h"
#include "common/text_util.h"
#include "compiler/database.h"

namespace qf {

namespace {

std::string FieldLabel(int n, const FieldDef& field) {
    return "Field " + std::to_string(n) + " \"" + UnpaddedName(field.fieldName) + "\": ";
}

// The first field of each name (trimmed, case-blind): names are compared once each, not
// with every other field.
using FirstOfName = std::map<std::string, int>;

std::string NameFault(const FieldTable& fields, int n, FirstOfName& firstOfName) {
    const FieldDef& field = fields.slot(n);
    const std::string fault = FieldNameFault(field.fieldName);
    if (!fault.empty()) return fault;
    const int first = firstOfName.try_emplace(ToUpper(Trim(field.fieldName)), n).first->second;
    return first < n ? NameTakenFault(first) : "";
}

bool OneOf(const std::string& value, std::string_view allowed) {
    return value.size() == 1 && allowed.find(value[0]) != std::string_view::npos;
}

std::string KindFault(const FieldDef& field) {
    if (!OneOf(field.origin, kFieldOrigins)) return "Origin must be F, D, C or 0-9";
    if (!OneOf(field.fieldType, kFieldTypes)) return "Type must be C, N, L, D or M";
    return "";
}

std::string ColumnFault(const DatabaseColumn& column) {
    switch (column.type) {
        case 'L':
        case 'l': return LogicalLengthFault(column.length);
        case 'N':
        case 'n': return DecimalsFault(column.length, column.decimals);
        default: return "";
    }
}

}  // namespace

std::vector<std::string> DefinitionFaults(const FieldTable& fields) {
    if (fields.fieldCount == 0) return {"No fields are defined"};
    std::vector<std::string> faults;
    const auto add = [&](int n, const std::string& fault) {
        if (!fault.empty()) faults.push_back(FieldLabel(n, fields.slot(n)) + fault);
    };
    FirstOfName firstOfName;
    unsigned recordLength = kDeletionFlagLength;
    int overAt = 0;  // the field that takes the record over the limit
    for (int n = 1; n <= fields.fieldCount; ++n) {
        add(n, NameFault(fields, n, firstOfName));
        add(n, KindFault(fields.slot(n)));
        if (!HasColumn(fields.slot(n))) continue;
        const DatabaseColumn column = ColumnOf(fields.slot(n));
        add(n, ColumnFault(column));
        recordLength += column.length;
        if (overAt == 0 && recordLength > kMaxRecordLength) overAt = n;
    }
    if (overAt != 0)
        add(overAt, "Record passes " + std::to_string(kMaxRecordLength) + " bytes here (" +
                        std::to_string(recordLength) + " bytes in all)");
    return faults;
}

std::vector<std::string> DefinitionWarnings(const FieldTable& fields) {
    std::vector<std::string> warnings;
    for (int n = 1; n <= fields.fieldCount; ++n)
        if (const std::string warning = PictureDecimalsWarning(fields.slot(n)); !warning.empty())
            warnings.push_back("Warning: " + FieldLabel(n, fields.slot(n)) + warning);
    return warnings;
}

}  // namespace qf
