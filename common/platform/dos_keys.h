#pragma once
// DOS scan codes: what the PC keyboard reported for each key, and the key triple a
// scan code becomes. Terminal keys are first named by their PC scan code, so that every
// special key, known to the key table or not, ends up as the program would have seen it.
#include <cstdint>

#include "common/platform/key.h"

namespace qf {

// Scan code of Alt + a letter, digit or punctuation key (Alt+X gives 2Dh), of
// Alt+Backspace, Alt+Tab and Alt+Enter; 0 where there is none.
std::uint8_t AltScanCode(char c);

// Modifier keys held with a special key.
struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// Scan code of F1-F12 with modifiers (F1 3Bh, Shift+F1 54h, Ctrl+F1 5Eh, Alt+F1 68h,
// F11 85h); 0 for a number out of range.
std::uint8_t FunctionKeyScanCode(int number, KeyModifiers modifiers = {});

// The cursor block and its neighbours, as the PC numbers them.
enum class CursorKey { Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del };
// Scan code of a cursor key with modifiers. Shift does not change it (Shift+Right is
// Right); Ctrl+Right is 74h, Alt+Right 9Dh; Ctrl and Alt together have none (0).
std::uint8_t CursorKeyScanCode(CursorKey key, KeyModifiers modifiers = {});

// The extended key a scan code gives: a known key (code 1-25, character C8h + code)
// when the key table has it, else code 0 with the scan code as character.
Key KeyFromScanCode(std::uint8_t scanCode);

// The extended keys the key table has no code for, by their PC scan code.
Key CtrlEndKey();
Key CtrlHomeKey();

}  // namespace qf
