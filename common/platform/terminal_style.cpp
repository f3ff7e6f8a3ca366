#include "common/platform/terminal_style.h"

namespace qf {

int CursesColour(int dosColour) {
    static const int colours[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return colours[dosColour & 7];
}

CellStyle StyleOf(std::uint8_t attribute, ColourMode mode) {
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    CellStyle style;
    style.blink = (attribute & 0x80) != 0;
    switch (mode) {
        // Pairs are numbered so that bright white on black, the programs' normal text, is
        // pair 0: a refresh then ends in the colours it will start with.
        case ColourMode::Sixteen:
            style.pair = (background * 16 + foreground) ^ 15;
            break;
        case ColourMode::Eight:
            style.pair = (background * 8 + (foreground & 7)) ^ 7;
            style.bold = foreground >= 8;
            break;
        case ColourMode::Monochrome: {
            // Light grey, brown, cyan and green backgrounds read as light.
            const bool lightBackground = background == 7 || background == 6 || background == 3 || background == 2;
            style.reverse = lightBackground;
            style.bold = foreground >= 8;
            style.underline = !lightBackground && (foreground & 7) == 1;
            style.invisible = foreground == 0 && background == 0;
            break;
        }
    }
    return style;
}

int PairCount(ColourMode mode) {
    switch (mode) {
        case ColourMode::Sixteen: return 128;
        case ColourMode::Eight: return 64;
        case ColourMode::Monochrome: return 1;
    }
    return 1;
}

PairColours ColoursOfPair(int pair, ColourMode mode) {
    if (mode == ColourMode::Sixteen) return {(pair ^ 15) % 16, (pair ^ 15) / 16};
    if (mode == ColourMode::Eight) return {(pair ^ 7) % 8, (pair ^ 7) / 8};
    return {7, 0};
}

}  // namespace qf
