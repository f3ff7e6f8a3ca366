#pragma once
// The stored definition: QF.PRM (ParamRecord), N.SPM (SystemDef with eight FileDef
// slots) and N.FLD (FieldDef records), byte for byte, and the in-memory FieldTable.
// Records are encoded field by field, little-endian, never by casting memory.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/platform/dos_files.h"

namespace qf {

// A text of at most N characters; anything longer is cut on assignment.
template <std::size_t N>
class CountedString {
public:
    static constexpr std::size_t capacity = N;
    CountedString() = default;
    CountedString(const std::string& text) : text_(text, 0, N) {}
    CountedString(const char* text) : CountedString(std::string(text)) {}
    CountedString& operator=(const std::string& text) { return assign(text); }
    CountedString& operator=(const char* text) { return assign(text); }
    CountedString& assign(std::string_view text) {
        text_.assign(text.substr(0, N));
        return *this;
    }
    const std::string& str() const { return text_; }
    operator const std::string&() const { return text_; }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    char operator[](std::size_t i) const { return text_[i]; }
    bool operator==(const CountedString&) const = default;
    bool operator==(const std::string& other) const { return text_ == other; }
    bool operator==(const char* other) const { return text_ == other; }

private:
    std::string text_;
};

inline constexpr int kMaxFields = 64;        // FieldTable slots
inline constexpr int kFileSlotsStored = 8;   // FileDef slots an N.SPM holds
inline constexpr int kModuleFlagCount = 20;  // Y/N module flags an N.SPM holds

// QF.PRM: the screen saved last and the screen, output and program paths, each a
// prefix that file names are appended to.
struct ParamRecord {
    static constexpr std::size_t kSize = 108;
    CountedString<8> lastScreen;
    CountedString<32> screenPath;
    CountedString<32> outputPath;
    CountedString<32> programPath;
    bool operator==(const ParamRecord&) const = default;
};

// One database of a system: its file and index names and the words for a file and a record.
struct FileDef {
    static constexpr std::size_t kSize = 65;
    CountedString<8> databaseName;
    CountedString<8> indexName;
    CountedString<25> fileNoun;
    CountedString<20> recordNoun;
    bool operator==(const FileDef&) const = default;
};

// N.SPM: the system's names and description, its module flags and its databases.
struct SystemDef {
    static constexpr std::size_t kSize = 753;
    CountedString<8> systemName;
    CountedString<4> copyrightDate;
    CountedString<50> programmerName;
    CountedString<50> copyrightHolder;
    CountedString<76> systemDescription;
    std::array<CountedString<1>, kModuleFlagCount> moduleFlags;  // [0] is flag 1
    std::array<FileDef, kFileSlotsStored> files;                  // [0] is slot 1
    // Module flag k (1-20).
    CountedString<1>& flag(int k) { return moduleFlags[static_cast<std::size_t>(k - 1)]; }
    const CountedString<1>& flag(int k) const { return moduleFlags[static_cast<std::size_t>(k - 1)]; }
    bool operator==(const SystemDef&) const = default;
};

// One record of N.FLD: a field's definition and its place on the screen (row, column
// and length in cells; 0 for a free slot).
struct FieldDef {
    static constexpr std::size_t kSize = 409;
    CountedString<7> fieldName;
    CountedString<8> fileName;
    CountedString<1> origin;
    CountedString<1> fieldType;
    std::int16_t decimals = 0;
    CountedString<16> lowValue;
    CountedString<16> highValue;
    CountedString<40> editRule;
    CountedString<76> description;
    CountedString<76> picture;
    CountedString<76> initialValue;
    CountedString<76> calculation;
    std::uint8_t row = 0;
    std::uint8_t column = 0;
    std::uint8_t length = 0;
    bool operator==(const FieldDef&) const = default;
};

// The fields of a design: slots 1 to fieldCount are in use, in field-number order.
struct FieldTable {
    std::array<FieldDef, kMaxFields> fields;  // slots 1-64 are fields[0..63]
    int fieldCount = 0;
    // Key data, derived while reading; never reset by ReadFields.
    bool hasKeyFields = false;
    char highestKeyDigit = ' ';
    std::array<CountedString<7>, 10> keyFieldNames;

    FieldDef& slot(int n) { return fields[static_cast<std::size_t>(n - 1)]; }
    const FieldDef& slot(int n) const { return fields[static_cast<std::size_t>(n - 1)]; }
};

// Limits set once at start by every program.
struct Limits {
    int maxFields = 0;  // fields a design may have
    int fileSlots = 0;  // FileDef slots the forms offer
};
// 64 fields and one file slot.
void SetLimits(Limits& limits);

// The system form's 18 module labels in their order on the form, and the module flag
// each is bound to (PRG and ADD share flag 1; REP is flag 11, RPT the report module's 12).
struct ModulePosition {
    const char* label;
    int flag;
};
extern const std::array<ModulePosition, 18> modulePositions;

// Byte codecs. Decoding reads a length byte above the capacity as the capacity.
using RecordBytes = Bytes;
RecordBytes EncodeParams(const ParamRecord& record);
ParamRecord DecodeParams(const std::uint8_t* bytes);
RecordBytes EncodeSystem(const SystemDef& record);
SystemDef DecodeSystem(const std::uint8_t* bytes);
RecordBytes EncodeField(const FieldDef& record);
FieldDef DecodeField(const std::uint8_t* bytes);

// QF.PRM in the current directory. The designer's variant falls back to blank paths
// (32 blanks) and leaves lastScreen as it was; the other programs' variant falls back to
// "\" + 31 blanks and treats a short record as a fatal read error. Both return the
// current-screen default (lastScreen, or 8 blanks when the file cannot be used).
std::string ReadParamsDesigner(ParamRecord& params);
std::string ReadParams(ParamRecord& params);
// Makes each path that ReadParams left at its fallback ("\" + 31 blanks, QF.PRM missing)
// empty, the current directory, rather than the root. Paths chosen in the parameter
// editor ("\" included) stay as they are.
void UseParamDefaultsAsCurrentDirectory(ParamRecord& params);
// Sets lastScreen to name (cut to 8) and replaces QF.PRM.
void WriteParams(ParamRecord& params, const std::string& name);

// prefix + ".SPM"; a missing file leaves the record unchanged, a short one is ignored.
void ReadSystem(SystemDef& system, const std::string& prefix);
// Replaces prefix + ".SPM" with the record.
void WriteSystem(const SystemDef& system, const std::string& prefix);
// prefix + ".FLD": sets fieldCount (at most maxFields whole records) and the key data.
void ReadFields(FieldTable& table, const std::string& prefix, int maxFields = kMaxFields);
// Writes slots 1 to fieldCount, replacing the file (empty when there are no fields).
void WriteFields(const FieldTable& table, const std::string& prefix);

}  // namespace qf
