#include "common/defstore.h"

#include <algorithm>
#include <tuple>

#include "common/platform/runtime_error.h"

namespace qf {

const std::array<ModulePosition, 18> modulePositions{{
    {"PRG", 1}, {"ADD", 1}, {"CAL", 2}, {"DIS", 3}, {"FMT", 4}, {"FND", 5},
    {"HLP", 6}, {"INT", 7}, {"LAB", 8}, {"MM", 9},  {"PUB", 10}, {"REP", 11},
    {"RPT", 12}, {"SRT", 13}, {"STO", 14}, {"UPD", 15}, {"VAL", 16}, {"REL", 17},
}};

void SetLimits(Limits& limits) {
    limits.maxFields = kMaxFields;
    limits.fileSlots = 1;
}

namespace {

// Each record's stored fields in file order. Encoding, decoding and the size checks
// all walk these lists, so the layout is written down once.
template <class Record>
struct Layout;

template <>
struct Layout<ParamRecord> {
    static constexpr auto fields = std::make_tuple(&ParamRecord::lastScreen, &ParamRecord::screenPath,
                                                   &ParamRecord::outputPath, &ParamRecord::programPath);
};

template <>
struct Layout<FileDef> {
    static constexpr auto fields =
        std::make_tuple(&FileDef::databaseName, &FileDef::indexName, &FileDef::fileNoun, &FileDef::recordNoun);
};

template <>
struct Layout<SystemDef> {
    static constexpr auto fields =
        std::make_tuple(&SystemDef::systemName, &SystemDef::copyrightDate, &SystemDef::programmerName,
                        &SystemDef::copyrightHolder, &SystemDef::systemDescription, &SystemDef::moduleFlags,
                        &SystemDef::files);
};

template <>
struct Layout<FieldDef> {
    static constexpr auto fields = std::make_tuple(
        &FieldDef::fieldName, &FieldDef::fileName, &FieldDef::origin, &FieldDef::fieldType, &FieldDef::decimals,
        &FieldDef::lowValue, &FieldDef::highValue, &FieldDef::editRule, &FieldDef::description,
        &FieldDef::picture, &FieldDef::initialValue, &FieldDef::calculation, &FieldDef::row, &FieldDef::column,
        &FieldDef::length);
};

template <class T>
struct Tag {};

template <class Record, class Member>
Member MemberType(Member Record::*);

// Stored sizes: a counted string takes a length byte and its capacity.
template <std::size_t N>
constexpr std::size_t StoredSize(Tag<CountedString<N>>) { return N + 1; }
constexpr std::size_t StoredSize(Tag<std::int16_t>) { return 2; }
constexpr std::size_t StoredSize(Tag<std::uint8_t>) { return 1; }
template <class Record>
constexpr std::size_t StoredSize(Tag<Record>);
template <class T, std::size_t N>
constexpr std::size_t StoredSize(Tag<std::array<T, N>>) { return N * StoredSize(Tag<T>{}); }
template <class Record>
constexpr std::size_t StoredSize(Tag<Record>) {
    return std::apply([](auto... member) { return (StoredSize(Tag<decltype(MemberType(member))>{}) + ...); },
                      Layout<Record>::fields);
}

static_assert(StoredSize(Tag<ParamRecord>{}) == ParamRecord::kSize);
static_assert(StoredSize(Tag<FileDef>{}) == FileDef::kSize);
static_assert(StoredSize(Tag<SystemDef>{}) == SystemDef::kSize);
static_assert(StoredSize(Tag<decltype(SystemDef::files)>{}) == 8 * 65);
static_assert(StoredSize(Tag<FieldDef>{}) == FieldDef::kSize);

// Bytes past a text's length are written as zeros, so equal records give equal files.
template <std::size_t N>
void Put(Bytes& out, const CountedString<N>& text) {
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.str().begin(), text.str().end());
    out.insert(out.end(), N - text.size(), 0);
}
void Put(Bytes& out, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
}
void Put(Bytes& out, std::uint8_t value) { out.push_back(value); }
template <class Record>
void Put(Bytes& out, const Record& record);
template <class T, std::size_t N>
void Put(Bytes& out, const std::array<T, N>& items) {
    for (const auto& item : items) Put(out, item);
}
template <class Record>
void Put(Bytes& out, const Record& record) {
    std::apply([&](auto... member) { (Put(out, record.*member), ...); }, Layout<Record>::fields);
}

// A length byte above the capacity reads as the capacity.
template <std::size_t N>
void Get(const std::uint8_t*& in, CountedString<N>& text) {
    const std::size_t length = std::min<std::size_t>(in[0], N);
    text.assign(std::string_view(reinterpret_cast<const char*>(in + 1), length));
    in += N + 1;
}
void Get(const std::uint8_t*& in, std::int16_t& value) {
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[0] | (in[1] << 8)));
    in += 2;
}
void Get(const std::uint8_t*& in, std::uint8_t& value) { value = *in++; }
template <class Record>
void Get(const std::uint8_t*& in, Record& record);
template <class T, std::size_t N>
void Get(const std::uint8_t*& in, std::array<T, N>& items) {
    for (auto& item : items) Get(in, item);
}
template <class Record>
void Get(const std::uint8_t*& in, Record& record) {
    std::apply([&](auto... member) { (Get(in, record.*member), ...); }, Layout<Record>::fields);
}

template <class Record>
RecordBytes Encode(const Record& record) {
    RecordBytes out;
    out.reserve(Record::kSize);
    Put(out, record);
    return out;
}

template <class Record>
Record Decode(const std::uint8_t* bytes) {
    Record record;
    Get(bytes, record);
    return record;
}

const char* const kParamFile = "QF.PRM";

std::string DefinitionFile(const std::string& prefix, const char* extension) {
    return prefix.substr(0, 80) + extension;
}

// What the programs other than the designer take for a path when QF.PRM is missing.
std::string ParamFallbackPath() { return "\\" + std::string(31, ' '); }

// The three paths of the record.
std::array<CountedString<32>*, 3> Paths(ParamRecord& params) {
    return {&params.screenPath, &params.outputPath, &params.programPath};
}

}  // namespace

RecordBytes EncodeParams(const ParamRecord& record) { return Encode(record); }
ParamRecord DecodeParams(const std::uint8_t* bytes) { return Decode<ParamRecord>(bytes); }
RecordBytes EncodeSystem(const SystemDef& record) { return Encode(record); }
SystemDef DecodeSystem(const std::uint8_t* bytes) { return Decode<SystemDef>(bytes); }
RecordBytes EncodeField(const FieldDef& record) { return Encode(record); }
FieldDef DecodeField(const std::uint8_t* bytes) { return Decode<FieldDef>(bytes); }

std::string ReadParamsDesigner(ParamRecord& params) {
    const auto bytes = ReadFileBytes(kParamFile);
    if (!bytes || bytes->size() < ParamRecord::kSize) {
        for (CountedString<32>* path : Paths(params)) *path = std::string(32, ' ');
        return std::string(8, ' ');
    }
    params = DecodeParams(bytes->data());
    return params.lastScreen;
}

std::string ReadParams(ParamRecord& params) {
    const std::string location = FileLocation("read", kParamFile);
    const auto bytes = ReadOpenedFileBytes(kParamFile, location);
    if (!bytes) {
        for (CountedString<32>* path : Paths(params)) *path = ParamFallbackPath();
        return std::string(8, ' ');
    }
    if (bytes->size() < ParamRecord::kSize) throw RuntimeError(kDiskReadError, location);
    params = DecodeParams(bytes->data());
    return params.lastScreen;
}

void UseParamDefaultsAsCurrentDirectory(ParamRecord& params) {
    const std::string fallback = ParamFallbackPath();
    for (CountedString<32>* path : Paths(params))
        if (path->str() == fallback) *path = "";
}

void WriteParams(ParamRecord& params, const std::string& name) {
    params.lastScreen = name;
    ReplaceFile(kParamFile, EncodeParams(params), FileLocation("write", kParamFile));
}

void ReadSystem(SystemDef& system, const std::string& prefix) {
    const auto bytes = ReadFileBytes(DefinitionFile(prefix, ".SPM"));
    // A record cut short is ignored as a whole: no half-read texts.
    if (!bytes || bytes->size() < SystemDef::kSize) return;
    system = DecodeSystem(bytes->data());
}

void WriteSystem(const SystemDef& system, const std::string& prefix) {
    const std::string fileName = DefinitionFile(prefix, ".SPM");
    ReplaceFile(fileName, EncodeSystem(system), FileLocation("write", fileName));
}

void ReadFields(FieldTable& table, const std::string& prefix, int maxFields) {
    table.fieldCount = 0;
    const std::string fileName = DefinitionFile(prefix, ".FLD");
    const auto bytes = ReadOpenedFileBytes(fileName, FileLocation("read", fileName));
    if (!bytes) return;
    const int whole = static_cast<int>(bytes->size() / FieldDef::kSize);
    const int count = std::min({whole, maxFields, kMaxFields});
    for (int n = 1; n <= count; ++n) {
        FieldDef& field = table.slot(n);
        field = DecodeField(bytes->data() + static_cast<std::size_t>(n - 1) * FieldDef::kSize);
        table.fieldCount = n;
        if (field.origin.size() == 1 && field.origin[0] >= '0' && field.origin[0] <= '9') {
            const char digit = field.origin[0];
            table.hasKeyFields = true;
            if (digit > table.highestKeyDigit) table.highestKeyDigit = digit;
            table.keyFieldNames[static_cast<std::size_t>(digit - '0')] = field.fieldName.str();
        }
    }
}

void WriteFields(const FieldTable& table, const std::string& prefix) {
    const std::string fileName = DefinitionFile(prefix, ".FLD");
    RecordBytes contents;
    const int count = std::clamp(table.fieldCount, 0, kMaxFields);
    contents.reserve(static_cast<std::size_t>(count) * FieldDef::kSize);
    for (int n = 1; n <= count; ++n) {
        const RecordBytes record = EncodeField(table.slot(n));
        contents.insert(contents.end(), record.begin(), record.end());
    }
    ReplaceFile(fileName, contents, FileLocation("write", fileName));
}

}  // namespace qf
