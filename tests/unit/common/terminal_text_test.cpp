// Text written outside the full screen reaches the terminal as glyphs: no stored byte
// can act on the terminal, whatever a definition holds.
#include "common/platform/terminal_text.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/platform/cp437.h"
#include "common/platform/runtime_error.h"
#include "common/platform/scripted_console.h"
#include "common/program_main.h"

namespace qf {
namespace {

struct TextCase {
    const char* what;
    std::string cp437;
    std::string shown;
};

TEST(TerminalText, ShowsEveryByteAsItsGlyph) {
    const TextCase cases[] = {
        {"plain text", "Creating database CUSTOMER\n", "Creating database CUSTOMER\n"},
        {"escape", "A\x1B[2JB", "A\u2190[2JB"},
        {"bell, backspace, tab, carriage return", "\x07\x08\x09\x0D", "\u2022\u25D8\u25CB\u266A"},
        {"form feed", "\x0C", "\u2640"},
        {"00h as a blank", std::string("A\0B", 3), "A B"},
        {"7Fh", "\x7F", "\u2302"},
        {"code page letters and lines", "CAF\x82 \xC4\xB3", "CAF\u00E9 \u2500\u2502"},
        {"the line end stays", "A\nB\n", "A\nB\n"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(TerminalText(c.cp437), c.shown) << c.what;
}

TEST(TerminalText, NoByteButTheLineEndIsAControlByte) {
    for (int byte = 0; byte < 256; ++byte) {
        if (byte == '\n') continue;
        const std::string shown = TerminalText(std::string(1, static_cast<char>(byte)));
        for (char c : shown) {
            const auto b = static_cast<unsigned char>(c);
            EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "byte " << byte;
        }
        EXPECT_EQ(Utf8ToCp437(shown), byte == 0 ? " " : std::string(1, static_cast<char>(byte))) << byte;
    }
}

TEST(TerminalTextStream, ConvertsInOrderWithRawWritesToTheSameTarget) {
    std::ostringstream target;
    TerminalTextStream text(target);
    text << "Name \x1B" << 12 << '\x01' << std::flush;
    target << "\x0C\r\n";  // a manual's own bytes beside it stay as they are
    text << "end\n";
    EXPECT_EQ(target.str(), "Name \u2190" "12\u263A\x0C\r\nend\n");
}

// A target that takes nothing, as a full disk or a closed pipe.
struct RefusingBuffer : std::streambuf {
    int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(TerminalTextStream, AFailingTargetFailsTheStream) {
    RefusingBuffer refusing;
    std::ostream target(&refusing);
    TerminalTextStream text(target);
    text << "x" << std::flush;
    EXPECT_TRUE(text.fail());
}

TEST(WriteOutsideScreen, GivesTheTerminalGlyphs) {
    ScriptedConsole console;
    console.writeOutsideScreen("File \x1B]0;X\x07.SCR missing\n");
    EXPECT_EQ(console.outsideText, "File \u2190]0;X\u2022.SCR missing\n");
}

TEST(WriteOutsideScreen, ARunTimeErrorReportNamesTheFileInGlyphs) {
    ScriptedConsole console;
    const int code = RunInteractive(console, [](Console&) { throw RuntimeError(kPathNotFound, "write \x1B[31mX.DBF"); });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(console.outsideText, "Runtime error 3 at write \u2190[31mX.DBF.\n");
}

}  // namespace
}  // namespace qf
