#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "common/platform/dos_keys.h"
#include "common/platform/runtime_error.h"
#include "common/platform/scripted_console.h"
#include "common/platform/terminal_console.h"
#include "common/platform/terminal_style.h"
#include "common/program_main.h"

namespace qf {
namespace {

TEST(DosKeys, ScanCodesOfModifiedKeys) {
    const KeyModifiers shift{true, false, false}, ctrl{false, true, false}, alt{false, false, true};
    EXPECT_EQ(FunctionKeyScanCode(1), 0x3B);
    EXPECT_EQ(FunctionKeyScanCode(10, shift), 0x5D);
    EXPECT_EQ(FunctionKeyScanCode(11), 0x85);
    EXPECT_EQ(FunctionKeyScanCode(12, alt), 0x8C);
    EXPECT_EQ(FunctionKeyScanCode(13), 0);
    EXPECT_EQ(CursorKeyScanCode(CursorKey::Right, ctrl), 0x74);
    EXPECT_EQ(CursorKeyScanCode(CursorKey::PgDn, ctrl), 0x76);
    EXPECT_EQ(CursorKeyScanCode(CursorKey::Del, alt), 0xA3);
    EXPECT_EQ(CursorKeyScanCode(CursorKey::End, shift), 0x4F);
    EXPECT_EQ(CursorKeyScanCode(CursorKey::Up, {false, true, true}), 0);
    EXPECT_EQ(AltScanCode('x'), 0x2D);
    EXPECT_EQ(AltScanCode('='), 0x83);
}

TEST(DosKeys, EveryKnownScanCodeGivesItsKeyCode) {
    const std::uint8_t scanCodes[26] = {0,    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42,
                                        0x43, 0x44, 0x47, 0x49, 0x51, 0x4F, 0x4D, 0x4B, 0x48,
                                        0x50, 0x52, 0x53, 0x84, 0x76, 0x74, 0x73, 0x0F};
    for (int code = 1; code <= 25; ++code)
        EXPECT_EQ(KeyFromScanCode(scanCodes[code]), Key::Extended(static_cast<KeyCode>(code))) << code;
    EXPECT_EQ(KeyFromScanCode(0x2D), Key::Unknown(0x2D));
    EXPECT_EQ(KeyFromScanCode(0), Key::Unknown(0));
}

TEST(TerminalStyle, AttributesInEachColourMode) {
    struct Case {
        std::uint8_t attribute;
        ColourMode mode;
        CellStyle style;
    };
    const Case cases[] = {
        // Bright white on black, the normal text, is pair 0.
        {0x0F, ColourMode::Sixteen, {0, false, false, false, false, false}},
        {0x70, ColourMode::Sixteen, {127, false, false, false, false, false}},
        {0x8F, ColourMode::Sixteen, {0, false, true, false, false, false}},
        {0x1E, ColourMode::Eight, {9, true, false, false, false, false}},
        {0x07, ColourMode::Monochrome, {0, false, false, false, false, false}},
        {0x0F, ColourMode::Monochrome, {0, true, false, false, false, false}},
        {0x70, ColourMode::Monochrome, {0, false, false, true, false, false}},
        {0x01, ColourMode::Monochrome, {0, false, false, false, true, false}},
        {0x89, ColourMode::Monochrome, {0, true, true, false, true, false}},
        {0x00, ColourMode::Monochrome, {0, false, false, false, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StyleOf(c.attribute, c.mode), c.style) << std::hex << int{c.attribute} << " mode "
                                                         << static_cast<int>(c.mode);
    // Each pair shows the colours whose attribute chose it.
    for (ColourMode mode : {ColourMode::Sixteen, ColourMode::Eight})
        for (int attribute = 0; attribute < 128; ++attribute) {
            PairColours colours = ColoursOfPair(StyleOf(static_cast<std::uint8_t>(attribute), mode).pair, mode);
            const int foreground = mode == ColourMode::Sixteen ? attribute & 15 : attribute & 7;
            EXPECT_EQ(colours.foreground, foreground) << attribute;
            EXPECT_EQ(colours.background, attribute >> 4) << attribute;
        }
}

TEST(TerminalConsole, InputThatIsNoTerminalIsAnUnknownDisplay) {
    const int savedInput = dup(STDIN_FILENO);
    const int null = open("/dev/null", O_RDONLY);
    ASSERT_GE(null, 0);
    dup2(null, STDIN_FILENO);
    std::unique_ptr<Console> console = MakeTerminalConsole();
    DisplayCheck found = console->checkDisplay();
    console->shutdown();  // nothing was taken over: nothing to do
    dup2(savedInput, STDIN_FILENO);
    close(null);
    close(savedInput);
    EXPECT_FALSE(found.isTerminal());
    EXPECT_FALSE(found.inputIsTerminal);
    EXPECT_EQ(found.type, DisplayType::Unknown);
}

TEST(RuntimeErrors, ErrnoToDosNumbers) {
    EXPECT_EQ(DosErrorFromErrno(ENOENT, false), 2);
    EXPECT_EQ(DosErrorFromErrno(ENOTDIR, true), 3);
    EXPECT_EQ(DosErrorFromErrno(EACCES, true), 5);
    EXPECT_EQ(DosErrorFromErrno(EROFS, true), 5);
    EXPECT_EQ(DosErrorFromErrno(ENOSPC, true), 101);
    EXPECT_EQ(DosErrorFromErrno(EIO, false), 100);
    EXPECT_EQ(DosErrorFromErrno(EIO, true), 101);
}

TEST(ProgramMain, WaysOutOfTheBody) {
    ScriptedConsole console;
    EXPECT_EQ(RunInteractive(console, [](Console&) {}), 0);
    EXPECT_EQ(RunInteractive(console, [](Console&) { throw ProgramExit{0}; }), 0);
    EXPECT_EQ(console.shutdowns, 2);

    const int code = RunInteractive(console, [](Console& c) {
        c.present();
        throw RuntimeError(101, "Write of ORDERS.PRG");
    });
    EXPECT_EQ(code, 101);
    EXPECT_EQ(console.outsideText, "Runtime error 101 at Write of ORDERS.PRG.\n");

    // Anything else passes through, with the terminal restored first.
    const int before = console.shutdowns;
    EXPECT_THROW(RunInteractive(console, [](Console& c) { c.readKey(); }), ScriptExhausted);
    EXPECT_GT(console.shutdowns, before);
}

TEST(ProgramMain, HelpAndVersionWithoutTheTerminal) {
    const ProgramInfo info{"qfdemo", "qfdemo: a demonstration", "Keys: F1 starts.\n"};
    auto run = [&](std::vector<std::string> arguments, std::string& out) {
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        testing::internal::CaptureStdout();
        const int code = HandleStandardOptions(static_cast<int>(argv.size()), argv.data(), info);
        std::fflush(stdout);
        out = testing::internal::GetCapturedStdout();
        return code;
    };
    std::string out;
    EXPECT_EQ(run({"qfdemo", "--version"}, out), 0);
    EXPECT_EQ(out, std::string("qfdemo ") + QF_VERSION + "\n");
    EXPECT_EQ(run({"qfdemo", "--help"}, out), 0);
    EXPECT_NE(out.find("qfdemo: a demonstration"), std::string::npos);
    EXPECT_NE(out.find("Keys: F1 starts."), std::string::npos);
    EXPECT_NE(out.find("Linux console"), std::string::npos);
    EXPECT_EQ(run({"qfdemo"}, out), -1);
    EXPECT_EQ(run({"qfdemo", "other"}, out), -1);
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace qf
