#pragma once
// The cells a program's framed screen should hold, written independently of its stored
// art: the blue double-line frame around the 80 x 24 screen with the line under the title
// on row 4, and texts at their places; and the comparison of every cell of a buffer.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>

#include "common/platform/video_buffer.h"

namespace qf::testing {

struct PlacedText {
    int row;
    int column;
    const char* text;
    std::uint8_t attribute;
};

// Rows 1-24, columns 1-80 (index 0 unused).
using ExpectedCells = std::array<std::array<Cell, 81>, 25>;

// The frame's cell at (row, column): double lines in 01h, blanks in 0Fh inside.
inline Cell FrameCell(int row, int column) {
    const bool left = column == 1, right = column == 80;
    std::uint8_t c = 0xCD;
    if (row == 1) c = left ? 0xC9 : right ? 0xBB : 0xCD;
    else if (row == 4) c = left ? 0xCC : right ? 0xB9 : 0xCD;
    else if (row == 24) c = left ? 0xC8 : right ? 0xBC : 0xCD;
    else if (left || right) c = 0xBA;
    else return Cell{' ', 0x0F};
    return Cell{c, 0x01};
}

inline void PutText(ExpectedCells& cells, const PlacedText& t) {
    for (int k = 0; t.text[k] != '\0'; ++k)
        cells[static_cast<std::size_t>(t.row)][static_cast<std::size_t>(t.column + k)] =
            Cell{static_cast<std::uint8_t>(t.text[k]), t.attribute};
}

// The frame with the texts written over it.
inline ExpectedCells FramedScreen(std::initializer_list<PlacedText> texts) {
    ExpectedCells cells{};
    for (int row = 1; row <= 24; ++row)
        for (int column = 1; column <= 80; ++column)
            cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = FrameCell(row, column);
    for (const PlacedText& t : texts) PutText(cells, t);
    return cells;
}

// Every cell of rows 1-24; each one that differs is reported with its place.
inline void ExpectCells(const VideoBuffer& video, const ExpectedCells& expected) {
    for (int row = 1; row <= 24; ++row)
        for (int column = 1; column <= 80; ++column) {
            const Cell& cell = video.at(row, column);
            const Cell& want = expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            EXPECT_TRUE(cell == want) << "row " << row << ", column " << column << ": " << int(cell.character)
                                      << "/" << int(cell.attribute) << " instead of " << int(want.character) << "/"
                                      << int(want.attribute);
        }
}

}  // namespace qf::testing
