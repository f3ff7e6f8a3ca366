#pragma once
// Terminal input to key triples. The terminal delivers characters and curses key codes
// (escape sequences already matched by curses); this turns them into the key triple a
// program reads. It reads through a small get/unget interface so that tests can feed it.
#include <map>
#include <optional>

#include "common/platform/dos_keys.h"
#include "common/platform/key.h"

namespace qf {

// One input as curses delivers it: a character (Unicode) or a key code (KEY_...).
struct TerminalInput {
    enum class Kind { Character, KeyCode };
    Kind kind = Kind::Character;
    int value = 0;
    static TerminalInput Char(int c) { return {Kind::Character, c}; }
    static TerminalInput Code(int code) { return {Kind::KeyCode, code}; }
    bool isChar(int c) const { return kind == Kind::Character && value == c; }
    bool operator==(const TerminalInput&) const = default;
};

class TerminalInputSource {
public:
    virtual ~TerminalInputSource() = default;
    // The next input. With `wait` it blocks until there is one; without it, it gives
    // nothing unless an input is already waiting.
    virtual std::optional<TerminalInput> get(bool wait) = 0;
    // Puts an input back; the next get returns it.
    virtual void unget(const TerminalInput& input) = 0;
    // Modifier keys held right now, where the terminal can tell (the Linux console).
    virtual KeyModifiers heldModifiers() { return {}; }
};

// A special key whose curses code is only known at start-up (Ctrl+Right is 568 on one
// terminal and 565 on another, or a code of our own for a sequence we define).
struct ModifiedKey {
    enum class Kind { Cursor, Function };
    Kind kind = Kind::Cursor;
    CursorKey cursor = CursorKey::Home;  // for Cursor
    int function = 0;                    // F1-F12, for Function
    KeyModifiers modifiers;
};

// What the start-up found out about the terminal's key codes.
struct TerminalKeyMap {
    std::map<int, int> aliases;          // code -> the standard KEY_ code it stands for
    std::map<int, ModifiedKey> modified;  // code -> modified special key
};

// The key triple of a curses key code; `held` adds the modifiers the terminal reports
// separately (Ctrl held with a plain arrow on the Linux console). Nothing for codes that
// are not keys (mouse and resize events).
std::optional<Key> KeyFromCursesCode(int code, const TerminalKeyMap& map, KeyModifiers held = {});

// Reads one key: Esc acts alone unless a character is already waiting behind it (then
// it is Alt + that key); Backspace is 08h whether the terminal sends 08h or 7Fh; a
// non-ASCII character is its CP437 byte, or an extended key with code 0 when CP437
// lacks it; an escape sequence curses does not know is swallowed whole as an extended
// key with code 0. Nothing when the input was not a key.
std::optional<Key> DecodeKey(TerminalInputSource& source, const TerminalKeyMap& map);

}  // namespace qf
