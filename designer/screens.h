#pragma once
// The designer's stored screens of the edit loop and the canvas keys.
#include "common/screen.h"

namespace qf {

// The title shown at start-up.
const ScreenImage& TitleScreen();
// F1: the keys of the canvas.
const ScreenImage& HelpScreen();
// The characters a user can draw with, in rows 4-19 between a title box and a box with
// the keys; the cells between them are blank.
const ScreenImage& SpecialCharScreen();
// The numbers 000-255 each in its own attribute, and the prompt text below them.
const ScreenImage& ColourChart();

}  // namespace qf
