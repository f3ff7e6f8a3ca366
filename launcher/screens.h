#pragma once
// The launcher's two stored screens and the three path entries of its parameter editor.
#include <array>

#include "common/front_dialogue.h"
#include "common/screen.h"

namespace qf {

// The menu: a blue double-line frame with a line under the title, light green title,
// the five choices and F10 in white.
const ScreenImage& MenuScreen();

// The menu with rows 8 to 16 replaced by the light blue box of the parameter editor:
// its title and hint in light green, the labels of the three paths in white.
const ScreenImage& ParamScreen();

// Screen path, output path and program path, each 32 cells at column 29.
inline constexpr std::array<FrontEntry, 3> kParamEntries{{
    {11, 29, 32, 32},
    {12, 29, 32, 32},
    {13, 29, 32, 32},
}};

}  // namespace qf
