#pragma once
// The designer's stored screens of the edit loop and the canvas keys.
#include "common/screen.h"

namespace qf {

const ScreenImage& TitleScreen();
const ScreenImage& HelpScreen();
// The characters a user can draw with: rows 4-20 hold them, every other cell is blank.
const ScreenImage& SpecialCharScreen();
// The numbers 000-255 each in its own attribute, and the prompt text below them.
const ScreenImage& ColourChart();

}  // namespace qf
