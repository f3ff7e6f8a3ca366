#pragma once
// The screen and keyboard layer every program uses: cell writers, whole-screen images,
// the key reader, teletype console lines and the beep. It holds the display state
// (display type, cursor) and draws only into the console's video buffer.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/console.h"

namespace qf {

inline constexpr std::uint8_t kNormalAttr = 0x0F;
inline constexpr std::uint8_t kReverseAttr = 0x70;
inline constexpr std::uint8_t kBlinkBit = 0x80;
// The byte a saved screen image holds in each cell of a field.
inline constexpr std::uint8_t kFieldMarker = 0xFE;

// 80 x 24 cells, character byte then attribute byte, row by row: 3840 bytes.
struct ScreenImage {
    std::array<std::uint8_t, kImageBytes> bytes{};
    std::uint8_t& character(int row, int column) { return bytes[offset(row, column)]; }
    std::uint8_t& attribute(int row, int column) { return bytes[offset(row, column) + 1]; }
    std::uint8_t character(int row, int column) const { return bytes[offset(row, column)]; }
    std::uint8_t attribute(int row, int column) const { return bytes[offset(row, column) + 1]; }
    static std::size_t offset(int row, int column) {
        return static_cast<std::size_t>((row - 1) * 160 + (column - 1) * 2);
    }
    bool operator==(const ScreenImage&) const = default;
};

class Screen {
public:
    // The lifetime of `console` must exceed that of the Screen.
    explicit Screen(Console& console) : console_(console) {}

    Console& console() { return console_; }
    VideoBuffer& video() { return console_.video(); }

    // Stops the program (DisplayUnusable, saying why) when the display is not a terminal
    // of at least 80 x 25 that can be driven full-screen; records the display type
    // otherwise. Nothing is drawn or written before it.
    void CheckDisplay();
    DisplayType displayType() const { return displayType_; }
    // The display's video memory segment: B000h for monochrome, B800h for colour.
    std::uint16_t videoSegment() const { return videoSegment_; }

    struct CellValue {
        std::uint8_t character;
        std::uint16_t attribute;
    };
    // One cell (row 1-25, column 1-80); off the screen a read is blank and a write lost.
    CellValue ReadCell(int row, int column) const;
    void WriteCell(int row, int column, std::uint8_t character, std::uint16_t attribute);
    // Changes only the cell's attribute.
    void WriteAttr(int row, int column, std::uint16_t attribute);
    // Writes up to 80 characters from the cell on, wrapping after column 80 and from
    // row 25 to row 1; the cursor is left where it was.
    void WriteAt(int row, int column, const std::string& text, std::uint16_t attribute);

    // Rows `first` to `last` as they stand, every cell and the cursor, to be put back by
    // RestoreRows once something has been drawn over them.
    struct SavedRows {
        int first = 1;
        std::vector<Cell> cells;
        int cursorRow = 1;
        int cursorColumn = 1;
    };
    SavedRows SaveRows(int first, int last) const;
    void RestoreRows(const SavedRows& saved);

    // Rows 1-24 into the image, and back onto the screen.
    void CaptureScreen(ScreenImage& image) const;
    void ShowScreen(const ScreenImage& image);           // by reference (stored screens)
    void ShowScreenCopy(ScreenImage image) { ShowScreen(image); }  // the copying form

    // The next key as a key triple, waiting until one is typed.
    Key GetKey();
    // A key taken only to look at it, given back: the next GetKey returns it first.
    void HoldKey(const Key& key) { held_ = key; }
    // True when GetKey would not wait.
    bool KeyWaiting() { return held_.has_value() || console_.keyWaiting(); }

    // The program's cursor (1-based); the terminal shows its cursor there.
    int cursorRow() const { return console_.video().cursorRow; }
    int cursorColumn() const { return console_.video().cursorColumn; }
    void SetCursor(int row, int column);

    // Teletype console output at the cursor: wraps after column 80, scrolls all 25 rows
    // up at the bottom. ConsoleLine adds the line end.
    void ConsoleWrite(const std::string& text, std::uint8_t attribute = kNormalAttr);
    void ConsoleLine(const std::string& text, std::uint8_t attribute = kNormalAttr);
    // Blanks all 25 rows in the attribute (kBlankAttr unless given) and puts the cursor
    // at row 1, column 1.
    void ClearScreen(std::uint8_t attribute = kBlankAttr);
    // Line input at the cursor: echoes, Backspace edits, Enter ends. At most maxLength
    // characters are kept.
    std::string ReadLine(int maxLength = 80, std::uint8_t attribute = kNormalAttr);

    // The error tone: the bell, never blocking.
    void Beep() { console_.bell(); }

    // "Press any key to continue....." on the console, one key, then ProgramExit 0.
    [[noreturn]] void PressAnyKey();

private:
    void consoleNewLine();
    Console& console_;
    std::optional<Key> held_;
    DisplayType displayType_ = DisplayType::Unknown;
    std::uint16_t videoSegment_ = 0xB000;
};

// Loads a 3840-byte screen image file; false when it is missing or shorter.
bool LoadScreenFile(const std::string& fileName, ScreenImage& image);
// Writes the image as exactly 3840 bytes, replacing the file; false on any failure.
bool SaveScreenFile(const std::string& fileName, const ScreenImage& image);

}  // namespace qf
