/*
 * Reads a key from the terminal and turns it into a key triple. DecodeKey settles characters and
 * Esc sequences itself and hands curses codes to KeyFromCursesCode, which tries the start-up map
 * before the fixed curses names. Cursor and function keys pass through their DOS scan code, so one
 * the key table lacks still comes out as an extended key carrying that code. Nothing is kept here
 * between calls: an input read too far goes back to the source with unget.
 */
#include "common/platform/key_decoder.h"

#include <curses.h>

#include "common/platform/cp437.h"

namespace qf {

namespace {

Key CursorKeyTriple(CursorKey key, KeyModifiers modifiers) {
    return KeyFromScanCode(CursorKeyScanCode(key, modifiers));
}

// DecodeKey also uses this to decide whether to ask for held modifiers, so a code added here gains
// them too.
std::optional<CursorKey> StandardCursorKey(int code) {
    switch (code) {
        case KEY_HOME: case KEY_A1: case KEY_FIND: return CursorKey::Home;
        case KEY_UP: return CursorKey::Up;
        case KEY_PPAGE: case KEY_A3: return CursorKey::PgUp;
        case KEY_LEFT: return CursorKey::Left;
        case KEY_RIGHT: return CursorKey::Right;
        case KEY_END: case KEY_C1: case KEY_SELECT: return CursorKey::End;
        case KEY_DOWN: return CursorKey::Down;
        case KEY_NPAGE: case KEY_C3: return CursorKey::PgDn;
        case KEY_IC: return CursorKey::Ins;
        case KEY_DC: return CursorKey::Del;
        default: return std::nullopt;
    }
}

// The shifted cursor keys curses names itself; on the PC Shift leaves them as they are.
std::optional<CursorKey> ShiftedCursorKey(int code) {
    switch (code) {
        case KEY_SHOME: return CursorKey::Home;
        case KEY_SR: return CursorKey::Up;
        case KEY_SPREVIOUS: return CursorKey::PgUp;
        case KEY_SLEFT: return CursorKey::Left;
        case KEY_SRIGHT: return CursorKey::Right;
        case KEY_SEND: return CursorKey::End;
        case KEY_SF: return CursorKey::Down;
        case KEY_SNEXT: return CursorKey::PgDn;
        case KEY_SIC: return CursorKey::Ins;
        case KEY_SDC: return CursorKey::Del;
        default: return std::nullopt;
    }
}

// F13 and up are the modified function keys in the xterm numbering: twelve each for
// Shift, Ctrl, Ctrl+Shift, Alt and Alt+Shift.
Key FunctionKeyTriple(int number) {
    static const KeyModifiers blocks[] = {
        {}, {true, false, false}, {false, true, false}, {true, true, false}, {false, false, true}, {true, false, true},
    };
    // F29 gives block 28 / 12 = 2 (Ctrl) and key 28 % 12 + 1 = 5, so Ctrl+F5, scan code 62h. The
    // caller's highest number, 63, falls in block 5 as Alt+Shift+F3.
    const int block = (number - 1) / 12;
    if (block >= 6) return Key::Unknown(0);
    return KeyFromScanCode(FunctionKeyScanCode((number - 1) % 12 + 1, blocks[block]));
}

KeyModifiers Combined(KeyModifiers a, KeyModifiers b) {
    return {a.shift || b.shift, a.ctrl || b.ctrl, a.alt || b.alt};
}

bool IsSequenceIntroducer(const TerminalInput& input) { return input.isChar('[') || input.isChar('O'); }

// Swallows the rest of an escape sequence after ESC [ or ESC O: parameter and
// intermediate bytes up to the final byte.
void SkipSequence(TerminalInputSource& source) {
    // Reading without waiting lets a sequence that is cut short end the loop instead of blocking
    // for the next key.
    while (auto next = source.get(false)) {
        if (next->kind != TerminalInput::Kind::Character) {
            source.unget(*next);
            return;
        }
        if (next->value >= 0x40 && next->value <= 0x7E) return;  // final byte
        // This byte cannot belong to the sequence, so it is put back to become the next key.
        if (next->value < 0x20 || next->value > 0x3F) {
            source.unget(*next);
            return;
        }
    }
}

}  // namespace

std::optional<Key> KeyFromCursesCode(int code, const TerminalKeyMap& map, KeyModifiers held) {
    // The alias is resolved first because the lookups below, the modified keys included, go by the
    // code it stands for.
    if (auto alias = map.aliases.find(code); alias != map.aliases.end()) code = alias->second;
    if (auto found = map.modified.find(code); found != map.modified.end()) {
        const ModifiedKey& key = found->second;
        if (key.kind == ModifiedKey::Kind::Function)
            return KeyFromScanCode(FunctionKeyScanCode(key.function, key.modifiers));
        // Held modifiers add to those of the map entry for cursor keys; function keys above use
        // the entry's alone.
        return CursorKeyTriple(key.cursor, Combined(key.modifiers, held));
    }
    if (auto cursor = StandardCursorKey(code)) return CursorKeyTriple(*cursor, held);
    if (auto cursor = ShiftedCursorKey(code)) return CursorKeyTriple(*cursor, {});
    if (code >= KEY_F(1) && code <= KEY_F(63)) return FunctionKeyTriple(code - KEY_F0);
    switch (code) {
        case KEY_BTAB: return Key::Extended(kShiftTab);
        case KEY_BACKSPACE: return Key::Plain(kBackspaceKey);
        case KEY_ENTER: return Key::Plain(kEnterKey);
        case KEY_SUSPEND: return Key::Plain(0x1A);  // Ctrl+Z on the Linux console
        case KEY_B2: return Key::Unknown(0x4C);     // keypad 5
        case KEY_MOUSE:
        case KEY_RESIZE: return std::nullopt;
        default: return Key::Unknown(0);
    }
}

std::optional<Key> DecodeKey(TerminalInputSource& source, const TerminalKeyMap& map) {
    std::optional<TerminalInput> input = source.get(true);
    if (!input) return std::nullopt;
    if (input->kind == TerminalInput::Kind::KeyCode) {
        KeyModifiers held;
        // The source reports what is held at this moment, so it is asked as soon as the key
        // arrives. Ctrl held with Right gives 74h, the Ctrl+Right key.
        if (StandardCursorKey(input->value)) held = source.heldModifiers();
        return KeyFromCursesCode(input->value, map, held);
    }
    const int c = input->value;
    if (c == kEscKey) {
        std::optional<TerminalInput> next = source.get(false);
        if (!next) return Key::Plain(kEscKey);
        if (next->kind != TerminalInput::Kind::Character || next->value == kEscKey) {
            source.unget(*next);  // a key of its own, typed right after Esc
            return Key::Plain(kEscKey);
        }
        if (IsSequenceIntroducer(*next)) {
            // With nothing more waiting, ESC [ is Alt+[ (1Ah) and ESC O is Alt+O (18h). Otherwise
            // the input just read goes back first, since it may already be the final byte
            // SkipSequence looks for.
            if (std::optional<TerminalInput> rest = source.get(false)) {
                source.unget(*rest);
                SkipSequence(source);
                return Key::Unknown(0);
            }
        }
        if (next->value < 0x80) return Key::Unknown(AltScanCode(static_cast<char>(next->value)));
        return Key::Unknown(0);
    }
    if (c == 0x7F || c == kBackspaceKey) return Key::Plain(kBackspaceKey);
    if (c >= 0 && c < 0x80) return Key::Plain(static_cast<std::uint8_t>(c));
    if (std::optional<std::uint8_t> byte = UnicodeToCp437(static_cast<char32_t>(c))) return Key::Plain(*byte);
    return Key::Unknown(0);
}

}  // namespace qf
