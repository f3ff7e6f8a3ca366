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

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;
    bool operator==(const Cell&) const = default;
};

class VideoBuffer {
public:
    VideoBuffer() { cells_.fill(Cell{' ', 0x07}); }

    // Row 1-25, column 1-80; out-of-range coordinates are a caller error.
    Cell& at(int row, int column) { return cells_[index(row, column)]; }
    const Cell& at(int row, int column) const { return cells_[index(row, column)]; }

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
};

}  // namespace qf
