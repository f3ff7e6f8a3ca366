#pragma once
// How a DOS attribute byte looks on a terminal with 16, 8 or no colours.
#include <cstdint>

namespace qf {

enum class ColourMode { Sixteen, Eight, Monochrome };

struct CellStyle {
    int pair = 0;  // colour pair; pair 0 is black on black
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
    bool invisible = false;  // black on black on the monochrome display
    bool operator==(const CellStyle&) const = default;
};

// DOS colour 0-7 as a curses colour number (DOS puts blue first, curses red).
int CursesColour(int dosColour);

// The style of an attribute: low nibble foreground (8-15 bright), bits 4-6 background,
// bit 7 blink. 16 colours: one pair per foreground and background (bg * 16 + fg).
// 8 colours: pair bg * 8 + fg, bright as bold. Monochrome: reverse video for light
// backgrounds, bold for bright, underline for foreground 1.
CellStyle StyleOf(std::uint8_t attribute, ColourMode mode);

// The pairs a mode uses (1 to PairCount - 1 are set up at start), and the DOS
// foreground and background of each.
int PairCount(ColourMode mode);
struct PairColours {
    int foreground;  // DOS colour 0-15
    int background;  // DOS colour 0-7
};
PairColours ColoursOfPair(int pair, ColourMode mode);

}  // namespace qf
