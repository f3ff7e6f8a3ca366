#pragma once
// The ncursesw backend: presents the video buffer on the terminal (CP437 glyphs, DOS
// attributes as colours), decodes terminal keys into key triples, restores the terminal
// on every way out (signals included) and hands the terminal to child programs.
#include <memory>

#include "common/platform/console.h"

namespace qf {

// The terminal is taken over lazily, at the first present or key read, so that a
// program can still print plain lines (the display check's) before that.
std::unique_ptr<Console> MakeTerminalConsole();

}  // namespace qf
