#include "common/platform/terminal_info.h"

#include <curses.h>
#include <term.h>
#undef columns  // a capability macro of term.h, and a field of TerminalInfo

namespace qf {

std::optional<TerminalInfo> ReadTerminalInfo(int fd) {
    // Once curses runs, its description is the one to read; otherwise load one briefly.
    const bool loaded = cur_term == nullptr;
    int error = 0;
    if (loaded && setupterm(nullptr, fd, &error) != OK) return std::nullopt;
    TerminalInfo info;
    info.colours = tigetnum("colors");
    info.rows = tigetnum("lines");
    info.columns = tigetnum("cols");
    info.cursorAddressing = !TerminalString("cup").empty();
    if (loaded) del_curterm(cur_term);
    return info;
}

std::string TerminalString(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
}

}  // namespace qf
