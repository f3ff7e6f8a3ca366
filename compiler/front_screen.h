#pragma once
// The compiler's front screen and the four entries of its dialogue.
#include <array>
#include <string>

#include "common/front_dialogue.h"
#include "common/screen.h"

namespace qf {

// The stored 80 x 24 front screen: blue double-line frame with a line under the title,
// light green title and hint, white labels.
const ScreenImage& CompilerFrontScreen();

// Where a refused entry is explained: inside the frame, below the entries.
inline constexpr int kFrontMessageRow = 20;
inline constexpr int kFrontMessageColumn = 3;
inline constexpr int kFrontMessageWidth = 76;

enum FrontEntryIndex { kSystemEntry = 0, kReplaceEntry = 1, kMenuEntry = 2, kVerEntry = 3 };

inline constexpr std::array<FrontEntry, 4> kFrontEntries{{
    {6, 11, 14, 10},  // System: the first 10 characters are used
    {8, 21, 1, 1},    // Replace Database: Y or N
    {10, 9, 8, 8},    // Menu
    {12, 9, 8, 8},    // Ver
}};

}  // namespace qf
