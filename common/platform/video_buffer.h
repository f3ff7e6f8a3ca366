#pragma once
// The 80 x 25 text video buffer every program draws into. It knows nothing of the
// terminal: a console backend presents it. Rows and columns count from 1.
#include <array>
#include <cstddef>
#include <cstdint>

namespace qf {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;   // rows 1-24 canvas, row 25 message line
inline constexpr int kImageRows = 24;
inline constexpr std::size_t kImageBytes = 3840;  // rows 1-24, character then attribute
inline constexpr std::uint8_t kBlankAttr = 0x07;   // light grey on black, as a cleared screen

// A cell's place on the screen.
struct CellPosition {
    int row = 1;
    int column = 1;
    bool operator==(const CellPosition&) const = default;
};

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = kBlankAttr;
    bool operator==(const Cell&) const = default;
};

class VideoBuffer {
public:
    VideoBuffer() { cells_.fill(Cell{' ', kBlankAttr}); }

    // Row 1-25, column 1-80. Coordinates often come from stored definitions, whose
    // bytes may say anything: a cell off the screen reads as a blank and takes writes
    // without keeping them.
    Cell& at(int row, int column) {
        if (!onScreen(row, column)) return offScreen_ = Cell{};
        return cells_[index(row, column)];
    }
    const Cell& at(int row, int column) const {
        static const Cell blank;
        return onScreen(row, column) ? cells_[index(row, column)] : blank;
    }
    static bool onScreen(int row, int column) {
        return row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns;
    }

    // The program's cursor placement, shown on the terminal when the buffer is presented.
    int cursorRow = 1;
    int cursorColumn = 1;
    bool cursorVisible = true;

    // Backends compare against what they last sent and send only the changed cells.
    const std::array<Cell, kScreenRows * kScreenColumns>& cells() const { return cells_; }

private:
    static std::size_t index(int row, int column) {
        return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
    }
    std::array<Cell, kScreenRows * kScreenColumns> cells_;
    Cell offScreen_;
};

}  // namespace qf
