#pragma once
// The converter's front screen and the one entry of its dialogue.
#include "common/front_dialogue.h"
#include "common/screen.h"

namespace qf {

// The stored 80 x 24 front screen: blue double-line frame with a line under the title,
// light green title and hint, the white label of the Screen entry.
const ScreenImage& ConverterFrontScreen();

// Screen: the captured image; of the 14 positions edited, the first 10 are kept.
inline constexpr FrontEntry kScreenEntry{6, 11, 14, 10};
inline constexpr int kScreenEntryLength = 10;

}  // namespace qf
