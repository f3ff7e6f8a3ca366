#include "converter/converter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "common/text_util.h"
#include "converter/conversion.h"
#include "converter_rig.h"
#include "tests/support/framed_screen.h"

namespace qf {
namespace {

using testing::CapturedImage;
using testing::ProgramRun;
using testing::ReadFieldFile;
using testing::ReadImage;
using testing::ScratchDir;
using testing::WithoutFieldCells;
using testing::WriteImage;
using testing::WriteParamFile;

TEST(ConverterFrontScreen, EveryCell) {
    ScratchDir dir;
    ProgramRun run("");
    ASSERT_EQ(run.code, -1);
    const VideoBuffer& v = run.console.video();
    testing::ExpectCells(v, testing::FramedScreen({
                                {2, 32, "qFORM CONVERT", 0x0A},
                                {3, 28, "Convert Existing Screen", 0x0A},
                                {6, 3, "Screen:", 0x0F},
                                {18, 24, "PRESS F1 TO CONVERT, F10 TO QUIT", 0x0A},
                            }));
    for (int column = 1; column <= 80; ++column) EXPECT_TRUE(v.at(25, column) == (Cell{' ', 0x0F})) << column;
    // The entry without QF.PRM: 8 blanks, the cursor at its start.
    EXPECT_EQ(v.cursorRow, 6);
    EXPECT_EQ(v.cursorColumn, 11);
}

TEST(ConverterFrontScreen, TheEntryStartsAsTheScreenSavedLast) {
    ScratchDir dir;
    WriteParamFile("ORDERS");
    ProgramRun run("");
    EXPECT_EQ(RowText(run.console.video(), 6, 11, 24), "ORDERS        ");
}

// The dialogue from a start without QF.PRM: the keys, and the Screen entry F1 leaves.
TEST(ConverterFrontScreen, Dialogue) {
    struct Case {
        const char* keys;
        const char* entry;  // "" when the dialogue must still be running
    };
    const Case cases[] = {
        {"orders{F1}", "ORDERS    "},
        {"{F1}{F10}{Enter}ab{F1}", "AB        "},           // blank: F1 and F10 edit again
        {"AB{Enter}{Esc}{Up}{Down}{Tab}{PgDn}C{F1}", "CB        "},  // every other key edits again
        {"ABCDEFGHIJKLMN{F1}", "ABCDEFGHIJ"},              // ten of the fourteen are kept
        {"          XY{F1}", ""},                           // past the ten: still blank
        {"ORDERS{Enter}", ""},
        {"AB{Right}{Right}.CAP{F1}", "AB  .CAP  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ScratchDir dir;
        ScriptedConsole console(c.keys);
        Converter converter(console);
        converter.StartUp();
        bool go = false, ended = false;
        try {
            go = converter.RunFrontScreen();
            ended = true;
        } catch (const ScriptExhausted&) {
        }
        EXPECT_EQ(ended, c.entry[0] != '\0');
        if (ended) {
            EXPECT_TRUE(go);
            EXPECT_EQ(converter.screenEntry(), c.entry);
        } else {
            EXPECT_EQ(console.video().cursorRow, 6);
        }
    }
}

TEST(ConverterProgram, F10WritesNothing) {
    ScratchDir dir;
    WriteParamFile("ORDERS");
    WriteImage("ORDERS.SCR", CapturedImage({{5, 20, "  /  /  "}}));
    const std::vector<std::string> before = ScratchDir::Entries();
    const std::string imageBefore = ScratchDir::Read("ORDERS.SCR");
    ProgramRun run("ORDERS{F10}");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.console.keysLeft(), 0u);
    EXPECT_EQ(ScratchDir::Entries(), before);
    EXPECT_EQ(ScratchDir::Read("ORDERS.SCR"), imageBefore);
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column)
            ASSERT_TRUE(run.console.video().at(row, column) == (Cell{' ', 0x0F})) << row << "," << column;
}

TEST(ConverterProgram, F1ConvertsSaysHowManyFieldsAndClearsTheScreen) {
    struct Case {
        const char* keys;
        const char* capture;
        const char* line;  // row 25 from column 16 once the definition is written
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"{F1}", "ORDERS.SCR", "2 fields converted into ORDERS. Press any key.",
         {"ORDERS.FLD", "ORDERS.SCR", "ORDERS.SPM", "QF.PRM"}},
        {"SUPPL.CAP{F1}", "SUPPL.CAP", "2 fields converted into SUPPL. Press any key.",
         {"QF.PRM", "SUPPL.CAP", "SUPPL.FLD", "SUPPL.SCR", "SUPPL.SPM"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ScratchDir dir;
        WriteParamFile("ORDERS");
        const ScreenImage captured = CapturedImage({{5, 20, "  /  /  "}, {6, 20, "MEMO"}});
        WriteImage(c.capture, captured);
        const std::string prefix = ConversionNamesOf(c.capture).prefix;

        // Before the key: the image with its fields marked, and the count on row 25.
        ProgramRun waiting(c.keys);
        EXPECT_EQ(waiting.code, -1);
        const VideoBuffer& v = waiting.console.video();
        const std::string line = c.line;
        EXPECT_EQ(RowText(v, 25, 1, 80), std::string(15, ' ') + line + std::string(65 - line.size(), ' '));
        for (int column = 1; column <= 80; ++column) EXPECT_EQ(v.at(25, column).attribute, 0x0F) << column;
        EXPECT_EQ(RowText(v, 1, 30, 44), "CUSTOMER ORDERS");
        EXPECT_EQ(RowText(v, 5, 20, 27), std::string(8, '\xFE'));
        EXPECT_EQ(ScratchDir::Entries(), c.entries);

        WriteImage(c.capture, captured);
        ProgramRun run(std::string(c.keys) + "x");
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.console.keysLeft(), 0u);
        EXPECT_EQ(ScratchDir::Entries(), c.entries);
        EXPECT_TRUE(ReadImage(c.capture) == WithoutFieldCells(captured));
        EXPECT_TRUE(ReadImage(prefix + ".SCR") == WithoutFieldCells(captured));
        const FieldTable table = ReadFieldFile(prefix);
        ASSERT_EQ(table.fieldCount, 2);
        EXPECT_EQ(table.slot(1).fieldType, "D");
        EXPECT_EQ(table.slot(2).fieldType, "M");
        for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(run.console.video(), row), std::string(80, ' ')) << row;
        EXPECT_EQ(run.console.video().cursorRow, 1);
        // QF.PRM is read, never written.
        ParamRecord params;
        EXPECT_EQ(Trim(ReadParams(params)), "ORDERS");
    }
    EXPECT_EQ(ConvertedLine(1, "A"), "1 field converted into A. Press any key.");
}

TEST(ConverterProgram, TheRunShowsTheImageWithMarkersAndTheConvertingLine) {
    ScratchDir dir;
    const ScreenImage captured = CapturedImage({{5, 20, "01/02/87"}, {24, 79, "XY"}});
    WriteImage("ORDERS.CAP", captured);
    ScriptedConsole console("orders.cap{F1}x");
    Converter converter(console);
    std::optional<VideoBuffer> during;
    converter.definitionWritten = [&] { during = console.video(); };
    try {
        converter.Run();
    } catch (const ProgramExit&) {
    }
    ASSERT_TRUE(during.has_value());
    const VideoBuffer& v = *during;
    // Row 25 from column 16: 44 blanks in 0Fh, the line over them blinking.
    const std::string line = "Converting ORDERS.CAP";
    for (int k = 0; k < 44; ++k) {
        const Cell want = k < static_cast<int>(line.size())
                              ? Cell{static_cast<std::uint8_t>(line[static_cast<std::size_t>(k)]), 0x8F}
                              : Cell{' ', 0x0F};
        EXPECT_TRUE(v.at(25, 16 + k) == want) << "column " << 16 + k;
    }
    for (int column = 1; column < 16; ++column) EXPECT_TRUE(v.at(25, column) == (Cell{' ', 0x0F})) << column;
    for (int column = 60; column <= 80; ++column) EXPECT_TRUE(v.at(25, column) == (Cell{' ', 0x0F})) << column;
    // Rows 1-24: the image, the field cells as markers on the screen.
    for (int row = 1; row <= 24; ++row)
        for (int column = 1; column <= 80; ++column) {
            const bool field = captured.attribute(row, column) == 0x71;
            const Cell want = field ? Cell{0xFE, 0x0F}
                                    : Cell{captured.character(row, column), captured.attribute(row, column)};
            EXPECT_TRUE(v.at(row, column) == want) << row << "," << column;
        }
    // The saved image keeps the characters the fields showed.
    const ScreenImage saved = ReadImage("ORDERS.CAP");
    EXPECT_EQ(RowText(console.video(), 1), std::string(80, ' '));
    EXPECT_EQ(saved.character(5, 20), '0');
    EXPECT_EQ(saved.attribute(5, 20), 0x0F);
    EXPECT_EQ(saved.character(24, 80), 'Y');
    EXPECT_TRUE(saved == WithoutFieldCells(captured));
    EXPECT_EQ(ScratchDir::Entries(), (std::vector<std::string>{"ORDERS.CAP", "ORDERS.FLD", "ORDERS.SCR", "ORDERS.SPM"}));
}

TEST(ConverterProgram, ScreenPathOfTheParameterFile) {
    ScratchDir dir;
    std::filesystem::create_directory("SCREENS");
    WriteParamFile("ORDERS", "SCREENS\\");
    const ScreenImage captured = CapturedImage({{5, 20, "AB"}});
    WriteImage("SCREENS/ORDERS.SCR", captured);
    ProgramRun run("{F1}x");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(ScratchDir::Entries(), (std::vector<std::string>{"ORDERS.FLD", "ORDERS.SPM", "QF.PRM", "SCREENS"}));
    EXPECT_TRUE(ReadImage("SCREENS/ORDERS.SCR") == WithoutFieldCells(captured));
}

// The run that ends with a message: the message where the cursor stood, one key, exit 0.
struct FailureCase {
    const char* what;
    std::function<void()> prepare;
    const char* keys;
    std::string line;
    std::vector<std::string> entries;  // the directory afterwards
};

TEST(ConverterProgram, FailuresShowTheirMessageAndWaitForAKey) {
    std::vector<testing::Painted> many;
    for (int k = 0; k < 70; ++k) many.push_back({3 + k / 20, 1 + 4 * (k % 20), "NN"});
    const FailureCase cases[] = {
        {"no such image", [] {}, "ORDERS{F1}", "Screen ORDERS.SCR not found", {}},
        {"an image too short",
         [] { ScratchDir::Write("ORDERS.CAP", std::string(3839, ' ')); },
         "ORDERS.CAP{F1}",
         "Screen ORDERS.CAP not found",
         {"ORDERS.CAP"}},
        {"a name that is not a dBASE name",
         [] { WriteImage("MY-FORM.CP", CapturedImage({{5, 20, "AB"}})); },
         "MY-FORM.CP{F1}",
         "Name MY-FORM may hold only letters, digits and _",
         {"MY-FORM.CP"}},
        {"more fields than a definition holds",
         [&] { WriteImage("ORDERS.SCR", CapturedImage(many)); },
         "ORDERS{F1}",
         "Screen ORDERS.SCR has 70 fields; at most 64 can be converted",
         {"ORDERS.SCR"}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        c.prepare();
        const std::string imageBefore = ScratchDir::Read(c.entries.empty() ? "none" : c.entries[0]);
        ScriptedConsole console(c.keys);
        Converter converter(console);
        converter.StartUp();
        ASSERT_TRUE(converter.RunFrontScreen());
        const int row = console.video().cursorRow, column = console.video().cursorColumn;
        EXPECT_THROW(converter.Convert(), ScriptExhausted);
        // The front screen stays; the lines start where the dialogue left the cursor.
        const VideoBuffer& v = console.video();
        EXPECT_EQ(RowText(v, 2, 32, 44), "qFORM CONVERT");
        EXPECT_EQ(RowText(v, row, column, column + static_cast<int>(c.line.size()) - 1), c.line);
        EXPECT_EQ(RowText(v, row + 1, 1, 30), "Press any key to continue.....");
        EXPECT_EQ(RowText(v, 25, 1, 80), std::string(80, ' '));  // no "Converting" line
        EXPECT_EQ(ScratchDir::Entries(), c.entries);

        ProgramRun ended(std::string(c.keys) + "x");
        EXPECT_EQ(ended.code, 0);
        EXPECT_EQ(ScratchDir::Entries(), c.entries);
        if (!c.entries.empty()) {
            EXPECT_EQ(ScratchDir::Read(c.entries[0]), imageBefore);
        }
    }
}

TEST(ConverterProgram, ImageThatCannotBeSavedAgain) {
    ScratchDir dir;
    const ScreenImage captured = CapturedImage({{5, 20, "AB"}});
    WriteImage("ORDERS.SCR", captured);
    std::filesystem::permissions("ORDERS.SCR", std::filesystem::perms::owner_read);
    ProgramRun waiting("ORDERS{F1}");
    EXPECT_EQ(waiting.code, -1);
    // The cursor stood past the last marker.
    const VideoBuffer& v = waiting.console.video();
    EXPECT_EQ(RowText(v, 5, 20, 51), "\xFE\xFE" "Could not save modified screen");
    EXPECT_EQ(RowText(v, 6, 1, 30), "Press any key to continue.....");
    // The definition is written; the image stays as captured.
    EXPECT_EQ(ReadFieldFile("ORDERS").fieldCount, 1);
    EXPECT_TRUE(ReadImage("ORDERS.SCR") == captured);
    ProgramRun ended("ORDERS{F1}x");
    EXPECT_EQ(ended.code, 0);
}

TEST(ConverterProgram, DefinitionImageThatCannotBeSaved) {
    ScratchDir dir;
    const ScreenImage captured = CapturedImage({{5, 20, "AB"}});
    WriteImage("SUPPL.CAP", captured);
    std::filesystem::create_directory("SUPPL.SCR");
    ProgramRun waiting("SUPPL.CAP{F1}");
    EXPECT_EQ(waiting.code, -1);
    const VideoBuffer& v = waiting.console.video();
    EXPECT_EQ(RowText(v, 5, 20, 64), "\xFE\xFE" "Could not save modified screen as SUPPL.SCR");
    EXPECT_EQ(RowText(v, 6, 1, 30), "Press any key to continue.....");
    EXPECT_TRUE(ReadImage("SUPPL.CAP") == captured);
}

}  // namespace
}  // namespace qf
