#pragma once
// The two files a Save derives from the canvas: the screen module N.BIN that a dBASE III
// Plus application LOADs and CALLs to show the screen, and the screen text N.Spr that the
// documenter prints.
#include <string>

#include "common/platform/dos_files.h"
#include "common/screen.h"

namespace qf {

inline constexpr std::size_t kScreenRoutineBytes = 73;
inline constexpr std::size_t kScreenModuleBytes = kScreenRoutineBytes + kImageBytes;  // 3913

// The display routine, then the image with every FEh byte (character or attribute)
// turned into a blank, so field cells show empty.
Bytes BuildScreenModule(const ScreenImage& image);

// One cell's character as the screen text shows it: a field marker "_", control
// characters and the blank " ", bytes 7Fh and above (box drawing...) ".".
char ScreenTextChar(std::uint8_t character);
// 24 lines of exactly 80 characters, each ended by CR LF.
std::string BuildScreenText(const ScreenImage& image);

}  // namespace qf
