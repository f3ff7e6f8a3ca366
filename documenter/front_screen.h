#pragma once
// The documenter's front screen and the three entries of its dialogue.
#include <array>

#include "common/front_dialogue.h"
#include "common/screen.h"

namespace qf {

// The stored 80 x 24 front screen: blue double-line frame with a line under the title,
// light green title and hint, white labels.
const ScreenImage& DocumenterFrontScreen();

enum DocEntryIndex { kDocSystemEntry = 0, kDocTemplateEntry = 1, kDocDeviceEntry = 2 };

inline constexpr std::array<FrontEntry, 3> kDocEntries{{
    {6, 11, 14, 10},  // System: the first 10 characters are used
    {8, 19, 30, 14},  // Input Doc File: the manual template
    {10, 19, 30, 16}, // Output Device: cut at its first blank
}};

// The System entry keeps this many of the characters typed.
inline constexpr int kSystemEntryLength = 10;

}  // namespace qf
