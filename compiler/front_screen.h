#pragma once
// The compiler's front screen and the four entries of its dialogue.
#include <array>
#include <string>

#include "common/screen.h"

namespace qf {

// The stored 80 x 24 front screen: blue double-line frame with a line under the title,
// light green title and hint, white labels.
const ScreenImage& CompilerFrontScreen();

// One entry of the front screen: where its value stands, how wide it is edited and shown.
struct FrontEntry {
    int row;
    int column;
    int editWidth;
    int shownWidth;
    const char* picture;
};

enum FrontEntryIndex { kSystemEntry = 0, kReplaceEntry = 1, kMenuEntry = 2, kVerEntry = 3 };

inline constexpr std::array<FrontEntry, 4> kFrontEntries{{
    {6, 11, 14, 10, "UUUUUUUUUUUUUU"},  // System: the first 10 characters are used
    {8, 21, 1, 1, "U"},                 // Replace Database: Y or N
    {10, 9, 8, 8, "UUUUUUUU"},          // Menu
    {12, 9, 8, 8, "UUUUUUUU"},          // Ver
}};

}  // namespace qf
