#pragma once
// The documenter's front screen and the three entries of its dialogue.
#include <array>

#include "common/screen.h"

namespace qf {

// The stored 80 x 24 front screen: blue double-line frame with a line under the title,
// light green title and hint, white labels.
const ScreenImage& DocumenterFrontScreen();

// One entry of the front screen: where its value stands, how wide it is edited and shown.
// Every entry is edited with a picture of editWidth U's (any printable, letters upper-cased).
struct DocEntry {
    int row;
    int column;
    int editWidth;
    int shownWidth;
};

enum DocEntryIndex { kDocSystemEntry = 0, kDocTemplateEntry = 1, kDocDeviceEntry = 2 };

inline constexpr std::array<DocEntry, 3> kDocEntries{{
    {6, 11, 14, 10},  // System: the first 10 characters are used
    {8, 19, 30, 14},  // Input Doc File: the manual template
    {10, 19, 30, 16}, // Output Device: cut at its first blank
}};

// The System entry keeps this many of the characters typed.
inline constexpr int kSystemEntryLength = 10;

}  // namespace qf
