/*
 * Drives a real terminal through curses: it copies the 80 x 25 video buffer to the screen, turns
 * terminal input into key triples and runs child programs. Nothing is touched until the first
 * present, which takes the terminal over; leaving gives it back, and a later present enters
 * full-screen mode again. Drawing sends only cells that differ from a copy of what was last sent.
 * Input passes through a small queue to the key decoder, which calls back into the console. While
 * the screen is taken, signal handlers use restore data prepared beforehand in globals to undo
 * full-screen mode.
 */
#include "common/platform/terminal_console.h"

#include <curses.h>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <thread>

#ifdef __linux__
#include <linux/tiocl.h>
#endif

#include "common/platform/cp437.h"
#include "common/platform/key_decoder.h"
#include "common/platform/terminal_info.h"
#include "common/platform/terminal_style.h"
#include "common/platform/terminal_text.h"

namespace qf {

namespace {

// ---------------------------------------------------------------------------------
// Restoring the terminal from a signal handler: only write() and tcsetattr() are safe
// there, so the strings that undo full-screen mode are prepared at take-over.

struct SavedTerminal {
    termios modes{};
    bool haveModes = false;
    char restore[512] = {};
    std::size_t restoreLength = 0;
};
// Filled in by takeOver before the handlers are installed, so the handler finds it complete and
// has nothing to allocate or look up.
SavedTerminal gSaved;
// 1 while the terminal is in full-screen mode; it tells the handler whether there is anything to
// undo.
volatile std::sig_atomic_t gScreenTaken = 0;

constexpr int kHandledSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction gPreviousActions[std::size(kHandledSignals)];

// Puts the terminal back and then lets the signal take its default effect, so the parent process
// still sees the program ended by that signal.
extern "C" void RestoreTerminalAndReraise(int signalNumber) {
    if (gScreenTaken) {
        std::size_t done = 0;
        while (done < gSaved.restoreLength) {
            ssize_t n = write(STDOUT_FILENO, gSaved.restore + done, gSaved.restoreLength - done);
            // An error ends the attempt; retrying here could keep a dying program alive when the
            // terminal is gone.
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (gSaved.haveModes) tcsetattr(STDIN_FILENO, TCSANOW, &gSaved.modes);
        gScreenTaken = 0;
    }
    // The signal is blocked while its own handler runs, so the raise stays pending until the
    // return, and by then the default action is in place.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);  // delivered once the handler returns
}

void AppendRestore(const char* text) {
    const std::size_t length = std::strlen(text);
    // A string that does not fit is left out whole, because a sequence cut in half would garble
    // the terminal.
    if (gSaved.restoreLength + length >= sizeof gSaved.restore) return;
    std::memcpy(gSaved.restore + gSaved.restoreLength, text, length);
    gSaved.restoreLength += length;
}

void InstallSignalHandlers() {
    for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = RestoreTerminalAndReraise;
        sigemptyset(&action.sa_mask);
        // The earlier action is kept so that RemoveSignalHandlers can put it back. Installing
        // twice without removing in between would save our own handler as the earlier one.
        sigaction(kHandledSignals[i], &action, &gPreviousActions[i]);
    }
}

void RemoveSignalHandlers() {
    for (std::size_t i = 0; i < std::size(kHandledSignals); ++i)
        sigaction(kHandledSignals[i], &gPreviousActions[i], nullptr);
}

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        // A signal that interrupts the write is no failure; other errors end the output silently,
        // as there is nowhere to report them.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// xterm sends Alt+X as an 8-bit character unless told to send ESC X instead.
constexpr const char* kMetaSendsEscapeOn = "\033[?1036s\033[?1036h";
constexpr const char* kMetaSendsEscapeRestore = "\033[?1036r";

// ---------------------------------------------------------------------------------
// Key sequences: the standard ones some terminfo entries lack, and the modified
// cursor and function keys, which have no fixed curses codes.

// Makes `sequence` give `code`: defines it when curses does not know it, or records
// the code curses gives it as standing for `code`.
void MapStandardSequence(TerminalKeyMap& map, const char* sequence, int code) {
    // curses answers 0 for an unknown sequence, its code for a known one, and -1 for one that
    // conflicts with a longer defined sequence. In that last case nothing is changed.
    const int known = key_defined(sequence);
    if (known == 0)
        define_key(sequence, code);
    else if (known > 0 && known != code && map.aliases.find(known) == map.aliases.end())
        map.aliases[known] = code;
}

// Like MapStandardSequence, but for keys without a standard code: an unknown sequence uses up the
// next private code, while a known one keeps the code curses gave it. The first meaning recorded
// for a code stays.
void MapModifiedSequence(TerminalKeyMap& map, const std::string& sequence, const ModifiedKey& key, int& nextCode) {
    const int known = key_defined(sequence.c_str());
    if (known == 0) {
        define_key(sequence.c_str(), nextCode);
        map.modified[nextCode++] = key;
    } else if (known > 0 && map.modified.find(known) == map.modified.end()) {
        map.modified[known] = key;
    }
}

KeyModifiers ModifiersOfParameter(int parameter) {
    // xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4).
    const int bits = parameter - 1;
    // The order is that of KeyModifiers: shift, ctrl, alt. Parameter 5 gives bits 4, Ctrl alone;
    // parameter 3 gives bits 2, Alt alone.
    return {(bits & 1) != 0, (bits & 4) != 0, (bits & 2) != 0};
}

TerminalKeyMap BuildKeyMap() {
    TerminalKeyMap map;
    static const struct {
        const char* sequence;
        int code;
    } standard[] = {
        {"\033[1~", KEY_HOME}, {"\033[H", KEY_HOME}, {"\033OH", KEY_HOME}, {"\033[7~", KEY_HOME},
        {"\033[4~", KEY_END}, {"\033[F", KEY_END}, {"\033OF", KEY_END}, {"\033[8~", KEY_END},
        {"\033[2~", KEY_IC}, {"\033[3~", KEY_DC}, {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
        {"\033[A", KEY_UP}, {"\033[B", KEY_DOWN}, {"\033[C", KEY_RIGHT}, {"\033[D", KEY_LEFT},
        {"\033OA", KEY_UP}, {"\033OB", KEY_DOWN}, {"\033OC", KEY_RIGHT}, {"\033OD", KEY_LEFT},
        {"\033OP", KEY_F(1)}, {"\033OQ", KEY_F(2)}, {"\033OR", KEY_F(3)}, {"\033OS", KEY_F(4)},
        {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)}, {"\033[14~", KEY_F(4)},
        {"\033[15~", KEY_F(5)}, {"\033[17~", KEY_F(6)}, {"\033[18~", KEY_F(7)}, {"\033[19~", KEY_F(8)},
        {"\033[20~", KEY_F(9)}, {"\033[21~", KEY_F(10)}, {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
        {"\033[[A", KEY_F(1)}, {"\033[[B", KEY_F(2)}, {"\033[[C", KEY_F(3)}, {"\033[[D", KEY_F(4)},
        {"\033[[E", KEY_F(5)}, {"\033[Z", KEY_BTAB},
    };
    for (const auto& entry : standard) MapStandardSequence(map, entry.sequence, entry.code);

    // Private codes for the sequences defined here, well above those curses assigns.
    int nextCode = 4000;
    static const struct {
        const char* capability;  // terminfo name without the modifier digit
        CursorKey key;
        const char* xtermForm;   // "\033[1;%dC" style
    } cursorKeys[] = {
        {"kRIT", CursorKey::Right, "\033[1;%dC"}, {"kLFT", CursorKey::Left, "\033[1;%dD"},
        {"kUP", CursorKey::Up, "\033[1;%dA"},     {"kDN", CursorKey::Down, "\033[1;%dB"},
        {"kHOM", CursorKey::Home, "\033[1;%dH"},  {"kEND", CursorKey::End, "\033[1;%dF"},
        {"kPRV", CursorKey::PgUp, "\033[5;%d~"},  {"kNXT", CursorKey::PgDn, "\033[6;%d~"},
        {"kIC", CursorKey::Ins, "\033[2;%d~"},    {"kDC", CursorKey::Del, "\033[3;%d~"},
    };
    // Parameter 1 would mean no modifier, so the combinations run from 2 (Shift) to 8 (Shift, Alt
    // and Ctrl).
    for (int modifier = 2; modifier <= 8; ++modifier) {
        for (const auto& entry : cursorKeys) {
            ModifiedKey key{ModifiedKey::Kind::Cursor, entry.key, 0, ModifiersOfParameter(modifier)};
            std::string name = entry.capability + std::to_string(modifier);
            // Both spellings are mapped: for Ctrl+Right the terminfo entry kRIT5, if the terminal
            // has one, and then ESC [1;5C. When they are the same string, the second call finds
            // the code already recorded and changes nothing.
            const std::string fromTerminfo = TerminalString(name.c_str());
            if (!fromTerminfo.empty()) MapModifiedSequence(map, fromTerminfo, key, nextCode);
            char sequence[16];
            std::snprintf(sequence, sizeof sequence, entry.xtermForm, modifier);
            MapModifiedSequence(map, sequence, key, nextCode);
        }
        static const char* const functionForms[12] = {
            "\033[1;%dP",  "\033[1;%dQ",  "\033[1;%dR",  "\033[1;%dS",  "\033[15;%d~", "\033[17;%d~",
            "\033[18;%d~", "\033[19;%d~", "\033[20;%d~", "\033[21;%d~", "\033[23;%d~", "\033[24;%d~",
        };
        for (int number = 1; number <= 12; ++number) {
            // Home only fills the cursor field, which has a meaning for the Cursor kind alone.
            ModifiedKey key{ModifiedKey::Kind::Function, CursorKey::Home, number, ModifiersOfParameter(modifier)};
            char sequence[16];
            std::snprintf(sequence, sizeof sequence, functionForms[number - 1], modifier);
            MapModifiedSequence(map, sequence, key, nextCode);
        }
    }
    return map;
}

// ---------------------------------------------------------------------------------

void SetUtf8Locale() {
    // Only the character type: numbers and dates the programs format stay in the C locale.
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return;
    // The user's locale is not UTF-8, so the first UTF-8 locale the host has is taken; when there
    // is none, the locale set above stays.
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, name) != nullptr) return;
}

// Invisible text has no attribute here; sendCells writes a blank in its place.
attr_t CursesAttributes(const CellStyle& style) {
    attr_t attributes = A_NORMAL;
    if (style.bold) attributes |= A_BOLD;
    if (style.blink) attributes |= A_BLINK;
    if (style.reverse) attributes |= A_REVERSE;
    if (style.underline) attributes |= A_UNDERLINE;
    return attributes;
}

// The console is its own input source: readKey hands this object to DecodeKey, which calls get,
// unget and heldModifiers. The inheritance is private, so the programs see only the Console side.
class TerminalConsole final : public Console, private TerminalInputSource {
public:
    ~TerminalConsole() override { shutdown(); }

    DisplayCheck checkDisplay() override;
    void present() override;
    Key readKey() override;
    bool keyWaiting() override;
    void sleepMs(int milliseconds) override;
    std::tm localTime() override;
    void bell() override;
    int runChild(const std::vector<std::string>& argv, const std::string& notice = {}) override;
    void shutdown() override;

protected:
    void writeOutsideBytes(const std::string& bytes) override;

private:
    // Fresh: curses not started. Active: full-screen mode with our signal handlers. Left: terminal
    // given back, but curses still set up, so resume is enough to return.
    enum class State { Fresh, Active, Left };

    std::optional<TerminalInput> get(bool wait) override;
    // Goes to the front, so that the next get returns it ahead of inputs already queued.
    void unget(const TerminalInput& input) override { pending_.push_front(input); }
    KeyModifiers heldModifiers() override;

    void takeOver();
    void resume();
    void leave();
    // LINES and COLS are set by curses and mean something only after takeOver.
    bool tooSmall() const { return LINES < kScreenRows || COLS < kScreenColumns; }
    void showSizeNotice();
    void sendCells();
    void placeCursor();

    State state_ = State::Fresh;
    SCREEN* screen_ = nullptr;
    ColourMode colourMode_ = ColourMode::Monochrome;
    TerminalKeyMap keyMap_;
    std::deque<TerminalInput> pending_;
    // The cells as last sent, row by row; compared with the video buffer only while shownValid_ is
    // true.
    std::array<Cell, kScreenRows * kScreenColumns> shown_{};
    bool shownValid_ = false;  // false: everything is sent at the next present
    int cursorShown_ = -1;     // curs_set state last set
    bool linuxConsole_ = false;
    bool xterm_ = false;
};

// Can be called before the terminal is taken over: it then asks terminfo and the tty without
// starting curses.
DisplayCheck TerminalConsole::checkDisplay() {
    DisplayCheck found;
    found.inputIsTerminal = isatty(STDIN_FILENO) == 1;
    found.outputIsTerminal = isatty(STDOUT_FILENO) == 1;
    if (const char* term = std::getenv("TERM")) found.terminalName = term;
    if (!found.isTerminal()) {
        found.type = DisplayType::Unknown;
        return found;
    }
    // Once curses runs, its own size and the colour mode in use are the answer, and they follow a
    // resize.
    if (state_ == State::Active) {
        found.rows = LINES;
        found.columns = COLS;
        found.type = colourMode_ == ColourMode::Monochrome ? DisplayType::Mono80 : DisplayType::Colour80;
        return found;
    }
    std::optional<TerminalInfo> info = ReadTerminalInfo(STDOUT_FILENO);
    if (!info || !info->cursorAddressing) {
        found.type = DisplayType::Unknown;  // a terminal that cannot be driven full-screen
        return found;
    }
    found.rows = info->rows;
    found.columns = info->columns;
    winsize size{};
    // The window's real size replaces the one terminfo lists. A zero in either direction means the
    // tty does not know its size, and the terminfo values stay.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        found.rows = size.ws_row;
        found.columns = size.ws_col;
    }
    found.type = info->colours >= 8 ? DisplayType::Colour80 : DisplayType::Mono80;
    return found;
}

void TerminalConsole::takeOver() {
    SetUtf8Locale();
    // Exported sizes would pin the screen size and hide every resize.
    unsetenv("LINES");
    unsetenv("COLUMNS");
    // Must come before newterm and raw, which change these modes; the handler would otherwise
    // restore the wrong ones.
    gSaved.haveModes = tcgetattr(STDIN_FILENO, &gSaved.modes) == 0;
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) throw std::runtime_error("cannot use this terminal (TERM is not known)");
    // Ctrl+C, Ctrl+Z and the like now arrive as characters instead of raising signals.
    raw();
    noecho();
    // Without this Enter would arrive as a newline, 0Ah, and not as the 0Dh of kEnterKey.
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    // How long, in milliseconds, curses waits after an Esc for the rest of a sequence; its much
    // longer default would make the Esc key feel slow.
    set_escdelay(25);

    colourMode_ = ColourMode::Monochrome;
    if (has_colors()) {
        start_color();
        if (COLORS >= 16 && COLOR_PAIRS >= 128)
            colourMode_ = ColourMode::Sixteen;
        else if (COLORS >= 8 && COLOR_PAIRS >= 64)
            colourMode_ = ColourMode::Eight;
        // Pair 0 is the programs' normal text (see StyleOf), bright white on black.
        const PairColours normal = ColoursOfPair(0, colourMode_);
        assume_default_colors(static_cast<short>(CursesColour(normal.foreground) + (normal.foreground >= 8 ? 8 : 0)),
                              static_cast<short>(CursesColour(normal.background)));
        // Starts at 1 because pair 0 is the default pair, set just above. A foreground of 8 or
        // more gets 8 added to its curses colour, the bright half of a 16-colour palette.
        for (int pair = 1; pair < PairCount(colourMode_); ++pair) {
            PairColours colours = ColoursOfPair(pair, colourMode_);
            init_pair(static_cast<short>(pair),
                      static_cast<short>(CursesColour(colours.foreground) + (colours.foreground >= 8 ? 8 : 0)),
                      static_cast<short>(CursesColour(colours.background)));
        }
    }
    // Needs the screen made by newterm, since key definitions belong to it.
    keyMap_ = BuildKeyMap();

    const char* term = std::getenv("TERM");
    xterm_ = term != nullptr && std::strncmp(term, "xterm", 5) == 0;
#ifdef TIOCLINUX
    char subcode = TIOCL_GETSHIFTSTATE;
    // The request succeeds only on the Linux console, so its result alone identifies one.
    linuxConsole_ = ioctl(STDIN_FILENO, TIOCLINUX, &subcode) == 0;
#endif

    // The restore string is built before resume installs the handlers and sets gScreenTaken.
    // Capabilities the terminal lacks come back empty and add nothing.
    gSaved.restoreLength = 0;
    if (xterm_) AppendRestore(kMetaSendsEscapeRestore);
    for (const char* capability : {"rmkx", "sgr0", "cnorm", "rmcup"})
        AppendRestore(TerminalString(capability).c_str());
    resume();
}

// Enters full-screen mode (again): signal handlers, xterm's Alt mode, a full repaint.
void TerminalConsole::resume() {
    InstallSignalHandlers();
    if (xterm_) {
        std::fputs(kMetaSendsEscapeOn, stdout);
        std::fflush(stdout);
    }
    // From here on a fatal signal makes the handler undo full-screen mode.
    gScreenTaken = 1;
    state_ = State::Active;
    // Whatever was on the terminal meanwhile is unknown: all cells are sent again, the cursor
    // state is set anew, and curses clears the real screen at the next refresh.
    shownValid_ = false;
    cursorShown_ = -1;
    clearok(curscr, TRUE);
}

// Leaves full-screen mode, giving the terminal back as it was found.
void TerminalConsole::leave() {
    // The flag is cleared and the handlers are removed only after the terminal is back to normal,
    // so a signal arriving in between still finds the restore data in use.
    endwin();
    if (xterm_) WriteAll(STDOUT_FILENO, kMetaSendsEscapeRestore);
    gScreenTaken = 0;
    RemoveSignalHandlers();
    state_ = State::Left;
}

// Brings the terminal in line with the video buffer, first entering full-screen mode if needed.
// The other methods rely on this to reach the Active state.
void TerminalConsole::present() {
    if (state_ == State::Fresh)
        takeOver();
    else if (state_ == State::Left) {
        // Brings back the tty modes of full-screen operation, which endwin had exchanged for the
        // original ones.
        reset_prog_mode();
        resume();
    }
    // With too little room no cell is sent; the program's buffer is kept and drawn in full once
    // the window is large enough.
    if (tooSmall()) {
        showSizeNotice();
        return;
    }
    if (!shownValid_) erase();  // the notice or what lies outside the 80 x 25 screen
    sendCells();
    placeCursor();
    refresh();
}

void TerminalConsole::showSizeNotice() {
    erase();
    const std::string notice[] = {
        "The window is too small:",
        std::to_string(COLS) + " x " + std::to_string(LINES) + ", needs 80 x 25.",
        "Please make it larger.",
    };
    attr_t attributes = A_NORMAL;
    short pair = colourMode_ == ColourMode::Monochrome ? 0 : static_cast<short>(StyleOf(kBlankAttr, colourMode_).pair);
    attrset(attributes);
    color_set(pair, nullptr);
    // Lines and columns beyond the window are cut off, so even a tiny window shows the start of
    // the notice.
    for (int i = 0; i < 3 && i < LINES; ++i) mvaddnstr(i, 0, notice[i].c_str(), COLS);
    attrset(A_NORMAL);
    curs_set(0);
    cursorShown_ = 0;
    refresh();
    // The notice has overwritten the screen, so the next normal present must erase it and send
    // every cell.
    shownValid_ = false;
}

// Sends each run of changed cells of a row in one call; mvadd_wchnstr does not move the
// cursor, so the last cell of row 25 is written without scrolling.
void TerminalConsole::sendCells() {
    const auto& cells = video().cells();
    std::array<cchar_t, kScreenColumns> run{};
    for (int row = 0; row < kScreenRows; ++row) {
        int column = 0;
        while (column < kScreenColumns) {
            const std::size_t at = static_cast<std::size_t>(row * kScreenColumns + column);
            if (shownValid_ && cells[at] == shown_[at]) {
                ++column;
                continue;
            }
            // A run ends at the first unchanged cell or the row's end. If columns 10 to 14 differ,
            // one call sends 5 cells from column 10. The cell at the start is known to differ, so
            // each run has at least one cell and the outer loop advances.
            const int start = column;
            int length = 0;
            while (column < kScreenColumns) {
                const std::size_t here = static_cast<std::size_t>(row * kScreenColumns + column);
                if (shownValid_ && cells[here] == shown_[here]) break;
                const Cell& cell = cells[here];
                CellStyle style = StyleOf(cell.attribute, colourMode_);
                wchar_t glyph[2] = {style.invisible ? L' ' : static_cast<wchar_t>(Cp437ToUnicode(cell.character)), L'\0'};
                setcchar(&run[static_cast<std::size_t>(length)], glyph, CursesAttributes(style),
                         static_cast<short>(style.pair), nullptr);
                // Recorded at once, so the copy matches what curses has been given even before the
                // refresh.
                shown_[here] = cell;
                ++length;
                ++column;
            }
            mvadd_wchnstr(row, start, run.data(), length);
        }
    }
    shownValid_ = true;
}

void TerminalConsole::placeCursor() {
    const VideoBuffer& v = video();
    // The buffer counts rows and columns from 1, curses from 0. A position outside the screen
    // hides the cursor and leaves it unmoved.
    const bool inside = v.cursorRow >= 1 && v.cursorRow <= kScreenRows && v.cursorColumn >= 1 &&
                        v.cursorColumn <= kScreenColumns;
    const int wanted = v.cursorVisible && inside ? 1 : 0;
    if (wanted != cursorShown_) {
        curs_set(wanted);
        cursorShown_ = wanted;
    }
    if (inside) move(v.cursorRow - 1, v.cursorColumn - 1);
}

// The queue comes first, since it holds inputs that were put back or found by keyWaiting. Only
// then is the terminal read.
std::optional<TerminalInput> TerminalConsole::get(bool wait) {
    if (!pending_.empty()) {
        TerminalInput input = pending_.front();
        pending_.pop_front();
        return input;
    }
    wtimeout(stdscr, wait ? -1 : 0);
    for (;;) {
        wint_t value = 0;
        const int result = wget_wch(stdscr, &value);
        if (result == ERR) {
            if (!wait) return std::nullopt;
            // A blocking read that fails may just have been interrupted. The poll does not wait;
            // it only asks whether the terminal has hung up, and otherwise the read is tried
            // again.
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
                std::raise(SIGHUP);  // the terminal is gone: end as if it had hung up
            continue;
        }
        // A resize is dealt with here and never reaches the decoder. The screen is redrawn at the
        // new size and reading goes on with the same wait setting.
        if (result == KEY_CODE_YES && value == KEY_RESIZE) {
            shownValid_ = false;
            present();
            continue;
        }
        if (result == KEY_CODE_YES) return TerminalInput::Code(static_cast<int>(value));
        return TerminalInput::Char(static_cast<int>(value));
    }
}

KeyModifiers TerminalConsole::heldModifiers() {
#ifdef TIOCLINUX
    if (!linuxConsole_) return {};
    // The request code goes in and the modifier state comes back in the same byte.
    char state = TIOCL_GETSHIFTSTATE;
    if (ioctl(STDIN_FILENO, TIOCLINUX, &state) != 0) return {};
    // Bits as the console's keymap numbers them: Shift 0, AltGr 1, Ctrl 2, Alt 3.
    return {(state & 0x01) != 0, (state & 0x04) != 0, (state & 0x08) != 0};
#else
    return {};
#endif
}

Key TerminalConsole::readKey() {
    present();
    for (;;) {
        // An empty result means the input was not a key, and the next one is read.
        std::optional<Key> key = DecodeKey(*this, keyMap_);
        // Keys typed while the size notice is up do not reach the program.
        if (key && !tooSmall()) return *key;
    }
}

bool TerminalConsole::keyWaiting() {
    // Reading needs curses to be running, so a console not yet or no longer active is entered
    // first.
    if (state_ != State::Active) present();
    if (!pending_.empty()) return true;
    std::optional<TerminalInput> input = get(false);
    if (!input) return false;
    // The read took the input away, so it is queued for the next readKey. The queue was empty at
    // this point, which keeps the order.
    pending_.push_back(*input);
    return true;
}

void TerminalConsole::sleepMs(int milliseconds) {
    // Shows what the program has drawn before the pause; a zero or negative time still does this
    // much.
    present();
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::tm TerminalConsole::localTime() { return HostLocalTime(); }

void TerminalConsole::bell() {
    if (state_ != State::Active) present();
    beep();
}

// Gives the terminal to the child, waits for it and takes the terminal back. Returns the exit
// status, 128 plus the signal number for a killed child, or -1 when it could not be started.
int TerminalConsole::runChild(const std::vector<std::string>& argv, const std::string& notice) {
    if (argv.empty()) return -1;
    present();
    // Saves the full-screen tty modes for reset_prog_mode below; it has to come before leave,
    // which switches to the original modes.
    def_prog_mode();
    leave();
    // Buffered output must go out before the direct writes and the fork, or it would appear out of
    // order.
    std::fflush(stdout);
    if (!notice.empty()) {
        // The notice heads a cleared screen, as the program's own screen showed it: what
        // the terminal held before the program must not stand above it.
        std::string clear = TerminalString("clear");
        if (clear.empty()) clear = "\033[H\033[2J";
        WriteAll(STDOUT_FILENO, clear + TerminalText(notice) + "\n");
    }

    std::vector<char*> arguments;
    // The pointers lead into argv's strings, which outlive the call; execvp needs the null at the
    // end.
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    // Like system(): Ctrl+C and Ctrl+\ in the child must not end this program.
    struct sigaction ignore {}, oldInterrupt {}, oldQuit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInterrupt);
    sigaction(SIGQUIT, &ignore, &oldQuit);

    int status = -1;
    int reportPipe[2];
    bool started = false;
    // The pipe reports whether exec worked. Close-on-exec shuts the child's end when exec
    // succeeds, so the parent reads 0 bytes; when it fails, the parent reads the errno.
    if (pipe2(reportPipe, O_CLOEXEC) == 0) {
        const pid_t child = fork();
        if (child == 0) {
            // Ignored signals stay ignored across exec, so the child has to undo that or Ctrl+C
            // would not stop it.
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGQUIT, SIG_DFL);
            close(reportPipe[0]);
            execvp(arguments[0], arguments.data());
            const int error = errno;  // reaches the parent only when exec failed
            ssize_t ignored = write(reportPipe[1], &error, sizeof error);
            (void)ignored;
            // Ends the copy without running exit handlers or flushing buffers that belong to the
            // parent.
            _exit(127);
        }
        // While the parent held this end open, its read would never see the end of the pipe.
        close(reportPipe[1]);
        if (child > 0) {
            int execError = 0;
            ssize_t n;
            do n = read(reportPipe[0], &execError, sizeof execError);
            while (n < 0 && errno == EINTR);
            int waitStatus = 0;
            pid_t waited;
            // Waits even when exec failed, so that no zombie process is left behind.
            do waited = waitpid(child, &waitStatus, 0);
            while (waited < 0 && errno == EINTR);
            started = n == 0;
            // A child that exits with 3 gives 3; one killed by signal 9 gives 128 + 9 = 137.
            if (started && waited == child)
                status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
        }
        close(reportPipe[0]);
    }
    // Must precede resume, which installs our own handlers for these two signals; done afterwards
    // it would overwrite them.
    sigaction(SIGINT, &oldInterrupt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);

    reset_prog_mode();
    resume();
    present();
    return started ? status : -1;
}

void TerminalConsole::writeOutsideBytes(const std::string& bytes) {
    // Full-screen mode is left first, so the text lands on the normal screen and remains there.
    if (state_ == State::Active) shutdown();
    std::fflush(stdout);
    WriteAll(STDOUT_FILENO, bytes);
}

// Sends changes not yet presented and gives the terminal back. A call in another state does
// nothing, so the destructor may follow an earlier shutdown.
void TerminalConsole::shutdown() {
    if (state_ != State::Active) return;
    if (!tooSmall()) {
        sendCells();
        refresh();
    }
    leave();
    std::fflush(stdout);
}

}  // namespace

// Constructing the console leaves the terminal alone; destroying it gives back a terminal that is
// still taken.
std::unique_ptr<Console> MakeTerminalConsole() { return std::make_unique<TerminalConsole>(); }

}  // namespace qf
