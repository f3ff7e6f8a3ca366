#pragma once
// A designer on the scripted backend, started past its title screen, in a fresh
// temporary directory; helpers to read the canvas and to check the fields.
#include <gtest/gtest.h>

#include <string>

#include "common/platform/scripted_console.h"
#include "designer/designer.h"
#include "tests/support/scratch_dir.h"

namespace qf::testing {

// Every marker cell belongs to exactly one field of the table and the other way round;
// fields lie inside the canvas and never touch; free slots hold no position.
// Returns "" when all holds, else what is wrong.
inline std::string CheckFieldInvariant(const Designer& d) {
    const FieldTable& table = d.fieldTable;
    int owner[kImageRows + 1][kScreenColumns + 1] = {};
    for (int k = 1; k <= table.fieldCount; ++k) {
        const FieldDef& f = table.slot(k);
        const std::string name = "field " + std::to_string(k) + " (" + std::to_string(f.row) + "," +
                                 std::to_string(f.column) + " len " + std::to_string(f.length) + ")";
        if (f.row < 1 || f.row > kImageRows || f.length < 1 || f.column < 1 || f.column + f.length - 1 > kScreenColumns)
            return name + " is outside the canvas";
        for (int c = f.column; c < f.column + f.length; ++c) {
            if (owner[f.row][c] != 0) return name + " overlaps field " + std::to_string(owner[f.row][c]);
            owner[f.row][c] = k;
        }
        for (int c : {f.column - 1, f.column + f.length})
            if (c >= 1 && c <= kScreenColumns && owner[f.row][c] != 0)
                return name + " touches field " + std::to_string(owner[f.row][c]);
    }
    for (int k = 1; k <= table.fieldCount; ++k) {  // touching fields numbered after
        const FieldDef& f = table.slot(k);
        for (int c : {f.column - 1, f.column + f.length})
            if (c >= 1 && c <= kScreenColumns && owner[f.row][c] != 0 && owner[f.row][c] != k)
                return "field " + std::to_string(k) + " touches field " + std::to_string(owner[f.row][c]);
    }
    for (int k = table.fieldCount + 1; k <= kMaxFields; ++k) {
        const FieldDef& f = table.slot(k);
        if (f.row != 0 || f.column != 0 || f.length != 0) return "free slot " + std::to_string(k) + " has a position";
    }
    for (int row = 1; row <= kImageRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column) {
            const bool marker = d.screen.ReadCell(row, column).character == kFieldMarker;
            if (marker != (owner[row][column] != 0))
                return "cell (" + std::to_string(row) + "," + std::to_string(column) + ") " +
                       (marker ? "holds a marker outside every field" : "of a field holds no marker");
        }
    return "";
}

// The scripted backend that also records what was on the screen whenever a key was
// about to be read, so a test can look inside dialogues its keys passed through.
class WatchedConsole : public ScriptedConsole {
public:
    struct Seen {
        ScreenImage canvas;
        CellPosition cursor;
    };
    Key readKey() override {
        Seen seen;
        Screen(*this).CaptureScreen(seen.canvas);
        seen.cursor = {video().cursorRow, video().cursorColumn};
        if (keysLeft() > 0) seenBeforeKeys.push_back(seen);
        return ScriptedConsole::readKey();
    }
    std::vector<Seen> seenBeforeKeys;
};

class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override { Keys("{Esc}"); }  // past the title screen, into the edit loop

    // Feeds keys to the edit loop; true when Quit ended the program.
    bool Keys(const std::string& script) {
        console.seenBeforeKeys.clear();
        console.addKeys(script);
        return designer.RunUntilScriptEnds();
    }
    // The screen and cursor just before key `index` (from 0) of the last Keys call.
    const WatchedConsole::Seen& SeenBefore(std::size_t index) const { return console.seenBeforeKeys.at(index); }
    void Goto(int row, int column) { designer.SetCursor(row, column); }
    // Draws a field with F5 from (row, column).
    void AddField(int row, int column, int length) {
        Goto(row, column);
        std::string keys;
        for (int i = 0; i < length; ++i) keys += "{F5}";
        Keys(keys);
    }
    CellPosition Cursor() const { return {designer.cursorRow(), designer.cursorColumn()}; }
    std::string Text(int row, int from = 1, int to = 80) const { return RowText(console.video(), row, from, to); }
    const Cell& At(int row, int column) const { return console.video().at(row, column); }
    const FieldDef& Field(int n) const { return designer.fieldTable.slot(n); }
    int FieldCount() const { return designer.fieldTable.fieldCount; }
    std::string Markers(int length) const { return std::string(static_cast<std::size_t>(length), '\xFE'); }

    ScratchDir scratch;
    WatchedConsole console;
    Designer designer{console};
};

}  // namespace qf::testing
