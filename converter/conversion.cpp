#include "converter/conversion.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/field_checks.h"
#include "common/field_slots.h"
#include "common/platform/dos_files.h"
#include "common/text_util.h"

namespace qf {

namespace {

// What a date field of the captured form shows while it is empty.
constexpr const char* kEmptyDate = "  /  /  ";
constexpr const char* kMemoText = "MEMO";

bool IsFieldCell(const ScreenImage& image, int row, int column) {
    return image.attribute(row, column) == kCapturedFieldAttr;
}

// The initial value is an expression of the generated program (STORE value TO MA_name),
// so what the form showed becomes a string constant: in double quotes, else in single
// quotes or brackets; a text that holds all three is left out.
std::string ShownTextConstant(const std::string& text) {
    const std::string shown = text.substr(0, decltype(FieldDef::initialValue)::capacity - 2);
    for (const auto& [open, close] : {std::pair{'"', '"'}, std::pair{'\'', '\''}, std::pair{'[', ']'}}) {
        if (shown.find(open) == std::string::npos && shown.find(close) == std::string::npos) {
            return open + shown + close;
        }
    }
    return "";
}

// The type the text of a field shows, and the initial value a character field takes.
void TakeTypeFromText(FieldDef& field, const std::string& text) {
    if (text == kEmptyDate && field.length == 8) {
        field.fieldType = "D";
    } else if (text == kMemoText) {
        field.fieldType = "M";
    } else {
        field.fieldType = "C";
        const std::string shown = text.find_first_not_of(' ') == std::string::npos ? "" : ShownTextConstant(text);
        if (!shown.empty()) field.initialValue = shown;
    }
}

ConversionResult Ended(ConversionEnd end, int fieldCount) {
    ConversionResult result;
    result.end = end;
    result.fieldCount = fieldCount;
    return result;
}

}  // namespace

ConversionNames ConversionNamesOf(const std::string& screenEntry) {
    ConversionNames names;
    names.screenName = Trim(screenEntry).substr(0, 10);
    const std::size_t lastSeparator = names.screenName.find_last_of(":\\/");
    const std::size_t nameStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
    const std::size_t period = names.screenName.find('.', nameStart);
    names.imageName = period == std::string::npos ? names.screenName + ".SCR" : names.screenName;
    names.prefix = names.screenName.substr(0, period);
    names.definitionImage = names.prefix + ".SCR";
    names.systemName = names.prefix.substr(nameStart);
    return names;
}

bool ConversionNames::SavedTwice() const { return ToUpper(imageName) != ToUpper(definitionImage); }

std::string SystemNameFault(const ConversionNames& names) {
    const std::string& name = names.systemName;
    if (name.empty()) return "No name before the period in " + names.imageName;
    if (!IsDbaseName(name.substr(0, 1))) return "Name " + name + " must start with a letter";
    if (!IsDbaseName(name)) return "Name " + name + " may hold only letters, digits and _";
    if (name.size() > 8) return "Name " + name + " is longer than 8 characters";
    return "";
}

SystemDef ConvertedSystem(const std::string& systemName) {
    SystemDef system;
    system.systemName = systemName;
    system.copyrightDate = "1987";
    system.programmerName = Replicate(50, ' ');
    system.copyrightHolder = Replicate(50, ' ');
    system.systemDescription = Replicate(76, ' ');
    for (int k = 1; k <= kModuleFlagCount; ++k) system.flag(k) = "Y";
    for (FileDef& file : system.files) {
        file.databaseName = Replicate(8, ' ');
        file.indexName = Replicate(8, ' ');
        file.fileNoun = Replicate(25, ' ');
        file.recordNoun = Replicate(20, ' ');
    }
    system.files[0].databaseName = systemName;
    return system;
}

int CountFieldRuns(const ScreenImage& image) {
    int runs = 0;
    for (int row = 1; row <= 24; ++row)
        for (int column = 1; column <= kScreenColumns; ++column)
            if (IsFieldCell(image, row, column) && (column == 1 || !IsFieldCell(image, row, column - 1))) ++runs;
    return runs;
}

int ExtractField(ScreenImage& image, int row, int column, FieldTable& table, const SystemDef& system,
                 const std::function<void(int row, int column)>& marked) {
    const int start = column;
    std::string text;
    for (; column <= kScreenColumns && IsFieldCell(image, row, column); ++column) {
        image.attribute(row, column) = kNormalAttr;
        text += static_cast<char>(image.character(row, column));
        if (marked) marked(row, column);
    }
    const int k = ++table.fieldCount;
    ResetFieldDef(table, k, system);
    FieldDef& field = table.slot(k);
    field.row = static_cast<std::uint8_t>(row);
    field.column = static_cast<std::uint8_t>(start);
    field.length = static_cast<std::uint8_t>(column - start);
    TakeTypeFromText(field, text);
    return column;
}

void ScanScreen(ScreenImage& image, FieldTable& table, const SystemDef& system,
                const std::function<void(int row, int column)>& marked) {
    for (int row = 1; row <= 24; ++row)
        for (int column = 1; column <= kScreenColumns; ++column)
            if (IsFieldCell(image, row, column)) column = ExtractField(image, row, column, table, system, marked);
}

ConversionResult ConvertScreen(const std::string& screenEntry, const ParamRecord& params, int maxFields,
                               const ConversionReport& report) {
    const ConversionNames names = ConversionNamesOf(screenEntry);
    // The system, its database and the definition's files all take the one name.
    if (!SystemNameFault(names).empty()) return Ended(ConversionEnd::BadName, 0);
    const std::string imageFile = params.screenPath.str() + names.imageName;
    const std::optional<Bytes> captured = ReadFileBytes(imageFile);
    if (!captured || captured->size() < kImageBytes) return Ended(ConversionEnd::ImageNotFound, 0);
    ScreenImage image;
    std::copy_n(captured->begin(), kImageBytes, image.bytes.begin());
    // A screen the table cannot hold whole is refused before anything is written, so
    // that no field is lost without a word.
    if (const int runs = CountFieldRuns(image); runs > maxFields) return Ended(ConversionEnd::TooManyFields, runs);

    if (report.converting) report.converting(names.imageName);
    const SystemDef system = ConvertedSystem(names.systemName);
    if (report.loaded) report.loaded(image);
    FieldTable table;
    ClearFieldTable(table, system, maxFields);
    ScanScreen(image, table, system, report.marked);
    WriteFields(table, names.prefix);
    WriteSystem(system, names.prefix);
    ConversionResult result = Ended(ConversionEnd::Converted, table.fieldCount);
    result.filesWritten = {names.prefix + ".FLD", names.prefix + ".SPM"};
    if (report.written) report.written();
    const auto notSaved = [&result](const std::string& name) {
        result.end = ConversionEnd::ImageNotSaved;
        result.unsavedImage = name;
        return result;
    };
    // The definition's own image first: when it cannot be saved the capture stays as it
    // was, so that the same conversion can be run again.
    if (names.SavedTwice()) {
        if (!TryReplaceFile(params.screenPath.str() + names.definitionImage, Bytes(image.bytes.begin(), image.bytes.end())))
            return notSaved(names.definitionImage);
        result.filesWritten.push_back(names.definitionImage);
    }
    // A capture of the whole 25-row screen is 4000 bytes: what follows the 24 rows read
    // is saved back as it was.
    Bytes saved = *captured;
    std::copy(image.bytes.begin(), image.bytes.end(), saved.begin());
    if (!TryReplaceFile(imageFile, saved)) return notSaved(names.imageName);
    return result;
}

std::string ImageNotFoundLine(const std::string& imageName) { return "Screen " + imageName + " not found"; }

std::string TooManyFieldsLine(const std::string& imageName, int fieldCount, int maxFields) {
    return "Screen " + imageName + " has " + std::to_string(fieldCount) + " fields; at most " +
           std::to_string(maxFields) + " can be converted";
}

const char* const kImageNotSavedLine = "Could not save modified screen";

std::string ConvertingLine(const std::string& imageName) { return "Converting " + imageName; }

namespace {
std::string FieldCount(int count) { return std::to_string(count) + (count == 1 ? " field" : " fields"); }
}  // namespace

std::string ConvertedLine(int fieldCount, const std::string& prefix) {
    return FieldCount(fieldCount) + " converted into " + prefix + ". Press any key.";
}

std::string FieldsWrittenLine(const ConversionResult& result) {
    std::string files;
    for (std::size_t k = 0; k < result.filesWritten.size(); ++k) {
        if (k > 0) files += k + 1 == result.filesWritten.size() ? " and " : ", ";
        files += result.filesWritten[k];
    }
    return FieldCount(result.fieldCount) + " written to " + files;
}

}  // namespace qf
