#include "documenter/documenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <filesystem>

#include "common/platform/cp437.h"
#include "common/text_util.h"
#include "documenter/front_screen.h"
#include "documenter_rig.h"
#include "tests/support/framed_screen.h"

namespace qf {
namespace {

using testing::Dialogue;
using testing::ProgramRun;
using testing::ScratchDir;
using testing::ScreenLines;

const std::string kDefaultTemplate = "C:REZEZU.DAT" + std::string(19, ' ');
const std::string kDefaultDevice = "LPT1" + std::string(26, ' ');

TEST(DocumenterFrontScreen, EveryCellOfTheFrontScreen) {
    ScratchDir dir;
    testing::WriteLastScreen("ORDERS");
    Dialogue d("");
    ASSERT_FALSE(d.ended);

    const testing::ExpectedCells expected = testing::FramedScreen({
        {2, 31, "qFORM DOCUMENTER", 0x0A},
        {3, 27, "Print System Documentation", 0x0A},
        {6, 3, "System:", 0x0F},
        {6, 11, "ORDERS", 0x0F},  // the values, in their shown widths
        {8, 3, "Input Doc File:", 0x0F},
        {8, 19, "C:REZEZU.DAT", 0x0F},
        {10, 3, "Output Device:", 0x0F},
        {10, 19, "LPT1", 0x0F},
        {17, 25, "PRESS F1 TO PRINT, F10 TO QUIT", 0x0A},
    });

    const VideoBuffer& v = d.console.video();
    testing::ExpectCells(v, expected);
    // The cursor waits in the System entry.
    EXPECT_EQ(v.cursorRow, 6);
    EXPECT_EQ(v.cursorColumn, 11);
}

TEST(DocumenterFrontScreen, StartValues) {
    {
        ScratchDir dir;
        testing::WriteLastScreen("ORDERS");
        Dialogue d("");
        EXPECT_EQ(Trim(d.value(kDocSystemEntry)), "ORDERS");
        EXPECT_EQ(d.value(kDocTemplateEntry), kDefaultTemplate);
        EXPECT_EQ(d.value(kDocDeviceEntry), kDefaultDevice);
    }
    {
        // Without QF.PRM the System entry is 8 blanks, and blank is not taken.
        ScratchDir dir;
        EXPECT_EQ(Dialogue("").value(kDocSystemEntry), std::string(8, ' '));
        Dialogue d("{F1}");
        EXPECT_FALSE(d.ended);
        EXPECT_EQ(d.console.video().cursorRow, 6);
    }
}

// A dialogue from a blank start (no QF.PRM) and the entries it ends with.
struct DialogueCase {
    const char* script;
    const char* system;
    const char* templateName;
    const char* device;
};

// Runs the case's script and then `finish`; the dialogue must end with it (F1 unless told).
void ExpectDialogue(const DialogueCase& c, const std::string& finish = "{F1}") {
    const std::string script = c.script + finish;
    SCOPED_TRACE(script);
    ScratchDir dir;
    Dialogue d(script);
    ASSERT_TRUE(d.ended);
    EXPECT_EQ(d.print, finish == "{F1}");
    EXPECT_EQ(d.value(kDocSystemEntry), PadRight(c.system, 10));
    EXPECT_EQ(Trim(d.value(kDocTemplateEntry)), c.templateName);
    EXPECT_EQ(Trim(d.value(kDocDeviceEntry)), c.device);
}

TEST(DocumenterFrontScreen, MovementBetweenEntries) {
    const DialogueCase cases[] = {
        {"S{Up}X", "S", "C:REZEZU.DAT", "XPT1"},                        // Up on System: the device
        {"S{Down}{Down}{Down}Y", "Y", "C:REZEZU.DAT", "LPT1"},          // Down on the device: System
        {"S{Enter}{Enter}{Enter}Z", "Z", "C:REZEZU.DAT", "LPT1"},       // Enter on the device: System
        {"S{Up}{Up}T", "S", "T:REZEZU.DAT", "LPT1"},                    // Up wraps on
        {"S{Down}{Home}{PgDn}{F5}{Ins}Q", "S", "Q:REZEZU.DAT", "LPT1"},  // other special keys stay
        {"S{Esc}{Tab}Q", "S", "C:REZEZU.DAT", "QPT1"},                  // Esc and Tab move on
        {"S{Enter}{Right}{Right}D", "S", "C:DEZEZU.DAT", "LPT1"},       // Right moves in the entry
        {"S{Enter}ABCDEFGHIJKLMNOPQRSTUVWXYZ1234P", "S", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "PPT1"},  // full
    };
    for (const DialogueCase& c : cases) ExpectDialogue(c);
}

TEST(DocumenterFrontScreen, BlankEntriesAreEditedAgain) {
    const DialogueCase cases[] = {
        // Enter, Down and even F1 and F10 on a blank System edit it again.
        {"{Enter}{Down}{F10}{Up}{F1}AB", "AB", "C:REZEZU.DAT", "LPT1"},
        // Only the first 10 positions count: a name beyond them is still blank.
        {"          X{Enter}Z", "Z", "C:REZEZU.DAT", "LPT1"},
        // A cleared template or device is edited again too.
        {"S{Enter}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Del}{Enter}{F10}{Up}T.DAT", "S", "T.DAT",
         "LPT1"},
        {"S{Up}{Del}{Del}{Del}{Del}{Down}{F1}PRN", "S", "C:REZEZU.DAT", "PRN"},
    };
    for (const DialogueCase& c : cases) ExpectDialogue(c);
}

TEST(DocumenterFrontScreen, ClearedSystemKeepsTheCursorInIt) {
    ScratchDir dir;
    testing::WriteLastScreen("ORDERS");
    Dialogue d("{Del}{Del}{Del}{Del}{Del}{Del}{Enter}");
    ASSERT_FALSE(d.ended);
    EXPECT_EQ(d.console.video().cursorRow, 6);
    EXPECT_EQ(d.console.video().cursorColumn, 11);
}

TEST(DocumenterFrontScreen, SystemKeepsTenCharacters) {
    ScratchDir dir;
    // Fourteen characters fill the edit and move on; ten of them are the System entry.
    Dialogue d("ABCDEFGHIJKLMN");
    EXPECT_FALSE(d.ended);
    EXPECT_EQ(d.value(kDocSystemEntry), "ABCDEFGHIJ");
    EXPECT_EQ(d.console.video().cursorRow, 8);
    EXPECT_EQ(d.console.video().cursorColumn, 19);

    // Edited again, it starts from those ten.
    Dialogue again("ABCDEFGHIJKLMN{Up}");
    EXPECT_FALSE(again.ended);
    EXPECT_EQ(RowText(again.console.video(), 6, 11, 24), "ABCDEFGHIJ    ");
    EXPECT_EQ(again.console.video().cursorRow, 6);
}

TEST(DocumenterFrontScreen, F1AndF10FromEveryEntry) {
    // The entry being edited keeps what was typed in it.
    const DialogueCase cases[] = {
        {"salesab", "SALESAB", "C:REZEZU.DAT", "LPT1"},
        {"SALES{Down}x", "SALES", "X:REZEZU.DAT", "LPT1"},
        {"SALES{Up}out.txt", "SALES", "C:REZEZU.DAT", "OUT.TXT"},
    };
    for (const DialogueCase& c : cases)
        for (const char* finish : {"{F1}", "{F10}"}) ExpectDialogue(c, finish);
}

TEST(DocumenterProgram, F10FirstCreatesNothing) {
    ScratchDir dir;
    testing::WriteLastScreen("SALES");
    testing::CopySalesDefinition();
    ScratchDir::Write("REZEZU.DAT", testing::TemplateText(testing::kSmallTemplate));
    const std::vector<std::string> before = ScratchDir::Entries();
    ProgramRun run("{F10}");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(ScratchDir::Entries(), before);
    EXPECT_TRUE(ScreenLines(run.console.video()).empty());
    for (int column = 1; column <= kScreenColumns; ++column)
        ASSERT_TRUE(run.console.video().at(1, column) == (Cell{' ', 0x0F})) << column;
    EXPECT_EQ(run.console.outsideText, "");
}

TEST(DocumenterProgram, F1WithTheDefaultsPrintsToTheSpooler) {
    ScratchDir dir;
    testing::WriteLastScreen("SALES");
    testing::CopySalesDefinition();
    ScratchDir::Write("REZEZU.DAT", testing::TemplateText(testing::kSmallTemplate));
    testing::WriteSpooler(dir.path() / "bin", dir.path() / "spooled");
    testing::PathSetting path((dir.path() / "bin").string());
    ProgramRun run("{F1}");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.console.keysLeft(), 0u);
    EXPECT_EQ(ScreenLines(run.console.video()),
              (std::vector<std::string>{"Printing manual to LPT1", "Printing finished"}));
    EXPECT_EQ(ScratchDir::Read("spooled"), testing::PrintedManual(testing::kSmallTemplate));
}

TEST(DocumenterProgram, DeviceEntryNamesTheOutput) {
    struct Case {
        const char* device;    // typed over LPT1 with its 26 blanks
        const char* file;      // the file written, or "" for the console
        const char* shown;     // the device as the first line names it
    };
    const Case cases[] = {
        {"MANUAL.TXT", "MANUAL.TXT", "MANUAL.TXT"},
        {"manual.txt", "MANUAL.TXT", "MANUAL.TXT"},
        {"MY FILE", "MY", "MY"},            // the entry is cut at its first blank
        {"{Del}{Del}{Del}{Del}NUL", "", "NUL"},
        {"CON{Del}", "", "CON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        ScratchDir dir;
        testing::CopySalesDefinition();
        ScratchDir::Write("REZEZU.DAT", testing::TemplateText(testing::kSmallTemplate));
        ProgramRun run(std::string("SALES{Up}") + c.device + "{F1}");
        EXPECT_EQ(run.code, 0);
        const std::vector<std::string> lines = ScreenLines(run.console.video());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), std::string("Printing manual to ") + c.shown);
        EXPECT_EQ(lines.back(), "Printing finished");
        if (c.file[0] != '\0') {
            EXPECT_EQ(ScratchDir::Read(c.file), testing::PrintedManual(testing::kSmallTemplate));
            EXPECT_EQ(ScratchDir::Entries(),
                      (std::vector<std::string>{c.file, "REZEZU.DAT", "SALES.FLD", "SALES.SPM"}));
        } else {
            EXPECT_EQ(ScratchDir::Entries(), (std::vector<std::string>{"REZEZU.DAT", "SALES.FLD", "SALES.SPM"}));
        }
    }
}

TEST(DocumenterProgram, ManualReplacesAnEarlierFile) {
    ScratchDir dir;
    testing::CopySalesDefinition();
    ScratchDir::Write("REZEZU.DAT", testing::TemplateText(testing::kSmallTemplate));
    ScratchDir::Write("MANUAL.TXT", std::string(100000, 'x'));
    ProgramRun run("SALES{Up}MANUAL.TXT{F1}");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(ScratchDir::Read("MANUAL.TXT"), testing::PrintedManual(testing::kSmallTemplate));
}

TEST(DocumenterProgram, BlankBeforeTheDeviceNamesTheConsole) {
    ScratchDir dir;
    testing::CopySalesDefinition();
    std::vector<std::string> lines = testing::kSmallTemplate;
    lines.push_back("CAF\x82");  // é in code page 437
    ScratchDir::Write("REZEZU.DAT", testing::TemplateText(lines));
    ProgramRun run("SALES{Up} X{F1}");
    EXPECT_EQ(run.code, 0);
    // The manual is written on the screen, among the documenter's own lines.
    const std::vector<std::string> shown = ScreenLines(run.console.video());
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.front(), "Printing manual to");  // and no name
    EXPECT_EQ(shown.back(), "Printing finished");
    const auto has = [&](const std::string& text) { return std::find(shown.begin(), shown.end(), text) != shown.end(); };
    EXPECT_TRUE(has("MANUAL OF <SALES>"));
    EXPECT_TRUE(has("FIRST LINE"));
    EXPECT_TRUE(has("LAST LINE"));
    EXPECT_TRUE(has("CAF\x82"));
    EXPECT_EQ(ScratchDir::Entries(), (std::vector<std::string>{"REZEZU.DAT", "SALES.FLD", "SALES.SPM"}));
    // What the screen shows stays on the terminal, its empty rows and glyphs included.
    std::string left;
    for (const std::string& line : shown) left += Cp437ToUtf8(line) + "\n";
    EXPECT_EQ(run.console.outsideText, left);
    EXPECT_NE(left.find("\nCAF\u00e9\n"), std::string::npos);
    EXPECT_NE(left.find("\n\u2640\n"), std::string::npos);  // the form feed's glyph
}

TEST(DocumenterProgram, TemplateLinesAsTheyStandInTheFile) {
    // CR LF line ends, a line beyond 80 characters, an empty line, and a last line
    // without a line end.
    const std::string longLine = std::string(80, 'L') + "CUT";
    ScratchDir dir;
    testing::CopySalesDefinition();
    ScratchDir::Write("MY.DAT", "ONE\r\n" + longLine + "\r\n\r\nTHE END");
    ProgramRun run("SALES{Down}MY.DAT{Del}{Del}{Del}{Del}{Del}{Del}{Down}MANUAL.TXT{F1}");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(ScratchDir::Read("MANUAL.TXT"),
              testing::PrintedManual({"ONE", std::string(80, 'L'), "", "THE END"}));
    EXPECT_NE(ScratchDir::Read("MANUAL.TXT").find("THE END"), std::string::npos);
}

TEST(DocumenterProgram, MissingDefinitionFilesAreSkipped) {
    struct Case {
        std::vector<std::string> files;  // of SALES.SPM and SALES.FLD, those that are there
        const char* firstLine;
    };
    const Case cases[] = {
        {{}, "MANUAL OF <>"},
        {{"SALES.SPM"}, "MANUAL OF <SALES>"},
        {{"SALES.FLD"}, "MANUAL OF <>"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        testing::CopySalesDefinition();
        for (const char* file : {"SALES.SPM", "SALES.FLD"})
            if (std::find(c.files.begin(), c.files.end(), file) == c.files.end()) std::filesystem::remove(file);
        ScratchDir::Write("REZEZU.DAT", testing::TemplateText(testing::kSmallTemplate));
        ProgramRun run("SALES{Up}MANUAL.TXT{F1}");
        EXPECT_EQ(run.code, 0);
        const std::string manual = ScratchDir::Read("MANUAL.TXT");
        EXPECT_EQ(manual, testing::PrintedManual(testing::kSmallTemplate));
        EXPECT_NE(manual.find(std::string(c.firstLine) + "\r\n"), std::string::npos) << c.firstLine;
    }
}

TEST(DocumenterProgram, TemplateErrorsAppearAmongTheLines) {
    ScratchDir dir;
    testing::CopySalesDefinition();
    ScratchDir::Write("REZEZU.DAT", testing::TemplateText({"A", "..SK x", "B"}));
    ProgramRun run("SALES{Up}MANUAL.TXT{F1}");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(ScreenLines(run.console.video()),
              (std::vector<std::string>{"Printing manual to MANUAL.TXT", "Invalid command:", "..SK x",
                                        "Printing finished"}));
}

TEST(DocumenterProgram, LinesStayOnTheTerminalAtTheEnd) {
    ScratchDir dir;
    testing::CopySalesDefinition();
    ScratchDir::Write("REZEZU.DAT", testing::TemplateText(testing::kSmallTemplate));
    ProgramRun run("SALES{Up}MANUAL.TXT{F1}");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.console.outsideText, "Printing manual to MANUAL.TXT\nPrinting finished\n");
}

TEST(DocumenterProgram, OutputThatCannotBeOpened) {
    struct Case {
        const char* name;
        const char* device;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"no such directory", "NODIR\\OUT.TXT", [] {}},
        {"a directory", "SUB", [] { std::filesystem::create_directory("SUB"); }},
        {"a read-only file", "RO.TXT",
         [] {
             ScratchDir::Write("RO.TXT", "kept");
             std::filesystem::permissions("RO.TXT", std::filesystem::perms::owner_read);
         }},
        {"a printer without a spooler", "LPT1", [] {}},
        {"a printer without a spooler, as PRN", "PRN", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        testing::CopySalesDefinition();
        c.prepare();
        const std::vector<std::string> before = ScratchDir::Entries();
        testing::PathSetting path((dir.path() / "none").string());
        // The template is missing too: the output is opened first, and its failure ends the run.
        ProgramRun run(std::string("SALES{Up}") + c.device + "{Del}{Del}{Del}{Del}{F1}{Enter}");
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.console.keysLeft(), 0u);
        EXPECT_EQ(ScreenLines(run.console.video()),
                  (std::vector<std::string>{"Cannot open output device", "Press any key to continue....."}));
        EXPECT_EQ(ScratchDir::Entries(), before);
    }
}

TEST(DocumenterProgram, TemplateNotFoundNamesTheEntryWithItsBlanks) {
    struct Case {
        const char* toDevice;  // the keys from System to the device entry
        int blanks;
    };
    const Case cases[] = {
        {"{Up}", 19},           // as it started: 31 characters
        {"{Down}{Enter}", 18},  // edited: cut to the 30 of the editor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toDevice);
        ScratchDir dir;
        testing::WriteLastScreen("SALES");
        testing::CopySalesDefinition();
        ProgramRun run(std::string(c.toDevice) + "MANUAL.TXT{F1}{Enter}");
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.console.keysLeft(), 0u);
        EXPECT_EQ(ScreenLines(run.console.video()),
                  (std::vector<std::string>{"Input manual file C:REZEZU.DAT" + std::string(c.blanks, ' ') + " not found",
                                            "Press any key to continue....."}));
        EXPECT_FALSE(std::filesystem::exists("MANUAL.TXT"));
    }
}

TEST(DocumenterProgram, TemplateNotFoundLeavesAnEarlierOutputAsItWas) {
    // The output is written only when it is closed, and it is never closed here.
    ScratchDir dir;
    testing::CopySalesDefinition();
    ScratchDir::Write("MANUAL.TXT", "the manual printed before\r\n");
    ProgramRun run("SALES{Down}NONE.DAT{Del}{Del}{Del}{Del}{Down}MANUAL.TXT{F1}{Enter}");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(ScreenLines(run.console.video()).front(), "Input manual file NONE.DAT" + std::string(22, ' ') + " not found");
    EXPECT_EQ(ScratchDir::Read("MANUAL.TXT"), "the manual printed before\r\n");
    EXPECT_EQ(ScratchDir::Entries(), (std::vector<std::string>{"MANUAL.TXT", "SALES.FLD", "SALES.SPM"}));
}

}  // namespace
}  // namespace qf
