#include "documenter/listings.h"

#include <vector>

#include "common/field_values.h"
#include "common/platform/dos_files.h"
#include "common/text_util.h"
#include "documenter/text_lines.h"

namespace qf {

namespace {

constexpr int kLastBlockLine = 50;

char FirstCharOf(const std::string& text) { return text.empty() ? ' ' : text[0]; }

std::string OriginText(const FieldDef& field) {
    const char origin = FirstCharOf(field.origin);
    const std::string file = " on file " + Trim(field.fileName);
    if (origin == 'F') return "Database field" + file;
    if (origin == 'D') return "Display only database" + file;
    if (origin == 'C') return "Work calculation field.";
    // Key positions are shown counted from 1.
    if (origin >= '0' && origin <= '9') return "Database index field " + IntToStr(static_cast<std::int16_t>(origin - '0' + 1)) + file;
    return "";
}

std::string LengthText(const FieldDef& field) {
    if (field.length == 1) return " 1 position long";
    return " " + IntToStr(field.length) + " positions long";
}

std::string TypeText(const FieldDef& field) {
    switch (FirstCharOf(field.fieldType)) {
    case 'L': return "Logical field";
    case 'D': return "Date field";
    case 'N': return "Numeric field" + LengthText(field) +
                     (field.decimals != 0 ? " with " + IntToStr(field.decimals) + " decimals" : "");
    case 'C': return "Character field" + LengthText(field);
    case 'M': return "Memo";
    default: return "";
    }
}

std::string RangeText(const FieldDef& field) {
    std::string range;
    if (BoundGiven(field, field.lowValue)) range += "Minimum value allowed: " + field.lowValue.str() + "  ";
    if (BoundGiven(field, field.highValue)) range += "Maximum value allowed: " + field.highValue.str();
    return range;
}

void PrintFieldBlock(PrintState& print, const FieldDef& field) {
    // Lines of a block that print only when their text is not blank.
    auto printIfGiven = [&print](const std::string& label, const std::string& value, const std::string& shown) {
        if (!Trim(value).empty()) print.PrintLine(label + shown);
    };
    print.PrintLine("");
    print.PrintLine("Field NAME:   " + Trim(field.fieldName));
    printIfGiven("Description:  ", field.description, Trim(field.description));
    print.PrintLine("Field Origin: " + OriginText(field));
    print.PrintLine("Field Type:   " + TypeText(field));
    const std::string range = RangeText(field);
    if (!range.empty()) print.PrintLine(range);
    printIfGiven("Edit Function: ", field.editRule, field.editRule);
    printIfGiven("Edit Picture: ", field.picture, field.picture);
    printIfGiven("Initialized to: ", field.initialValue, field.initialValue);
    printIfGiven("Calculation: ", field.calculation, field.calculation);
}

}  // namespace

void FieldReport(PrintState& print, const FieldTable& fields) {
    print.PrintLine("There are " + IntToStr(static_cast<std::int16_t>(fields.fieldCount)) + " fields on this file.");
    for (int n = 1; n <= fields.fieldCount; ++n) {
        PrintFieldBlock(print, fields.slot(n));
        if (print.lineOnPage() > kLastBlockLine) print.NewPage();
    }
}

void FieldSummary(PrintState& print, const FieldTable& fields) {
    print.PrintLine("Field    Type Len");
    print.PrintLine("         Description");
    for (int n = 1; n <= fields.fieldCount; ++n) {
        const FieldDef& field = fields.slot(n);
        print.PrintLine(field.fieldName.str() + "  " + FirstCharOf(field.fieldType) + "   " + IntToStr(field.length));
        print.PrintLine("         " + Trim(field.description));
    }
}

void IndexSentence(PrintState& print, const FieldTable& fields) {
    if (!fields.hasKeyFields) {
        print.PrintLine("This file is not indexed");
        return;
    }
    // The key's names in their order, as a sentence writes a list: "PARTNO, DESCR".
    std::vector<std::string> names;
    for (const auto& name : fields.keyFieldNames)
        if (!Trim(name).empty()) names.push_back(Trim(name));
    print.PrintLine("This file is indexed in order by " + Join(names, ", "));
}

void PrintScreenText(PrintState& print, const std::string& systemName) {
    const std::string fileName = systemName + ".SPR";
    const auto bytes = ReadOpenedFileBytes(fileName, FileLocation("read", fileName));
    if (!bytes) {
        print.PrintLine("Screen file " + fileName + " not found!");
        return;
    }
    for (const std::string& line : TextLines(*bytes)) print.PrintLine(line);
}

}  // namespace qf
