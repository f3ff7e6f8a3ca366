#pragma once
// The designer's three definition forms as stored screens.
#include "common/screen.h"

namespace qf {

const ScreenImage& FieldFormScreen();   // DEFINE FIELD'S DATA
const ScreenImage& SystemFormScreen();  // DEFINE SYSTEM INFORMATION
const ScreenImage& FileFormScreen();    // DEFINE FILE'S INFORMATION

}  // namespace qf
