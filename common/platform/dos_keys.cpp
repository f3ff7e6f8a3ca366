/*
 * Turns a key, given as a character or as a function or cursor key with modifiers, into its PC
 * scan code, and a scan code into the key triple the programs read. The scan code functions are
 * plain table lookups that give 0 where a combination has no code; KeyFromScanCode then makes a
 * known or unknown extended key of the result. The tables work by position alone, so their order
 * must stay in step with CursorKey and KeyCode.
 */
#include "common/platform/dos_keys.h"

#include <cctype>
#include <cstring>

namespace qf {

std::uint8_t AltScanCode(char c) {
    // The keyboard rows as the PC numbers them: QWERTYUIOP from 10h, ASDFGHJKL from
    // 1Eh, ZXCVBNM from 2Ch; Alt+1..Alt+0 are 78h..81h.
    static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const std::uint8_t starts[] = {0x10, 0x1E, 0x2C};
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The offset in a row is added to the row's first code: x becomes X, the second key of the
    // bottom row, so 2Ch + 1 = 2Dh. The null character is excluded because strchr would find it at
    // the end of the row.
    for (int r = 0; r < 3; ++r)
        if (const char* at = std::strchr(rows[r], upper); at != nullptr && upper != '\0')
            return static_cast<std::uint8_t>(starts[r] + (at - rows[r]));
    if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(0x78 + (c - '1'));
    if (c == '0') return 0x81;
    switch (c) {
        case '-': return 0x82;
        case '=': return 0x83;
        case '[': return 0x1A;
        case ']': return 0x1B;
        case ';': return 0x27;
        case '\'': return 0x28;
        case '`': return 0x29;
        case '\\': return 0x2B;
        case ',': return 0x33;
        case '.': return 0x34;
        case '/': return 0x35;
        case 0x08:
        case 0x7F: return 0x0E;  // Alt+Backspace
        case 0x09: return 0xA5;  // Alt+Tab
        case 0x0D: return 0x1C;  // Alt+Enter
        default: return 0;
    }
}

std::uint8_t FunctionKeyScanCode(int number, KeyModifiers modifiers) {
    if (number < 1 || number > 12) return 0;
    // F1-F10 and F11-F12 lie in separate blocks: plain, Shift, Ctrl, Alt.
    static const std::uint8_t firstTen[] = {0x3B, 0x54, 0x5E, 0x68};
    static const std::uint8_t lastTwo[] = {0x85, 0x87, 0x89, 0x8B};
    // Only one modifier counts when several are held: Alt before Ctrl before Shift. Ctrl+F12 takes
    // block 2 and gives 89h + 12 - 11 = 8Ah.
    const int block = modifiers.alt ? 3 : modifiers.ctrl ? 2 : modifiers.shift ? 1 : 0;
    return number <= 10 ? static_cast<std::uint8_t>(firstTen[block] + number - 1)
                        : static_cast<std::uint8_t>(lastTwo[block] + number - 11);
}

std::uint8_t CursorKeyScanCode(CursorKey key, KeyModifiers modifiers) {
    //                                 Home  Up    PgUp  Left  Right End   Down  PgDn  Ins   Del
    static const std::uint8_t plain[] = {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53};
    static const std::uint8_t ctrl[] = {0x77, 0x8D, 0x84, 0x73, 0x74, 0x75, 0x91, 0x76, 0x92, 0x93};
    static const std::uint8_t alt[] = {0x97, 0x98, 0x99, 0x9B, 0x9D, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3};
    const auto index = static_cast<std::size_t>(key);
    if (modifiers.ctrl && modifiers.alt) return 0;
    if (modifiers.ctrl) return ctrl[index];
    if (modifiers.alt) return alt[index];
    return plain[index];
}

Key KeyFromScanCode(std::uint8_t scanCode) {
    static const std::uint8_t knownKeys[] = {
        0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44,  // F1-F10
        0x47, 0x49, 0x51, 0x4F,                                      // Home PgUp PgDn End
        0x4D, 0x4B, 0x48, 0x50,                                      // Right Left Up Down
        0x52, 0x53,                                                  // Ins Del
        0x84, 0x76, 0x74, 0x73,                                      // ^PgUp ^PgDn ^Right ^Left
        0x0F,                                                        // Shift+Tab
    };
    // The position plus one is the KeyCode: 74h stands at index 22 and gives code 23, kCtrlRight.
    for (std::size_t i = 0; i < sizeof knownKeys; ++i)
        if (knownKeys[i] == scanCode) return Key::Extended(static_cast<KeyCode>(i + 1));
    return Key::Unknown(scanCode);
}

// 75h is not among the known keys, so the result has code 0 and 75h as its character.
Key CtrlEndKey() { return KeyFromScanCode(CursorKeyScanCode(CursorKey::End, {.ctrl = true})); }
Key CtrlHomeKey() { return KeyFromScanCode(CursorKeyScanCode(CursorKey::Home, {.ctrl = true})); }

}  // namespace qf
