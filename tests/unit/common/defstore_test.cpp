#include "common/defstore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/platform/runtime_error.h"
#include "tests/support/scratch_dir.h"

namespace qf {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

// A record image built by hand: counted strings and integers placed at their offsets.
class Fixture {
public:
    Fixture(std::size_t size, std::uint8_t filler) : bytes_(size, filler) {}
    Fixture& text(std::size_t offset, std::size_t capacity, const std::string& value, std::uint8_t filler = 0) {
        bytes_[offset] = static_cast<std::uint8_t>(value.size());
        for (std::size_t i = 0; i < capacity; ++i)
            bytes_[offset + 1 + i] = i < value.size() ? static_cast<std::uint8_t>(value[i]) : filler;
        return *this;
    }
    Fixture& byte(std::size_t offset, std::uint8_t value) {
        bytes_[offset] = value;
        return *this;
    }
    const Bytes& bytes() const { return bytes_; }
    std::string str() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
    Bytes bytes_;
};

Fixture ParamFixture(std::uint8_t filler) {
    return Fixture(108, filler)
        .text(0, 8, "ORDERS", filler)
        .text(9, 32, "C:\\SCREENS\\", filler)
        .text(42, 32, "OUT\\", filler)
        .text(75, 32, "", filler);
}

ParamRecord ParamExpected() {
    ParamRecord p;
    p.lastScreen = "ORDERS";
    p.screenPath = "C:\\SCREENS\\";
    p.outputPath = "OUT\\";
    p.programPath = "";
    return p;
}

Fixture SystemFixture(std::uint8_t filler) {
    Fixture f(753, filler);
    f.text(0, 8, "SALES", filler)
        .text(9, 4, "1987", filler)
        .text(14, 50, "A. Programmer", filler)
        .text(65, 50, "Sales Corp.", filler)
        .text(116, 76, "Order entry", filler);
    for (std::size_t k = 1; k <= 20; ++k) f.text(193 + (k - 1) * 2, 1, k % 3 == 0 ? "N" : "Y", filler);
    for (std::size_t slot = 1; slot <= 8; ++slot) {
        const std::size_t base = 233 + (slot - 1) * 65;
        const std::string n = std::to_string(slot);
        f.text(base, 8, "DB" + n, filler)
            .text(base + 9, 8, "IX" + n, filler)
            .text(base + 18, 25, "order list " + n, filler)
            .text(base + 44, 20, "order " + n, filler);
    }
    return f;
}

SystemDef SystemExpected() {
    SystemDef s;
    s.systemName = "SALES";
    s.copyrightDate = "1987";
    s.programmerName = "A. Programmer";
    s.copyrightHolder = "Sales Corp.";
    s.systemDescription = "Order entry";
    for (int k = 1; k <= 20; ++k) s.flag(k) = k % 3 == 0 ? "N" : "Y";
    for (std::size_t slot = 1; slot <= 8; ++slot) {
        const std::string n = std::to_string(slot);
        s.files[slot - 1] = {"DB" + n, "IX" + n, "order list " + n, "order " + n};
    }
    return s;
}

Fixture FieldFixture(std::uint8_t filler, const std::string& name = "CUSTNO", const std::string& origin = "1") {
    return Fixture(409, filler)
        .text(0, 7, name, filler)
        .text(8, 8, "CUSTOMER", filler)
        .text(17, 1, origin, filler)
        .text(19, 1, "N", filler)
        .byte(21, 0xFE)  // -2, little-endian
        .byte(22, 0xFF)
        .text(23, 16, "1", filler)
        .text(40, 16, "99999", filler)
        .text(57, 40, "MA_CUSTNO > 0", filler)
        .text(98, 76, "Customer number", filler)
        .text(175, 76, "99999", filler)
        .text(252, 76, "0", filler)
        .text(329, 76, "MA_A+MA_B", filler)
        .byte(406, 24)
        .byte(407, 80)
        .byte(408, 5);
}

FieldDef FieldExpected(const std::string& name = "CUSTNO", const std::string& origin = "1") {
    FieldDef f;
    f.fieldName = name;
    f.fileName = "CUSTOMER";
    f.origin = origin;
    f.fieldType = "N";
    f.decimals = -2;
    f.lowValue = "1";
    f.highValue = "99999";
    f.editRule = "MA_CUSTNO > 0";
    f.description = "Customer number";
    f.picture = "99999";
    f.initialValue = "0";
    f.calculation = "MA_A+MA_B";
    f.row = 24;
    f.column = 80;
    f.length = 5;
    return f;
}

TEST(RecordCodec, HandBuiltRecordsDecodeAndEncodeByteForByte) {
    // Readers ignore what lies past a text's length; writers put zeros there.
    for (std::uint8_t filler : {std::uint8_t{0}, std::uint8_t{'Z'}}) {
        SCOPED_TRACE(filler);
        EXPECT_EQ(DecodeParams(ParamFixture(filler).bytes().data()), ParamExpected());
        EXPECT_EQ(DecodeSystem(SystemFixture(filler).bytes().data()), SystemExpected());
        EXPECT_EQ(DecodeField(FieldFixture(filler).bytes().data()), FieldExpected());
    }
    EXPECT_EQ(EncodeParams(ParamExpected()), ParamFixture(0).bytes());
    EXPECT_EQ(EncodeSystem(SystemExpected()), SystemFixture(0).bytes());
    EXPECT_EQ(EncodeField(FieldExpected()), FieldFixture(0).bytes());
}

TEST(RecordCodec, IntegersAreSignedLittleEndian) {
    for (std::int16_t value : {std::int16_t{0}, std::int16_t{2}, std::int16_t{258}, std::int16_t{-32768}, std::int16_t{32767}}) {
        FieldDef f;
        f.decimals = value;
        const Bytes bytes = EncodeField(f);
        const auto bits = static_cast<std::uint16_t>(value);
        EXPECT_EQ(bytes[21], bits & 0xFF);
        EXPECT_EQ(bytes[22], bits >> 8);
        EXPECT_EQ(DecodeField(bytes.data()).decimals, value);
    }
}

TEST(RecordCodec, OverlongLengthBytesReadAsTheCapacity) {
    Fixture f = FieldFixture(0);
    f.text(0, 7, "ABCDEFG").byte(0, 200);   // fieldName, string[7]
    f.text(17, 1, "F").byte(17, 255);       // origin, string[1]
    f.text(329, 76, std::string(76, 'c')).byte(329, 77);
    const FieldDef field = DecodeField(f.bytes().data());
    EXPECT_EQ(field.fieldName, "ABCDEFG");
    EXPECT_EQ(field.origin, "F");
    EXPECT_EQ(field.calculation, std::string(76, 'c'));
    EXPECT_EQ(field.row, 24);  // the next fields are where they belong
    Fixture p = ParamFixture(0);
    p.byte(0, 9);
    EXPECT_EQ(DecodeParams(p.bytes().data()).lastScreen, std::string("ORDERS") + std::string(2, '\0'));
}

TEST(DefinitionFiles, WrittenAndReadBackAreIdentical) {
    ScratchDir dir;
    const SystemDef system = SystemExpected();  // slots 2-8 and flags 18-20 carry values too
    WriteSystem(system, "SALES");
    SystemDef read;
    ReadSystem(read, "sales");
    EXPECT_EQ(read, system);
    EXPECT_EQ(ScratchDir::Read("SALES.SPM"), SystemFixture(0).str());

    FieldTable table;
    table.fieldCount = 3;
    for (int n = 1; n <= 3; ++n) table.slot(n) = FieldExpected("F" + std::to_string(n), n == 2 ? "0" : "C");
    table.slot(4) = FieldExpected("UNUSED");
    WriteFields(table, "SALES");
    EXPECT_EQ(fs::file_size("SALES.FLD"), 3u * 409u);
    FieldTable back;
    ReadFields(back, "SALES");
    ASSERT_EQ(back.fieldCount, 3);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(back.slot(n), table.slot(n)) << "slot " << n;
    WriteFields(back, "AGAIN");
    EXPECT_EQ(ScratchDir::Read("AGAIN.FLD"), ScratchDir::Read("SALES.FLD"));

    FieldTable none;
    WriteFields(none, "EMPTY");
    EXPECT_EQ(fs::file_size("EMPTY.FLD"), 0u);
}

TEST(DefinitionFiles, PrefixIsCutToEightyCharacters) {
    ScratchDir dir;
    const std::string prefix = std::string(78, 'P') + "XYZZY";
    WriteSystem(SystemExpected(), prefix);
    EXPECT_TRUE(fs::exists(std::string(78, 'P') + "XY.SPM"));
}

std::string FieldFile(const std::vector<std::pair<std::string, std::string>>& namesAndOrigins) {
    std::string file;
    for (const auto& [name, origin] : namesAndOrigins) file += FieldFixture(0, name, origin).str();
    return file;
}

TEST(ReadFields, TrailingPieceIsNotARecord) {
    ScratchDir dir;
    ScratchDir::Write("A.FLD", FieldFile({{"ONE", "F"}, {"TWO", "F"}}) + std::string(408, 'x'));
    FieldTable table;
    ReadFields(table, "A");
    EXPECT_EQ(table.fieldCount, 2);
    EXPECT_EQ(table.slot(2).fieldName, "TWO");
    EXPECT_FALSE(table.hasKeyFields);
}

TEST(ReadFields, ReadsAtMostSixtyFourRecords) {
    ScratchDir dir;
    std::vector<std::pair<std::string, std::string>> fields;
    for (int n = 1; n <= 65; ++n) fields.emplace_back("F" + std::to_string(n), n == 65 ? "9" : "F");
    ScratchDir::Write("BIG.FLD", FieldFile(fields));
    FieldTable table;
    ReadFields(table, "BIG");
    EXPECT_EQ(table.fieldCount, 64);
    EXPECT_EQ(table.slot(64).fieldName, "F64");
    EXPECT_FALSE(table.hasKeyFields);  // the 65th record is never read
    ReadFields(table, "BIG", 10);
    EXPECT_EQ(table.fieldCount, 10);
}

TEST(ReadFields, KeyDataFromOriginDigits) {
    ScratchDir dir;
    ScratchDir::Write("K.FLD", FieldFile({{"FIRST", "2"}, {"SECOND", "0"}, {"THIRD", "2"}}));
    FieldTable table;
    ReadFields(table, "K");
    EXPECT_TRUE(table.hasKeyFields);
    EXPECT_EQ(table.highestKeyDigit, '2');
    EXPECT_EQ(table.keyFieldNames[0], "SECOND");
    EXPECT_EQ(table.keyFieldNames[1], "");
    EXPECT_EQ(table.keyFieldNames[2], "THIRD");

    // Key data are never reset: a later file only adds to them, and a lower digit does
    // not lower the highest.
    ScratchDir::Write("L.FLD", FieldFile({{"OTHER", "1"}, {"PLAIN", "F"}}));
    ReadFields(table, "L");
    EXPECT_EQ(table.fieldCount, 2);
    EXPECT_EQ(table.highestKeyDigit, '2');
    EXPECT_EQ(table.keyFieldNames[1], "OTHER");
    EXPECT_EQ(table.keyFieldNames[2], "THIRD");
}

TEST(ReadFields, MissingFileLeavesTheSlotsAlone) {
    ScratchDir dir;
    FieldTable table;
    table.fieldCount = 5;
    table.slot(1).fieldName = "KEEP";
    ReadFields(table, "NONE");
    EXPECT_EQ(table.fieldCount, 0);
    EXPECT_EQ(table.slot(1).fieldName, "KEEP");
}

// A file that opens and then fails to read: the kernel refuses to read unmapped memory.
bool LinkToUnreadableFile(const std::string& name) {
    std::error_code error;
    fs::create_symlink("/proc/self/mem", name, error);
    return !error && fs::exists(name);
}

TEST(ReadFailures, FieldsAndTheProgramsParametersStopTheDesignersParametersAndSystemDoNot) {
    ScratchDir dir;
    if (!LinkToUnreadableFile("BAD.FLD") || !LinkToUnreadableFile("BAD.SPM") || !LinkToUnreadableFile("QF.PRM"))
        GTEST_SKIP() << "no /proc/self/mem";
    FieldTable table;
    try {
        ReadFields(table, "bad");
        FAIL() << "a field record that cannot be read must stop the program";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.report(), "Runtime error 100 at read bad.FLD.");
    }
    try {
        ParamRecord params;
        ReadParams(params);
        FAIL() << "a parameter record that cannot be read must stop the program";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.report(), "Runtime error 100 at read QF.PRM.");
    }
    ParamRecord designer;
    designer.lastScreen = "KEEP";
    EXPECT_EQ(ReadParamsDesigner(designer), std::string(8, ' '));
    EXPECT_EQ(designer.lastScreen, "KEEP");
    EXPECT_EQ(designer.screenPath, std::string(32, ' '));
    SystemDef system = SystemExpected();
    EXPECT_NO_THROW(ReadSystem(system, "BAD"));
    EXPECT_EQ(system, SystemExpected());
}

TEST(ModulePositions, EighteenLabelsBoundToSeventeenFlags) {
    const std::pair<const char*, int> expected[18] = {
        {"PRG", 1}, {"ADD", 1}, {"CAL", 2},  {"DIS", 3},  {"FMT", 4},  {"FND", 5},  {"HLP", 6},  {"INT", 7},  {"LAB", 8},
        {"MM", 9},  {"PUB", 10}, {"REP", 11}, {"RPT", 12}, {"SRT", 13}, {"STO", 14}, {"UPD", 15}, {"VAL", 16}, {"REL", 17},
    };
    for (std::size_t i = 0; i < 18; ++i) {
        EXPECT_STREQ(modulePositions[i].label, expected[i].first) << "position " << i + 1;
        EXPECT_EQ(modulePositions[i].flag, expected[i].second) << "position " << i + 1;
    }
}

TEST(ReadSystem, MissingOrShortFileLeavesTheRecordUnchanged) {
    ScratchDir dir;
    SystemDef system;
    for (int k = 1; k <= 17; ++k) system.flag(k) = "Y";
    const SystemDef before = system;
    ReadSystem(system, "NONE");
    EXPECT_EQ(system, before);
    ScratchDir::Write("SHORT.SPM", SystemFixture(0).str().substr(0, 752));
    ReadSystem(system, "SHORT");
    EXPECT_EQ(system, before);
}

TEST(ReadParams, DefaultsWithoutParameterFile) {
    ScratchDir dir;
    ParamRecord designer;
    designer.lastScreen = "KEEP";
    EXPECT_EQ(ReadParamsDesigner(designer), std::string(8, ' '));
    EXPECT_EQ(designer.lastScreen, "KEEP");
    for (const auto* path : {&designer.screenPath, &designer.outputPath, &designer.programPath})
        EXPECT_EQ(*path, std::string(32, ' '));

    ParamRecord other;
    EXPECT_EQ(ReadParams(other), std::string(8, ' '));
    for (const auto* path : {&other.screenPath, &other.outputPath, &other.programPath})
        EXPECT_EQ(*path, "\\" + std::string(31, ' '));
}

TEST(ReadParams, FallbackPathsMeanTheCurrentDirectory) {
    ScratchDir dir;
    ParamRecord missing;
    ReadParams(missing);
    UseParamDefaultsAsCurrentDirectory(missing);
    for (const auto* path : {&missing.screenPath, &missing.outputPath, &missing.programPath}) EXPECT_EQ(*path, "");

    // Paths chosen in the parameter editor stay, the root included.
    ParamRecord chosen;
    chosen.screenPath = "\\" + std::string(31, ' ');
    chosen.outputPath = "\\";
    chosen.programPath = "C:\\QF\\";
    UseParamDefaultsAsCurrentDirectory(chosen);
    EXPECT_EQ(chosen.screenPath, "");
    EXPECT_EQ(chosen.outputPath, "\\");
    EXPECT_EQ(chosen.programPath, "C:\\QF\\");
}

TEST(ReadParams, ReadsTheRecord) {
    ScratchDir dir;
    ScratchDir::Write("qf.prm", ParamFixture('Z').str());
    ParamRecord designer;
    EXPECT_EQ(ReadParamsDesigner(designer), "ORDERS");
    EXPECT_EQ(designer, ParamExpected());
    ParamRecord other;
    EXPECT_EQ(ReadParams(other), "ORDERS");
    EXPECT_EQ(other, ParamExpected());
}

TEST(ReadParams, ShortRecord) {
    ScratchDir dir;
    ScratchDir::Write("QF.PRM", ParamFixture(0).str().substr(0, 107));
    ParamRecord designer;
    designer.lastScreen = "KEEP";
    EXPECT_EQ(ReadParamsDesigner(designer), std::string(8, ' '));
    EXPECT_EQ(designer.lastScreen, "KEEP");
    EXPECT_EQ(designer.screenPath, std::string(32, ' '));
    ParamRecord other;
    try {
        ReadParams(other);
        FAIL() << "a short QF.PRM must stop the program";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), kDiskReadError);
        EXPECT_EQ(error.report(), "Runtime error 100 at read QF.PRM.");
    }
}

TEST(WriteParams, KeepsEightCharactersOfTheName) {
    ScratchDir dir;
    ParamRecord params = ParamExpected();
    WriteParams(params, "ABCDEFGHIJKL");
    EXPECT_EQ(params.lastScreen, "ABCDEFGH");
    const std::string file = ScratchDir::Read("QF.PRM");
    ASSERT_EQ(file.size(), 108u);
    EXPECT_EQ(file.substr(0, 9), "\x08" "ABCDEFGH");
    EXPECT_EQ(file.substr(9), ParamFixture(0).str().substr(9));
}

TEST(WriteDefinition, FailureIsARuntimeErrorAndKeepsTheOldFile) {
    ScratchDir dir;
    fs::create_directory("SCREENS");
    WriteSystem(SystemExpected(), "SCREENS\\SALES");
    const std::string old = ScratchDir::Read("SCREENS/SALES.SPM");
    try {
        WriteSystem(SystemDef{}, "NODIR\\SALES");
        FAIL() << "writing into a missing directory must fail";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), kPathNotFound);
        EXPECT_EQ(error.report(), "Runtime error 3 at write NODIR\\SALES.SPM.");
    }
    fs::permissions("SCREENS/SALES.SPM", fs::perms::owner_read);
    FieldTable table;
    table.fieldCount = 1;
    EXPECT_NO_THROW(WriteFields(table, "SCREENS\\SALES"));
    fs::permissions("SCREENS/SALES.FLD", fs::perms::owner_read);
    try {
        WriteSystem(SystemDef{}, "screens\\sales");
        FAIL() << "a read-only definition must not be replaced";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), kAccessDenied);
    }
    EXPECT_THROW(WriteFields(FieldTable{}, "SCREENS\\SALES"), RuntimeError);
    EXPECT_EQ(ScratchDir::Read("SCREENS/SALES.SPM"), old);
    EXPECT_EQ(fs::file_size("SCREENS/SALES.FLD"), 409u);
    EXPECT_EQ(ScratchDir::Entries("SCREENS"), (std::vector<std::string>{"SALES.FLD", "SALES.SPM"}));
}

TEST(SetLimits, OneFileSlotOfEight) {
    Limits limits;
    SetLimits(limits);
    EXPECT_EQ(limits.maxFields, 64);
    EXPECT_EQ(limits.fileSlots, 1);
}

}  // namespace
}  // namespace qf
