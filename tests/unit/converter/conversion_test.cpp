#include "converter/conversion.h"

#include <gtest/gtest.h>

#include "common/text_util.h"
#include "converter_rig.h"

namespace qf {
namespace {

using testing::CapturedImage;
using testing::Painted;
using testing::ReadFieldFile;
using testing::ReadImage;
using testing::ScratchDir;
using testing::WithoutFieldCells;
using testing::WriteImage;

// A field the conversion must make: its name as stored, type, place and initial value.
struct ExpectedField {
    const char* name;
    const char* type;
    int row;
    int column;
    int length;
    std::string initialValue;  // as stored, a string constant: blank means the default 76 blanks
};

struct ScanCase {
    const char* what;
    std::vector<Painted> runs;
    std::vector<ExpectedField> fields;
};

const std::string kBlankValue(76, ' ');

TEST(Conversion, CapturedRunsBecomeFields) {
    const ScanCase cases[] = {
        {"no field cells", {{5, 20, "  /  /  ", 0x70}, {6, 1, "MEMO", 0x17}}, {}},
        {"an empty date", {{5, 20, "  /  /  "}}, {{"F_1    ", "D", 5, 20, 8, kBlankValue}}},
        {"a date shown", {{5, 20, "01/02/87"}}, {{"F_1    ", "C", 5, 20, 8, "\"01/02/87\""}}},
        {"the date pattern in a longer run", {{5, 20, "  /  /    "}}, {{"F_1    ", "C", 5, 20, 10, "\"  /  /    \""}}},
        {"MEMO", {{9, 40, "MEMO"}}, {{"F_1    ", "M", 9, 40, 4, kBlankValue}}},
        {"memo", {{9, 40, "memo"}}, {{"F_1    ", "C", 9, 40, 4, "\"memo\""}}},
        {"MEMO in a longer run", {{9, 40, "MEMO "}}, {{"F_1    ", "C", 9, 40, 5, "\"MEMO \""}}},
        {"blanks", {{12, 3, "      "}}, {{"F_1    ", "C", 12, 3, 6, kBlankValue}}},
        {"text with blanks kept", {{12, 3, " 42  "}}, {{"F_1    ", "C", 12, 3, 5, "\" 42  \""}}},
        {"a run to column 80 and on at the next row",
         {{3, 75, "ABCDEF"}, {4, 1, "GHI"}},
         {{"F_1    ", "C", 3, 75, 6, "\"ABCDEF\""}, {"F_2    ", "C", 4, 1, 3, "\"GHI\""}}},
        {"two runs split by one cell",
         {{7, 10, "AAA"}, {7, 13, ":", 0x07}, {7, 14, "BBB"}},
         {{"F_1    ", "C", 7, 10, 3, "\"AAA\""}, {"F_2    ", "C", 7, 14, 3, "\"BBB\""}}},
        {"runs in reading order",
         {{20, 1, "X"}, {2, 70, "Y"}, {2, 5, "Z"}, {24, 80, "W"}},
         {{"F_1    ", "C", 2, 5, 1, "\"Z\""},
          {"F_2    ", "C", 2, 70, 1, "\"Y\""},
          {"F_3    ", "C", 20, 1, 1, "\"X\""},
          {"F_4    ", "C", 24, 80, 1, "\"W\""}}},
        {"a whole row", {{8, 1, std::string(80, 'x')}}, {{"F_1    ", "C", 8, 1, 80, "\"" + std::string(74, 'x') + "\""}}},
        {"a text with double quotes", {{10, 5, "Say \"Hi\""}}, {{"F_1    ", "C", 10, 5, 8, "'Say \"Hi\"'"}}},
        {"a text with both quotes", {{10, 5, "it's \"x\""}}, {{"F_1    ", "C", 10, 5, 8, "[it's \"x\"]"}}},
        {"a text with every delimiter", {{10, 5, "'\"[]"}}, {{"F_1    ", "C", 10, 5, 4, kBlankValue}}},
        {"other attributes of grey are not fields", {{5, 1, "AB", 0x70}, {5, 3, "CD", 0x72}, {5, 5, "EF", 0xF1}}, {}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const ScreenImage captured = CapturedImage(c.runs);
        WriteImage("ORDERS.SCR", captured);
        const ConversionResult result = ConvertScreen("ORDERS", ParamRecord{}, kMaxFields, {});
        EXPECT_EQ(result.end, ConversionEnd::Converted);
        EXPECT_EQ(result.fieldCount, static_cast<int>(c.fields.size()));

        EXPECT_EQ(ScratchDir::Read("ORDERS.FLD").size(), c.fields.size() * FieldDef::kSize);
        const FieldTable table = ReadFieldFile("ORDERS");
        ASSERT_EQ(table.fieldCount, static_cast<int>(c.fields.size()));
        for (std::size_t k = 0; k < c.fields.size(); ++k) {
            const ExpectedField& want = c.fields[k];
            const FieldDef& got = table.slot(static_cast<int>(k) + 1);
            SCOPED_TRACE("field " + std::to_string(k + 1));
            EXPECT_EQ(got.fieldName, want.name);
            EXPECT_EQ(got.fieldType, want.type);
            EXPECT_EQ(got.row, want.row);
            EXPECT_EQ(got.column, want.column);
            EXPECT_EQ(got.length, want.length);
            EXPECT_EQ(got.initialValue.str(), want.initialValue);
            // Nothing else is guessed.
            EXPECT_EQ(got.fileName, "ORDERS");
            EXPECT_EQ(got.origin, "F");
            EXPECT_EQ(got.decimals, 0);
            EXPECT_EQ(got.description.str(), kBlankValue);
            EXPECT_EQ(got.picture.str(), kBlankValue);
            EXPECT_EQ(Trim(got.lowValue) + Trim(got.highValue) + Trim(got.editRule) + Trim(got.calculation), "");
        }
        // The field cells keep their characters in the normal attribute; nothing else changes.
        EXPECT_TRUE(ReadImage("ORDERS.SCR") == WithoutFieldCells(captured));
        EXPECT_EQ(ScratchDir::Entries(), (std::vector<std::string>{"ORDERS.FLD", "ORDERS.SCR", "ORDERS.SPM"}));
    }
}

TEST(Conversion, SystemOfTheConvertedScreen) {
    ScratchDir dir;
    WriteImage("ORDERS.CAP", CapturedImage({{5, 20, "  /  /  "}}));
    ASSERT_EQ(ConvertScreen("ORDERS.CAP", ParamRecord{}, kMaxFields, {}).end, ConversionEnd::Converted);
    SystemDef system;
    ReadSystem(system, "ORDERS");
    EXPECT_EQ(system.systemName, "ORDERS");
    EXPECT_EQ(system.copyrightDate, "1987");
    EXPECT_EQ(system.programmerName.str(), std::string(50, ' '));
    EXPECT_EQ(system.copyrightHolder.str(), std::string(50, ' '));
    EXPECT_EQ(system.systemDescription.str(), std::string(76, ' '));
    for (int k = 1; k <= kModuleFlagCount; ++k) EXPECT_EQ(system.flag(k), "Y") << k;
    EXPECT_EQ(system.files[0].databaseName, "ORDERS");
    for (std::size_t slot = 0; slot < system.files.size(); ++slot) {
        if (slot > 0) {
            EXPECT_EQ(system.files[slot].databaseName.str(), std::string(8, ' ')) << slot;
        }
        EXPECT_EQ(system.files[slot].indexName.str(), std::string(8, ' ')) << slot;
        EXPECT_EQ(system.files[slot].fileNoun.str(), std::string(25, ' ')) << slot;
        EXPECT_EQ(system.files[slot].recordNoun.str(), std::string(20, ' ')) << slot;
    }
    EXPECT_EQ(ReadFieldFile("ORDERS").slot(1).fileName, "ORDERS");
}

TEST(Conversion, NamesOfTheEntry) {
    struct Case {
        const char* entry;
        const char* image;
        const char* prefix;
        const char* definitionImage;
        const char* system;
        const char* fault;  // "" when the system name is a dBASE name
    };
    const Case cases[] = {
        {"ORDERS    ", "ORDERS.SCR", "ORDERS", "ORDERS.SCR", "ORDERS", ""},
        {"  ORDERS  ", "ORDERS.SCR", "ORDERS", "ORDERS.SCR", "ORDERS", ""},
        {"ORDERS.CAP", "ORDERS.CAP", "ORDERS", "ORDERS.SCR", "ORDERS", ""},
        {"SUPPL.SCR", "SUPPL.SCR", "SUPPL", "SUPPL.SCR", "SUPPL", ""},
        {"A.B.C", "A.B.C", "A", "A.SCR", "A", ""},
        {"PART_2.C", "PART_2.C", "PART_2", "PART_2.SCR", "PART_2", ""},
        {"B:SALES", "B:SALES.SCR", "B:SALES", "B:SALES.SCR", "SALES", ""},
        {"B:SALES.CP", "B:SALES.CP", "B:SALES", "B:SALES.SCR", "SALES", ""},
        // The period of an extension is the one in the name, not in a directory.
        {"..\\X.CAP", "..\\X.CAP", "..\\X", "..\\X.SCR", "X", ""},
        {"../X", "../X.SCR", "../X", "../X.SCR", "X", ""},
        {"CUSTOMERS1", "CUSTOMERS1.SCR", "CUSTOMERS1", "CUSTOMERS1.SCR", "CUSTOMERS1",
         "Name CUSTOMERS1 is longer than 8 characters"},
        {"MY-FORM.CP", "MY-FORM.CP", "MY-FORM", "MY-FORM.SCR", "MY-FORM",
         "Name MY-FORM may hold only letters, digits and _"},
        {"1995.CAP", "1995.CAP", "1995", "1995.SCR", "1995",
         "Name 1995 must start with a letter"},
        {".CAP", ".CAP", "", ".SCR", "", "No name before the period in .CAP"},
        {"B:.CAP", "B:.CAP", "B:", "B:.SCR", "", "No name before the period in B:.CAP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const ConversionNames names = ConversionNamesOf(c.entry);
        EXPECT_EQ(names.imageName, c.image);
        EXPECT_EQ(names.prefix, c.prefix);
        EXPECT_EQ(names.definitionImage, c.definitionImage);
        EXPECT_EQ(names.systemName, c.system);
        EXPECT_EQ(SystemNameFault(names), c.fault);
        EXPECT_EQ(names.SavedTwice(), std::string(c.image) != c.definitionImage);
    }
}

// A capture with an extension: the definition takes the name before it, and the
// converted image is saved as NAME.SCR beside the capture as well as over it.
TEST(Conversion, CaptureWithAnExtensionGivesTheDefinitionItsImage) {
    struct Case {
        const char* what;
        const char* screenPath;  // a directory made for it, or ""
        std::size_t captureSize;
    };
    const Case cases[] = {
        {"here", "", kImageBytes},
        {"under the screen path", "SCREENS/", kImageBytes},
        {"a capture of 25 rows", "", 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string path = c.screenPath;
        if (!path.empty()) std::filesystem::create_directory(path);
        const ScreenImage captured = CapturedImage({{5, 20, "  /  /  "}, {6, 20, "ACME"}});
        std::string capture(captured.bytes.begin(), captured.bytes.end());
        capture.resize(c.captureSize, '\x17');
        ScratchDir::Write(path + "SUPPL.CAP", capture);
        ParamRecord params;
        params.screenPath = path;
        const ConversionResult result = ConvertScreen("SUPPL.CAP", params, kMaxFields, {});
        EXPECT_EQ(result.end, ConversionEnd::Converted);
        EXPECT_EQ(result.filesWritten, (std::vector<std::string>{"SUPPL.FLD", "SUPPL.SPM", "SUPPL.SCR"}));
        EXPECT_EQ(FieldsWrittenLine(result), "2 fields written to SUPPL.FLD, SUPPL.SPM and SUPPL.SCR");

        // The definition's image is a screen image of 24 rows; the capture keeps its length.
        EXPECT_EQ(ScratchDir::Read(path + "SUPPL.SCR").size(), kImageBytes);
        EXPECT_TRUE(ReadImage(path + "SUPPL.SCR") == WithoutFieldCells(captured));
        const std::string rewritten = ScratchDir::Read(path + "SUPPL.CAP");
        EXPECT_EQ(rewritten.size(), c.captureSize);
        EXPECT_TRUE(ReadImage(path + "SUPPL.CAP") == WithoutFieldCells(captured));
        EXPECT_EQ(rewritten.substr(kImageBytes), capture.substr(kImageBytes));

        SystemDef system;
        ReadSystem(system, "SUPPL");
        EXPECT_EQ(system.systemName, "SUPPL");
        EXPECT_EQ(system.files[0].databaseName, "SUPPL");
        const FieldTable table = ReadFieldFile("SUPPL");
        ASSERT_EQ(table.fieldCount, 2);
        EXPECT_EQ(table.slot(1).fileName, "SUPPL");
        EXPECT_EQ(table.slot(2).fileName, "SUPPL");
    }
}

TEST(Conversion, EntryNamingTheDefinitionImageSavesItOnce) {
    ScratchDir dir;
    const ScreenImage captured = CapturedImage({{5, 20, "AB"}});
    WriteImage("SUPPL.SCR", captured);
    const ConversionResult result = ConvertScreen("SUPPL.SCR", ParamRecord{}, kMaxFields, {});
    EXPECT_EQ(result.end, ConversionEnd::Converted);
    EXPECT_EQ(FieldsWrittenLine(result), "1 field written to SUPPL.FLD and SUPPL.SPM");
    EXPECT_TRUE(ReadImage("SUPPL.SCR") == WithoutFieldCells(captured));
    EXPECT_EQ(ScratchDir::Entries(), (std::vector<std::string>{"SUPPL.FLD", "SUPPL.SCR", "SUPPL.SPM"}));
}

TEST(Conversion, NameThatIsNotADbaseNameWritesNothing) {
    for (const char* entry : {"MY-FORM.CP", "1995.CAP", "CUSTOMERS1", ".CAP"}) {
        SCOPED_TRACE(entry);
        ScratchDir dir;
        const ConversionNames names = ConversionNamesOf(entry);
        WriteImage(names.imageName, CapturedImage({{5, 20, "AB"}}));
        const std::vector<std::string> before = ScratchDir::Entries();
        const std::string captureBefore = ScratchDir::Read(names.imageName);
        bool reported = false;
        ConversionReport report;
        report.converting = [&](const std::string&) { reported = true; };
        EXPECT_EQ(ConvertScreen(entry, ParamRecord{}, kMaxFields, report).end, ConversionEnd::BadName);
        EXPECT_FALSE(reported);
        EXPECT_EQ(ScratchDir::Entries(), before);
        EXPECT_EQ(ScratchDir::Read(names.imageName), captureBefore);
    }
}

// The definition's image cannot be saved: the capture stays as captured, so that the
// conversion can be run again once the cause is gone.
TEST(Conversion, DefinitionImageNotSavedLeavesTheCapture) {
    ScratchDir dir;
    const ScreenImage captured = CapturedImage({{5, 20, "AB"}});
    WriteImage("SUPPL.CAP", captured);
    std::filesystem::create_directory("SUPPL.SCR");
    const ConversionResult result = ConvertScreen("SUPPL.CAP", ParamRecord{}, kMaxFields, {});
    EXPECT_EQ(result.end, ConversionEnd::ImageNotSaved);
    EXPECT_EQ(result.unsavedImage, "SUPPL.SCR");
    EXPECT_EQ(FieldsWrittenLine(result), "1 field written to SUPPL.FLD and SUPPL.SPM");
    EXPECT_TRUE(ReadImage("SUPPL.CAP") == captured);
    EXPECT_EQ(ReadFieldFile("SUPPL").fieldCount, 1);
}

TEST(Conversion, ImageUnderTheScreenPathDefinitionHere) {
    ScratchDir dir;
    std::filesystem::create_directory("SCREENS");
    const ScreenImage captured = CapturedImage({{5, 20, "ABC"}});
    WriteImage("SCREENS/ORDERS.SCR", captured);
    ParamRecord params;
    params.screenPath = "SCREENS\\";
    ASSERT_EQ(ConvertScreen("ORDERS", params, kMaxFields, {}).end, ConversionEnd::Converted);
    EXPECT_EQ(ScratchDir::Entries(), (std::vector<std::string>{"ORDERS.FLD", "ORDERS.SPM", "SCREENS"}));
    EXPECT_EQ(ScratchDir::Entries("SCREENS"), std::vector<std::string>{"ORDERS.SCR"});
    EXPECT_TRUE(ReadImage("SCREENS/ORDERS.SCR") == WithoutFieldCells(captured));
    EXPECT_EQ(ReadFieldFile("ORDERS").fieldCount, 1);
}

TEST(Conversion, SecondRunFindsNoFields) {
    ScratchDir dir;
    const ScreenImage captured = CapturedImage({{5, 20, "  /  /  "}, {6, 20, "MEMO"}});
    WriteImage("ORDERS.SCR", captured);
    ASSERT_EQ(ConvertScreen("ORDERS", ParamRecord{}, kMaxFields, {}).fieldCount, 2);
    const ConversionResult again = ConvertScreen("ORDERS", ParamRecord{}, kMaxFields, {});
    EXPECT_EQ(again.end, ConversionEnd::Converted);
    EXPECT_EQ(again.fieldCount, 0);
    EXPECT_EQ(ScratchDir::Read("ORDERS.FLD"), "");
    EXPECT_TRUE(ReadImage("ORDERS.SCR") == WithoutFieldCells(captured));
}

TEST(Conversion, ReplacesAnEarlierDefinition) {
    ScratchDir dir;
    ScratchDir::Write("ORDERS.FLD", std::string(3 * FieldDef::kSize, 'x'));
    ScratchDir::Write("ORDERS.SPM", std::string(SystemDef::kSize, 'x'));
    WriteImage("ORDERS.SCR", CapturedImage({{5, 20, "AB"}}));
    ASSERT_EQ(ConvertScreen("ORDERS", ParamRecord{}, kMaxFields, {}).end, ConversionEnd::Converted);
    EXPECT_EQ(ScratchDir::Read("ORDERS.FLD").size(), FieldDef::kSize);
    SystemDef system;
    ReadSystem(system, "ORDERS");
    EXPECT_EQ(system.systemName, "ORDERS");
}

TEST(Conversion, MissingOrShortImageWritesNothing) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{3839}}) {
        ScratchDir dir;
        if (size > 0) ScratchDir::Write("ORDERS.SCR", std::string(size, '\x71'));
        const std::vector<std::string> before = ScratchDir::Entries();
        bool reported = false;
        ConversionReport report;
        report.converting = [&](const std::string&) { reported = true; };
        EXPECT_EQ(ConvertScreen("ORDERS", ParamRecord{}, kMaxFields, report).end, ConversionEnd::ImageNotFound);
        EXPECT_FALSE(reported);
        EXPECT_EQ(ScratchDir::Entries(), before);
    }
    EXPECT_EQ(ImageNotFoundLine("ORDERS.SCR"), "Screen ORDERS.SCR not found");
}

// 65 runs: every other cell of rows 1 and 2 (40 each) up to the 65th.
std::vector<Painted> Runs(int count) {
    std::vector<Painted> runs;
    for (int k = 0; k < count; ++k) runs.push_back({1 + k / 40, 1 + 2 * (k % 40), "R"});
    return runs;
}

TEST(Conversion, MoreFieldsThanTheTableHoldsAreRefused) {
    {
        ScratchDir dir;
        const ScreenImage captured = CapturedImage(Runs(65));
        WriteImage("ORDERS.SCR", captured);
        const ConversionResult result = ConvertScreen("ORDERS", ParamRecord{}, kMaxFields, {});
        EXPECT_EQ(result.end, ConversionEnd::TooManyFields);
        EXPECT_EQ(result.fieldCount, 65);
        // Nothing is written, not even the definition, and the image stays as captured.
        EXPECT_EQ(ScratchDir::Entries(), std::vector<std::string>{"ORDERS.SCR"});
        EXPECT_TRUE(ReadImage("ORDERS.SCR") == captured);
        EXPECT_EQ(TooManyFieldsLine("ORDERS.SCR", 65, 64),
                  "Screen ORDERS.SCR has 65 fields; at most 64 can be converted");
    }
    {
        ScratchDir dir;
        WriteImage("ORDERS.SCR", CapturedImage(Runs(64)));
        const ConversionResult result = ConvertScreen("ORDERS", ParamRecord{}, kMaxFields, {});
        EXPECT_EQ(result.end, ConversionEnd::Converted);
        EXPECT_EQ(result.fieldCount, 64);
        const FieldTable table = ReadFieldFile("ORDERS");
        EXPECT_EQ(table.fieldCount, 64);
        EXPECT_EQ(table.slot(64).fieldName, "F_64   ");
        EXPECT_EQ(table.slot(64).row, 2);
        EXPECT_EQ(table.slot(64).column, 47);
    }
}

TEST(Conversion, ReportsTheRunInOrder) {
    ScratchDir dir;
    WriteImage("ORDERS.SCR", CapturedImage({{5, 20, "AB"}, {6, 1, "C"}}));
    std::vector<std::string> events;
    ConversionReport report;
    report.converting = [&](const std::string& name) { events.push_back("converting " + name); };
    report.loaded = [&](const ScreenImage& image) {
        events.push_back("loaded " + std::to_string(image.attribute(5, 20)));
    };
    report.marked = [&](int row, int column) {
        events.push_back("marked " + std::to_string(row) + "," + std::to_string(column));
    };
    report.written = [&] { events.push_back("written " + std::to_string(ScratchDir::Entries().size())); };
    ASSERT_EQ(ConvertScreen("ORDERS", ParamRecord{}, kMaxFields, report).end, ConversionEnd::Converted);
    EXPECT_EQ(events, (std::vector<std::string>{"converting ORDERS.SCR", "loaded 113", "marked 5,20", "marked 5,21",
                                                "marked 6,1", "written 3"}));
}

}  // namespace
}  // namespace qf
