#include "launcher/launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/text_util.h"
#include "launcher/screens.h"
#include "launcher_rig.h"
#include "tests/support/framed_screen.h"

namespace qf {
namespace {

using testing::ExpectCells;
using testing::FramedScreen;
using testing::LauncherDir;
using testing::LauncherRun;
using testing::ParamsOnDisk;
using testing::ScratchDir;
using testing::WriteParamFile;
using testing::WriteProgram;

const std::string kDefaultPath = "\\" + std::string(31, ' ');

// The menu's texts: title and subtitle in light green, the choices in white.
const std::initializer_list<testing::PlacedText> kMenuTexts{
    {2, 35, "qForm Menu", 0x0A},
    {3, 33, "System Control", 0x0A},
    {7, 19, "F1.   qForm", 0x0F},
    {8, 25, "Screen design, file/field definition.", 0x0F},
    {9, 19, "F2.   qFCOMP", 0x0F},
    {10, 25, "System compiler. Generate a system from your screen.", 0x0F},
    {11, 19, "F3.   qFDOC", 0x0F},
    {12, 25, "System documentation generator.", 0x0F},
    {13, 19, "F4.   qFCONV", 0x0F},
    {14, 25, "Convert a clipped screen into a system.", 0x0F},
    {15, 19, "F5.   Set system parameters", 0x0F},
    {16, 25, "Change defaults", 0x0F},
    {17, 19, "F10.  Exit to DOS", 0x0F},
    {18, 25, "Quit to system", 0x0F},
};

bool ShowsMenu(const VideoBuffer& video) {
    for (int row = 1; row <= 24; ++row)
        for (int column = 1; column <= 80; ++column)
            if (!(video.at(row, column) == Cell{MenuScreen().character(row, column), MenuScreen().attribute(row, column)}))
                return false;
    return true;
}

// The children started so far were one: the file at `path`, without arguments.
void ExpectStartedOnly(const LauncherRun& run, const std::string& path) {
    ASSERT_EQ(run.console.children.size(), 1u);
    ASSERT_EQ(run.console.children[0].size(), 1u);
    EXPECT_TRUE(std::filesystem::equivalent(run.console.children[0][0], path)) << run.console.children[0][0];
}

TEST(LauncherMenu, EveryCellOfTheMenuScreen) {
    ScratchDir dir;
    LauncherRun run("");
    EXPECT_EQ(run.code, -1);
    ExpectCells(run.console.video(), FramedScreen(kMenuTexts));
}

TEST(LauncherParams, EveryCellOfTheParameterScreen) {
    ScratchDir dir;
    WriteParamFile("ORDERS", "C:\\SCREENS\\", "", "C:\\QF\\");
    LauncherRun run("{F5}");
    testing::ExpectedCells expected = FramedScreen(kMenuTexts);
    // Rows 8 to 16: the light blue box over the menu, its sides on the frame's.
    for (int row = 8; row <= 16; ++row)
        for (int column = 1; column <= 80; ++column) {
            const bool left = column == 1, right = column == 80;
            std::uint8_t c = ' ';
            if (row == 8 || row == 16) c = left ? 0xCC : right ? 0xB9 : 0xCD;
            else if (row == 10 || row == 14) c = left ? 0xC7 : right ? 0xB6 : 0xC4;
            else if (left || right) c = 0xBA;
            expected[row][column] = c == ' ' ? Cell{' ', 0x0F} : Cell{c, 0x09};
        }
    for (const testing::PlacedText& t : std::initializer_list<testing::PlacedText>{
             {9, 28, "Change System Parameters", 0x0A},
             {11, 11, "Path for Screens:", 0x0F},
             {12, 6, "Path for output files:", 0x0F},
             {13, 3, "Path for qForm EXE Files:", 0x0F},
             {15, 13, "Press F1 to save changes, F10 to exit without saving.", 0x0A},
             // The paths, in white, 32 cells from column 29.
             {11, 29, "C:\\SCREENS\\", 0x0F},
             {13, 29, "C:\\QF\\", 0x0F},
         })
        testing::PutText(expected, t);
    ExpectCells(run.console.video(), expected);
    // The cursor waits at the start of the screen path.
    EXPECT_EQ(run.console.video().cursorRow, 11);
    EXPECT_EQ(run.console.video().cursorColumn, 29);
}

// Keys that have no code of the menu's: only the menu is shown again.
TEST(LauncherMenu, AnyOtherKeyOnlyRedrawsTheMenu) {
    // Plain keys whose characters are the codes of F1, F5 and F10, the digits of the
    // choices, and extended keys without a choice.
    for (const char* key : {"a", "Q", "1", "5", "{Enter}", "{Esc}", "{Tab}", "{BS}", "{C-a}", "{C-e}", "{C-j}",
                            "{F6}", "{F9}", "{Up}", "{Home}", "{Del}", "{Alt-x}"}) {
        SCOPED_TRACE(key);
        ScratchDir dir;
        WriteProgram("bin/qform");
        WriteProgram("bin/qfmenu");
        LauncherRun run(key);
        EXPECT_EQ(run.code, -1);  // still on the menu when the keys run out
        EXPECT_EQ(run.console.keysLeft(), 0u);
        EXPECT_TRUE(run.console.children.empty());
        EXPECT_TRUE(ShowsMenu(run.console.video()));
        EXPECT_FALSE(std::filesystem::exists("QF.PRM"));
    }
}

TEST(LauncherMenu, F10ClearsTheScreenAndEnds) {
    ScratchDir dir;
    LauncherRun run("{F10}x");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.console.keysLeft(), 1u);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(run.console.video(), row), std::string(80, ' ')) << row;
    EXPECT_TRUE(run.console.children.empty());
    EXPECT_FALSE(std::filesystem::exists("QF.PRM"));
}

// With no QF.PRM the program path is "\": nothing there, so the programs beside the
// launcher are started, each without arguments.
TEST(LauncherRunProgram, StartsTheProgramsBesideTheLauncherWithoutParameterFile) {
    struct Case {
        const char* key;
        const char* program;
    };
    for (const Case& c : {Case{"{F1}", "qform"}, Case{"{F2}", "qfcomp"}, Case{"{F3}", "qfdoc"},
                          Case{"{F4}", "qfconv"}}) {
        SCOPED_TRACE(c.key);
        ScratchDir dir;
        for (const char* program : {"qform", "qfcomp", "qfdoc", "qfconv"}) WriteProgram(std::string("bin/") + program);
        LauncherRun run(c.key);
        EXPECT_EQ(run.code, -1);  // back on the menu
        ASSERT_EQ(run.console.children.size(), 1u);
        EXPECT_EQ(run.console.children[0], std::vector<std::string>{LauncherDir() + "/" + c.program});
        EXPECT_TRUE(ShowsMenu(run.console.video()));
    }
}

// The program path of QF.PRM, the file there, the key, and the file started.
TEST(LauncherRunProgram, FindsTheProgramFileAnyCaseWithOrWithoutExe) {
    struct Case {
        const char* programPath;
        const char* file;
        const char* key;
    };
    const Case cases[] = {
        {"TOOLS\\", "TOOLS/QFDOC.EXE", "{F3}"},
        {"TOOLS\\", "TOOLS/qfdoc.exe", "{F3}"},
        {"TOOLS\\", "TOOLS/QfDoc", "{F3}"},
        {"TOOLS\\", "TOOLS/qfdoc", "{F3}"},
        {"tools\\", "TOOLS/qform", "{F1}"},
        // An empty path is the current directory, before the launcher's own.
        {"", "qfconv", "{F4}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScratchDir dir;
        WriteParamFile("", "", "", c.programPath);
        WriteProgram(c.file);
        for (const char* program : {"qform", "qfdoc", "qfconv"}) WriteProgram(std::string("bin/") + program);
        LauncherRun run(c.key);
        ExpectStartedOnly(run, c.file);
    }
}

TEST(LauncherRunProgram, AProgramPathOfItsOwnIsNotLeftForTheLauncherDirectory) {
    ScratchDir dir;
    WriteParamFile("", "", "", "TOOLS\\");
    WriteProgram("TOOLS/qform");
    WriteProgram("bin/qform");
    WriteProgram("bin/qfcomp");
    LauncherRun run("{F1}{F2}");
    ExpectStartedOnly(run, "TOOLS/qform");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.console.outsideText, "Cannot find TOOLS\\QFCOMP.EXE\n");
}

TEST(LauncherRunProgram, CannotFindEndsTheLauncher) {
    ScratchDir dir;
    std::filesystem::create_directory("bin");
    LauncherRun run("{F1}{F5}");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.console.keysLeft(), 1u);
    EXPECT_TRUE(run.console.children.empty());
    // A line on the console, kept on the terminal when it is given back.
    bool shown = false;
    for (int row = 1; row <= 25; ++row)
        shown = shown || RowText(run.console.video(), row).starts_with("Cannot find \\QFORM.EXE");
    EXPECT_TRUE(shown);
    EXPECT_EQ(run.console.outsideText, "Cannot find \\QFORM.EXE\n");
}

TEST(LauncherRunProgram, AProgramThatDoesNotStartIsNotFoundEither) {
    ScratchDir dir;
    WriteProgram("bin/qfcomp");
    LauncherRun run("{F2}{F2}", false);
    run.console.childHandler = [](const std::vector<std::string>&) { return -1; };
    run.Run();
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.console.children.size(), 1u);
    EXPECT_EQ(run.console.outsideText, "Cannot find \\QFCOMP.EXE\n");
}

TEST(LauncherRunProgram, TheMenuComesBackOverWhatTheChildLeftWhateverItsExitCode) {
    ScratchDir dir;
    WriteProgram("bin/qform");
    LauncherRun run("{F1}{F1}", false);
    run.console.childHandler = [&run](const std::vector<std::string>&) {
        for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column) run.console.video().at(row, column) = Cell{'#', 0x4E};
        return 3;
    };
    run.Run();
    EXPECT_EQ(run.code, -1);
    EXPECT_EQ(run.console.children.size(), 2u);
    EXPECT_TRUE(ShowsMenu(run.console.video()));
}

// The paths stored by F1 after a script in the parameter editor, from QF.PRM with the
// screen name ORDERS and the paths A\, B\ and C\ (or without QF.PRM: "\" three times).
struct EditCase {
    const char* script;
    const char* screenPath;
    const char* outputPath;
    const char* programPath;
};

void ExpectSaved(const EditCase& c, bool withParamFile) {
    SCOPED_TRACE(std::string(c.script) + (withParamFile ? " (QF.PRM)" : " (no QF.PRM)"));
    ScratchDir dir;
    if (withParamFile) WriteParamFile("ORDERS", "A\\", "B\\", "C\\");
    LauncherRun run(std::string("{F5}") + c.script + "{F1}");
    EXPECT_EQ(run.code, -1);
    EXPECT_EQ(run.console.keysLeft(), 0u);
    EXPECT_TRUE(ShowsMenu(run.console.video()));  // back on the menu
    const ParamRecord saved = ParamsOnDisk();
    EXPECT_EQ(saved.lastScreen.str(), withParamFile ? "ORDERS" : "");
    EXPECT_EQ(saved.screenPath.str(), c.screenPath);
    EXPECT_EQ(saved.outputPath.str(), c.outputPath);
    EXPECT_EQ(saved.programPath.str(), c.programPath);
    EXPECT_EQ(run.launcher.params(), saved);
}

TEST(LauncherParams, F1SavesThePathsTrimmedEndingWithBackslash) {
    const EditCase withoutFile[] = {
        {"", "\\", "\\", "\\"},
        // Typed letters are upper case, and "\" is added.
        {"{Down}{Down}c:\\qf", "\\", "\\", "C:\\QF\\"},
        // Esc does not leave the editor: it moves to the next path.
        {"{Esc}{Esc}x", "\\", "\\", "X\\"},
        {"{Esc}{Esc}{Esc}x", "X\\", "\\", "\\"},
        {"{Enter}o", "\\", "O\\", "\\"},
        {"{Tab}{Tab}t", "\\", "\\", "T\\"},
        // Up and Down wrap.
        {"{Up}y", "\\", "\\", "Y\\"},
        {"{Down}{Down}{Down}z", "Z\\", "\\", "\\"},
        {"{Down}{Up}{Up}{Up}w", "\\", "W\\", "\\"},
        // Another special key stays on the path, and its edit starts again at the left.
        {"{PgDn}s{Home}{F6}r", "R\\", "\\", "\\"},
        // An empty path is stored empty; outer blanks go; a "\" at the end is not doubled.
        {"{Del}{Down}{Del}{Down}{Del}", "", "", ""},
        {"  ab{Down} d  e", "AB\\", "D  E\\", "\\"},
        {"a\\", "A\\", "\\", "\\"},
        // 31 characters fill the entry with the "\" added.
        {"abcdefghijklmnopqrstuvwxyz12345{Down}q", "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345\\", "Q\\", "\\"},
    };
    for (const EditCase& c : withoutFile) ExpectSaved(c, false);
    const EditCase withFile[] = {
        {"", "A\\", "B\\", "C\\"},
        {"{Up}{Del}{Del}", "A\\", "B\\", ""},
        {"{Down}x:\\out", "A\\", "X:\\OUT\\", "C\\"},
    };
    for (const EditCase& c : withFile) ExpectSaved(c, true);
}

TEST(LauncherParams, TheLastPositionFilledKeepsItsBackslash) {
    ScratchDir dir;
    LauncherRun run("{F5}abcdefghijklmnopqrstuvwxyz12345\\{F1}");
    EXPECT_EQ(ParamsOnDisk().screenPath, "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345\\");
}

// A path of 32 characters without a final "\" has no room for it: the path is refused
// with a beep and a message on row 25, the cursor back at its start and QF.PRM as it
// was, until it is shortened.
TEST(LauncherParams, APathWithNoRoomForItsBackslashIsRefused) {
    const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456";
    const std::string message = PadRight("Path too long: 31 characters at most, so that its final \\ fits", 80);
    const struct Case {
        const char* what;
        std::string programPath;  // in QF.PRM
        std::string keys;         // after F5
        int row;                  // where the cursor is held
    } cases[] = {
        {"typed, filling the entry", "C\\", "abcdefghijklmnopqrstuvwxyz123456", 11},
        {"typed, then F1", "C\\", "{Down}abcdefghijklmnopqrstuvwxyz123456{F1}", 12},
        {"read from QF.PRM, left with Up", full, "{Up}{Up}", 13},
        {"read from QF.PRM, F1 on it", full, "{Up}{F1}", 13},
        {"read from QF.PRM, F1 on another path", full, "{Down}{F1}", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        WriteParamFile("ORDERS", "A\\", "B\\", c.programPath);
        const std::string before = ScratchDir::Read("QF.PRM");
        LauncherRun refused("{F5}" + c.keys);
        EXPECT_EQ(refused.code, -1);
        EXPECT_EQ(ScratchDir::Read("QF.PRM"), before);
        EXPECT_EQ(RowText(refused.console.video(), 25), message);
        EXPECT_EQ(refused.console.video().cursorRow, c.row);
        EXPECT_EQ(refused.console.video().cursorColumn, 29);
        EXPECT_FALSE(refused.console.bells.empty());

        // Shortened by one character, it is saved with its "\"; the message is gone.
        LauncherRun saved("{F5}" + c.keys + "{Del}{F1}");
        EXPECT_TRUE(ShowsMenu(saved.console.video()));
        EXPECT_EQ(RowText(saved.console.video(), 25), std::string(80, ' '));
        const ParamRecord paths = ParamsOnDisk();
        const std::string shortened = full.substr(1) + "\\";
        EXPECT_EQ(paths.screenPath.str(), c.row == 11 ? shortened : "A\\");
        EXPECT_EQ(paths.outputPath.str(), c.row == 12 ? shortened : "B\\");
        EXPECT_EQ(paths.programPath.str(), c.row == 13 ? shortened : c.programPath);
    }

    // F10 leaves without a word and writes nothing.
    ScratchDir dir;
    WriteParamFile("ORDERS", "A\\", "B\\", full);
    const std::string before = ScratchDir::Read("QF.PRM");
    LauncherRun run("{F5}{F10}");
    EXPECT_TRUE(ShowsMenu(run.console.video()));
    EXPECT_EQ(ScratchDir::Read("QF.PRM"), before);
    EXPECT_TRUE(run.console.bells.empty());
}

TEST(LauncherParams, PathsAreEditedAtTheirRows) {
    ScratchDir dir;
    LauncherRun run("{F5}{Down}{Down}c:\\qf");
    EXPECT_EQ(RowText(run.console.video(), 13, 29, 61), "C:\\QF" + std::string(28, ' '));
    EXPECT_EQ(run.console.video().cursorRow, 13);
    EXPECT_EQ(run.console.video().cursorColumn, 34);
    EXPECT_EQ(RowText(run.console.video(), 11, 29, 61), "\\" + std::string(32, ' '));
}

TEST(LauncherParams, F10WritesNothingButTheEditedPathsStayForTheMenu) {
    ScratchDir dir;
    // BIN without its "\": F1 on the menu starts BINQFORM.EXE, not BIN\QFORM.EXE.
    WriteProgram("BINQFORM");
    WriteProgram("BIN/qform");
    WriteProgram("bin/qform");
    LauncherRun run("{F5}{Down}out{Down}bin{F10}");
    EXPECT_FALSE(std::filesystem::exists("QF.PRM"));
    EXPECT_TRUE(ShowsMenu(run.console.video()));
    // Held as edited: padded and without a "\" added.
    EXPECT_EQ(run.launcher.params().screenPath.str(), kDefaultPath);
    EXPECT_EQ(run.launcher.params().outputPath.str(), PadRight("OUT", 32));
    EXPECT_EQ(run.launcher.params().programPath.str(), PadRight("BIN", 32));

    run.console.addKeys("{F1}");
    run.Continue();
    ExpectStartedOnly(run, "BINQFORM");

    // Without such a file the launcher cannot find it and ends.
    std::filesystem::remove("BINQFORM");
    run.console.addKeys("{F1}");
    run.Continue();
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.console.children.size(), 1u);
    EXPECT_EQ(run.console.outsideText, "Cannot find BINQFORM.EXE\n");
}

TEST(LauncherParams, F10IsForgottenByTheNextEditor) {
    ScratchDir dir;
    WriteParamFile("ORDERS", "A\\", "B\\", "C\\");
    LauncherRun run("{F5}{Del}{F10}{F5}");
    EXPECT_EQ(run.launcher.params().screenPath.str(), "A\\");
    EXPECT_EQ(RowText(run.console.video(), 11, 29, 60), PadRight("A\\", 32));
}

TEST(LauncherParams, F5StartsFromTheParameterFileAsItIsNow) {
    // The designer, run from the menu, saves the screen SHOP and new paths; then F5 and
    // the keys after it.
    auto run = [](const std::string& keys, const std::function<void(const LauncherRun&)>& check) {
        SCOPED_TRACE(keys);
        ScratchDir dir;
        WriteProgram("bin/qform");
        WriteParamFile("", "A\\", "B\\", "");
        LauncherRun r("{F1}{F5}" + keys, false);
        r.console.childHandler = [](const std::vector<std::string>&) {
            WriteParamFile("SHOP", "SCR\\", "OUT\\", "");
            return 0;
        };
        r.Run();
        check(r);
    };
    run("", [](const LauncherRun& r) {
        EXPECT_EQ(RowText(r.console.video(), 11, 29, 60), PadRight("SCR\\", 32));
        EXPECT_EQ(RowText(r.console.video(), 12, 29, 60), PadRight("OUT\\", 32));
        EXPECT_EQ(RowText(r.console.video(), 13, 29, 60), std::string(32, ' '));
    });
    run("{Down}{Down}d{F1}", [](const LauncherRun&) {
        const ParamRecord saved = ParamsOnDisk();
        EXPECT_EQ(saved.lastScreen.str(), "SHOP");
        EXPECT_EQ(saved.screenPath.str(), "SCR\\");
        EXPECT_EQ(saved.outputPath.str(), "OUT\\");
        EXPECT_EQ(saved.programPath.str(), "D\\");
    });
}

TEST(LauncherParams, AParameterFileDeletedMeanwhileGivesTheDefaults) {
    ScratchDir dir;
    WriteParamFile("ORDERS", "A\\", "B\\", "C\\");
    WriteProgram("C/qform");
    LauncherRun run("{F1}{F5}{F1}", false);
    run.console.childHandler = [](const std::vector<std::string>&) {
        std::filesystem::remove("QF.PRM");
        return 0;
    };
    run.Run();
    const ParamRecord saved = ParamsOnDisk();
    EXPECT_EQ(saved.lastScreen.str(), "");
    EXPECT_EQ(saved.screenPath.str(), "\\");
    EXPECT_EQ(saved.programPath.str(), "\\");
}

TEST(LauncherParams, TheSavedProgramPathIsUsedAtOnce) {
    ScratchDir dir;
    WriteProgram("TOOLS/qfcomp");
    WriteProgram("bin/qfcomp");
    LauncherRun run("{F5}{Up}tools{F1}{F2}");
    ExpectStartedOnly(run, "TOOLS/qfcomp");
}

TEST(LauncherStartUp, ADamagedParameterFileIsAFatalReadError) {
    ScratchDir dir;
    ScratchDir::Write("QF.PRM", "short");
    ScriptedConsole console;
    Launcher launcher(console, LauncherDir());
    EXPECT_THROW(launcher.StartUp(), RuntimeError);
}

}  // namespace
}  // namespace qf
