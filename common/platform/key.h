#pragma once
// The key triple every program reads: extended flag, character, key code 0-25.
#include <cstdint>
#include <string>

namespace qf {

enum KeyCode : std::uint8_t {
    kBadKey = 0,
    kF1 = 1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10,
    kHome = 11, kPgUp = 12, kPgDn = 13, kEnd = 14,
    kRight = 15, kLeft = 16, kUp = 17, kDown = 18,
    kIns = 19, kDel = 20,
    kCtrlPgUp = 21, kCtrlPgDn = 22, kCtrlRight = 23, kCtrlLeft = 24,
    kShiftTab = 25,
};

// Characters of the plain keys the programs act on.
inline constexpr std::uint8_t kBackspaceKey = 0x08;
inline constexpr std::uint8_t kTabKey = 0x09;
inline constexpr std::uint8_t kEnterKey = 0x0D;
inline constexpr std::uint8_t kEscKey = 0x1B;

struct Key {
    bool extended = false;
    std::uint8_t character = ' ';
    std::uint8_t code = 0;
    bool operator==(const Key&) const = default;

    static Key Plain(std::uint8_t c) { return Key{false, c, 0}; }
    // A known extended key: its character is C8h plus the code.
    static Key Extended(KeyCode code) {
        return Key{true, static_cast<std::uint8_t>(0xC8 + code), code};
    }
    // An extended key the key table does not know, carrying its DOS scan code (or 0).
    static Key Unknown(std::uint8_t scanCode) { return Key{true, scanCode, kBadKey}; }

    bool is(KeyCode c) const { return extended && code == c; }
    bool isPlain(std::uint8_t c) const { return !extended && character == c; }
};

// "F1", "BadK", "R.A." ...: the 26 key names indexed by code.
const char* KeyName(std::uint8_t code);

// Readable form for test failures and the key echo tool: "F1", "'a'", "0Dh", "Ext(2Dh)".
std::string DescribeKey(const Key& key);

}  // namespace qf
