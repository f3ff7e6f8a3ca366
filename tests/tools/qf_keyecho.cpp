// Shows every key the terminal backend reads as its key triple, on the screen and in a
// log file, for the real-terminal tests. Row 3 holds box-drawing and block characters.
// "!" runs the child program given after the log file; "q" ends.
//   qf_keyecho LOG [CHILD ARG...]
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/platform/runtime_error.h"
#include "common/platform/terminal_console.h"
#include "common/program_main.h"

namespace {

constexpr int kFirstKeyRow = 5;
constexpr std::uint8_t kNormal = 0x0F;

std::string KeyLine(const qf::Key& key) {
    char text[64];
    std::snprintf(text, sizeof text, "key ext=%d ch=%02X code=%d %s", key.extended ? 1 : 0, key.character,
                  key.code, qf::DescribeKey(key).c_str());
    return text;
}

void EchoKeys(qf::Console& console, const std::string& logName, const std::vector<std::string>& child) {
    qf::VideoBuffer& video = console.video();
    const qf::DisplayCheck display = console.checkDisplay();
    if (!display.isTerminal() || display.type == qf::DisplayType::Unknown || display.rows < 25 ||
        display.columns < 80) {
        console.writeOutsideScreen("not an 80 x 25 terminal\n");
        throw qf::ProgramExit{1};
    }
    auto write = [&](int row, const std::string& text, std::uint8_t attribute) {
        for (std::size_t i = 0; i < text.size() && i < 80; ++i)
            video.at(row, static_cast<int>(i) + 1) = qf::Cell{static_cast<std::uint8_t>(text[i]), attribute};
    };
    std::ofstream log(logName, std::ios::app);
    auto record = [&](const std::string& line) { log << line << '\n' << std::flush; };
    record("pid " + std::to_string(getpid()));

    write(1, "READY", kNormal);
    write(3, "\xC9\xCD\xBB\xBA\xC8\xBC\xB0\xB1\xB2\xDB\xDC\xDF\xFE", 0x1E);
    video.at(25, 80) = qf::Cell{'#', 0x70};  // the last cell, written without scrolling
    int row = kFirstKeyRow;
    for (;;) {
        video.cursorRow = row;
        video.cursorColumn = 1;
        qf::Key key = console.readKey();
        const std::string line = KeyLine(key);
        if (row > 24) {
            for (int r = kFirstKeyRow; r < 24; ++r)
                for (int c = 1; c <= 80; ++c) video.at(r, c) = video.at(r + 1, c);
            row = 24;
        }
        write(row, line + std::string(80 - line.size(), ' '), kNormal);
        ++row;
        record(line);
        if (key.isPlain('q')) return;
        if (key.isPlain('!') && !child.empty()) record("child status=" + std::to_string(console.runChild(child)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qf_keyecho LOG [CHILD ARG...]\n");
        return 2;
    }
    const std::string logName = argv[1];
    const std::vector<std::string> child(argv + 2, argv + argc);
    std::unique_ptr<qf::Console> console = qf::MakeTerminalConsole();
    return qf::RunInteractive(*console, [&](qf::Console& c) { EchoKeys(c, logName, child); });
}
