#include "common/screen.h"

#include <algorithm>

#include "common/platform/dos_files.h"
#include "common/platform/runtime_error.h"

namespace qf {

namespace {

// Why the display found cannot show the programs' screens, or "" when it can.
std::string DisplayFault(const DisplayCheck& found) {
    if (!found.isTerminal()) {
        const char* streams = !found.inputIsTerminal && !found.outputIsTerminal ? "standard input and output are"
                              : !found.inputIsTerminal                         ? "standard input is"
                                                                               : "standard output is";
        return std::string("needs a terminal: ") + streams + " not one.";
    }
    if (found.type == DisplayType::Unknown)
        return "needs a terminal it can drive full-screen: " +
               (found.terminalName.empty() ? std::string("TERM is not set.") : "TERM=" + found.terminalName + " is not one.");
    // A 40-column text mode is a display of 40 columns.
    const int columns = found.type == DisplayType::Colour40 ? std::min(found.columns, 40) : found.columns;
    if (columns < kScreenColumns || found.rows < kScreenRows)
        return "needs a terminal of at least " + std::to_string(kScreenColumns) + " x " + std::to_string(kScreenRows) +
               " (this one is " + std::to_string(columns) + " x " + std::to_string(found.rows) + ").";
    return "";
}

}  // namespace

void Screen::CheckDisplay() {
    const DisplayCheck found = console_.checkDisplay();
    displayType_ = found.type;
    if (std::string fault = DisplayFault(found); !fault.empty()) throw DisplayUnusable{std::move(fault)};
    videoSegment_ = found.type == DisplayType::Mono80 ? 0xB000 : 0xB800;
}

Screen::CellValue Screen::ReadCell(int row, int column) const {
    const Cell& cell = console_.video().at(row, column);
    return {cell.character, cell.attribute};
}

void Screen::WriteCell(int row, int column, std::uint8_t character, std::uint16_t attribute) {
    console_.video().at(row, column) = Cell{character, static_cast<std::uint8_t>(attribute)};
}

void Screen::WriteAttr(int row, int column, std::uint16_t attribute) {
    console_.video().at(row, column).attribute = static_cast<std::uint8_t>(attribute);
}

void Screen::WriteAt(int row, int column, const std::string& text, std::uint16_t attribute) {
    const std::size_t length = std::min<std::size_t>(text.size(), 80);
    for (std::size_t i = 0; i < length; ++i) {
        WriteCell(row, column, static_cast<std::uint8_t>(text[i]), attribute);
        if (++column > kScreenColumns) {
            column = 1;
            if (++row > kScreenRows) row = 1;
        }
    }
}

Screen::SavedRows Screen::SaveRows(int first, int last) const {
    SavedRows saved{first, {}, cursorRow(), cursorColumn()};
    for (int row = first; row <= last; ++row)
        for (int column = 1; column <= kScreenColumns; ++column) saved.cells.push_back(console_.video().at(row, column));
    return saved;
}

void Screen::RestoreRows(const SavedRows& saved) {
    for (std::size_t i = 0; i < saved.cells.size(); ++i)
        console_.video().at(saved.first + static_cast<int>(i) / kScreenColumns,
                            1 + static_cast<int>(i) % kScreenColumns) = saved.cells[i];
    SetCursor(saved.cursorRow, saved.cursorColumn);
}

void Screen::CaptureScreen(ScreenImage& image) const {
    for (int row = 1; row <= kImageRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = console_.video().at(row, column);
            image.character(row, column) = cell.character;
            image.attribute(row, column) = cell.attribute;
        }
}

void Screen::ShowScreen(const ScreenImage& image) {
    for (int row = 1; row <= kImageRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column)
            console_.video().at(row, column) = Cell{image.character(row, column), image.attribute(row, column)};
}

Key Screen::GetKey() {
    if (held_) {
        const Key key = *held_;
        held_.reset();
        return key;
    }
    return console_.readKey();
}

void Screen::SetCursor(int row, int column) {
    console_.video().cursorRow = row;
    console_.video().cursorColumn = column;
}

void Screen::consoleNewLine() {
    VideoBuffer& v = console_.video();
    v.cursorColumn = 1;
    if (v.cursorRow < kScreenRows) {
        ++v.cursorRow;
        return;
    }
    for (int row = 1; row < kScreenRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column) v.at(row, column) = v.at(row + 1, column);
    for (int column = 1; column <= kScreenColumns; ++column) v.at(kScreenRows, column) = Cell{' ', kBlankAttr};
}

void Screen::ConsoleWrite(const std::string& text, std::uint8_t attribute) {
    VideoBuffer& v = console_.video();
    for (char c : text) {
        if (c == '\n') {
            consoleNewLine();
        } else if (c == '\r') {
            v.cursorColumn = 1;
        } else {
            if (v.cursorColumn > kScreenColumns) consoleNewLine();
            v.at(v.cursorRow, v.cursorColumn) = Cell{static_cast<std::uint8_t>(c), attribute};
            ++v.cursorColumn;
        }
    }
}

void Screen::ConsoleLine(const std::string& text, std::uint8_t attribute) {
    ConsoleWrite(text, attribute);
    consoleNewLine();
}

void Screen::ClearScreen(std::uint8_t attribute) {
    for (int row = 1; row <= kScreenRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column) WriteCell(row, column, ' ', attribute);
    SetCursor(1, 1);
}

std::string Screen::ReadLine(int maxLength, std::uint8_t attribute) {
    std::string line;
    VideoBuffer& v = console_.video();
    for (;;) {
        Key key = GetKey();
        if (key.extended) continue;
        if (key.character == kEnterKey) return line;
        if (key.character == kBackspaceKey) {
            if (line.empty()) continue;
            line.pop_back();
            // A line that wrapped is taken back across the row boundary.
            if (v.cursorColumn > 1) {
                --v.cursorColumn;
            } else if (v.cursorRow > 1) {
                --v.cursorRow;
                v.cursorColumn = kScreenColumns;
            }
            v.at(v.cursorRow, v.cursorColumn) = Cell{' ', attribute};
            continue;
        }
        if (key.character < 0x20 || static_cast<int>(line.size()) >= maxLength) continue;
        line += static_cast<char>(key.character);
        ConsoleWrite(std::string(1, static_cast<char>(key.character)), attribute);
    }
}

void Screen::PressAnyKey() {
    ConsoleLine("Press any key to continue.....");
    GetKey();
    throw ProgramExit{0};
}

bool LoadScreenFile(const std::string& fileName, ScreenImage& image) {
    auto bytes = ReadFileBytes(fileName.substr(0, 80));
    if (!bytes) return false;
    const std::size_t n = std::min(bytes->size(), kImageBytes);
    std::copy_n(bytes->begin(), n, image.bytes.begin());
    return bytes->size() >= kImageBytes;
}

bool SaveScreenFile(const std::string& fileName, const ScreenImage& image) {
    return TryReplaceFile(fileName.substr(0, 80), Bytes(image.bytes.begin(), image.bytes.end()));
}

}  // namespace qf
