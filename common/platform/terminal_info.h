#pragma once
// What the terminfo description of the terminal says, read without taking it over.
// Kept apart because term.h defines every capability name as a macro.
#include <optional>
#include <string>

namespace qf {

struct TerminalInfo {
    int colours = -1;  // -1 when the description has none
    int rows = -1;
    int columns = -1;
    bool cursorAddressing = false;  // without it no full screen can be drawn
};

// The description of $TERM; nothing when there is none.
std::optional<TerminalInfo> ReadTerminalInfo(int fd);

// A string capability of the terminal in use ("rmcup"); empty when it has none.
std::string TerminalString(const char* name);

}  // namespace qf
