// The editing keys that change the painted screen. They work on the canvas cells and
// keep FieldTable describing exactly the marker cells.
#include <algorithm>

#include "common/text_util.h"
#include "designer/designer.h"
#include "designer/screens.h"

namespace qf {

namespace {

constexpr char kRuler[] =
    "....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8";

bool IsMarker(const Screen& screen, int row, int column) {
    return screen.ReadCell(row, column).character == kFieldMarker;
}

void CopyCell(Screen& screen, int row, int fromColumn, int toColumn) {
    const auto cell = screen.ReadCell(row, fromColumn);
    screen.WriteCell(row, toColumn, cell.character, cell.attribute);
}

void CopyRow(Screen& screen, int fromRow, int toRow) {
    for (int column = 1; column <= kScreenColumns; ++column) {
        const auto cell = screen.ReadCell(fromRow, column);
        screen.WriteCell(toRow, column, cell.character, cell.attribute);
    }
}

void BlankRow(Screen& screen, int row) { screen.WriteAt(row, 1, std::string(kScreenColumns, ' '), kNormalAttr); }

}  // namespace

void Designer::TypeCharacter(std::uint8_t character) {
    if (FieldUnderCursor() > 0) {
        Beep();
        return;
    }
    screen.WriteCell(cursorRow(), cursorColumn(), character, kNormalAttr);
    StepRight();
    changed = true;
}

void Designer::Backspace() {
    StepLeft();
    if (const int n = FieldUnderCursor(); n > 0) {
        FieldDef& field = fieldTable.slot(n);
        if (cursorColumn() != field.column + field.length - 1) {
            Beep();
            return;
        }
        if (--field.length == 0) DeleteField(n);
    }
    screen.WriteCell(cursorRow(), cursorColumn(), ' ', blankAttribute);
    changed = true;
}

void Designer::InsertChar() { TryInsertChar(); }
void Designer::DeleteChar() { TryDeleteChar(); }

bool Designer::TryInsertChar() {
    const int row = cursorRow(), start = cursorColumn();
    if (const int n = FieldUnderCursor(); n > 0 && start != fieldTable.slot(n).column) {
        Beep();
        return false;
    }
    if (IsMarker(screen, row, lockColumn)) {
        Beep();
        return false;
    }
    if (start >= lockColumn) return true;
    // A field pushed onto lockColumn would touch a field starting right after it.
    if (IsMarker(screen, row, lockColumn - 1) && lockColumn < kScreenColumns &&
        IsMarker(screen, row, lockColumn + 1)) {
        Beep();
        return false;
    }
    for (int column = lockColumn; column > start; --column) CopyCell(screen, row, column - 1, column);
    screen.WriteCell(row, start, ' ', blankAttribute);
    for (int k = 1; k <= fieldTable.fieldCount; ++k) {
        FieldDef& field = fieldTable.slot(k);
        if (field.row == row && field.column >= start && field.column < lockColumn) ++field.column;
    }
    changed = true;
    return true;
}

bool Designer::TryDeleteChar() {
    const int row = cursorRow(), column = cursorColumn();
    if (column >= lockColumn) return true;
    if (FieldAt(row, lockColumn) > 0) {
        ShowError("lock Col on Field");
        return false;
    }
    // Removing the one blank between two fields would make them touch.
    if (!IsMarker(screen, row, column) && column > 1 && IsMarker(screen, row, column - 1) &&
        IsMarker(screen, row, column + 1)) {
        Beep();
        return false;
    }
    if (const int n = FieldUnderCursor(); n > 0 && --fieldTable.slot(n).length == 0) DeleteField(n);
    for (int c = column + 1; c <= lockColumn; ++c) CopyCell(screen, row, c, c - 1);
    screen.WriteCell(row, lockColumn, ' ', blankAttribute);
    for (int k = 1; k <= fieldTable.fieldCount; ++k) {
        FieldDef& field = fieldTable.slot(k);
        if (field.row == row && field.column > column && field.column < lockColumn) --field.column;
    }
    changed = true;
    return true;
}

void Designer::SetLockColumn() { lockColumn = cursorColumn(); }

void Designer::InsertLine() {
    const int row = cursorRow();
    for (int k = 1; k <= fieldTable.fieldCount;) {
        FieldDef& field = fieldTable.slot(k);
        if (field.row == kImageRows) {
            DeleteField(k);  // the next field now holds number k
            continue;
        }
        if (field.row >= row) ++field.row;
        ++k;
    }
    for (int r = kImageRows; r > row; --r) CopyRow(screen, r - 1, r);
    BlankRow(screen, row);
    // The ruler's row moves with the lines; pushed off the canvas it is gone.
    if (rulerRow >= row) rulerRow = rulerRow == kImageRows ? 0 : rulerRow + 1;
    screen.WriteAt(25, 1, std::string(kScreenColumns, ' '), kNormalAttr);
    DrawStatusLine();
    changed = true;
}

void Designer::DeleteLine() {
    const int row = cursorRow();
    for (int k = 1; k <= fieldTable.fieldCount;) {
        FieldDef& field = fieldTable.slot(k);
        if (field.row == row) {
            DeleteField(k);
            continue;
        }
        if (field.row > row) --field.row;
        ++k;
    }
    for (int r = row; r < kImageRows; ++r) CopyRow(screen, r + 1, r);
    BlankRow(screen, kImageRows);
    if (rulerRow == row) rulerRow = 0;
    else if (rulerRow > row) --rulerRow;
    SetCursor(row, cursorColumn());
    changed = true;
}

void Designer::CentreLine() {
    const int row = cursorRow();
    int first = 0, last = 0;
    for (int column = 1; column <= lockColumn; ++column)
        if (screen.ReadCell(row, column).character != ' ') {
            if (first == 0) first = column;
            last = column;
        }
    if (first == 0) return;
    const int start = (lockColumn - (last - first + 1)) / 2 + 1;
    SetCursor(row, 1);
    // The first refusal (a field at the lock column) ends the shifting.
    for (int i = first; i < start && TryInsertChar(); ++i) {}
    for (int i = start; i < first && TryDeleteChar(); ++i) {}
    SetCursor(row, 1);
}

void Designer::ToggleRuler() {
    if (rulerRow == 0) {
        rulerRow = cursorRow();
        for (int column = 1; column <= kScreenColumns; ++column) {
            const auto cell = screen.ReadCell(rulerRow, column);
            rulerSave[static_cast<std::size_t>(column - 1)] = Cell{cell.character, static_cast<std::uint8_t>(cell.attribute)};
            // Field cells stay markers under the ruler, so the fields stay visible and intact.
            if (cell.character != kFieldMarker)
                screen.WriteCell(rulerRow, column, static_cast<std::uint8_t>(kRuler[column - 1]), kNormalAttr);
        }
        return;
    }
    for (int column = 1; column <= kScreenColumns; ++column) {
        if (IsMarker(screen, rulerRow, column)) continue;  // a field that is there now
        Cell saved = rulerSave[static_cast<std::size_t>(column - 1)];
        if (saved.character == kFieldMarker) saved.character = ' ';  // its field is gone
        screen.WriteCell(rulerRow, column, saved.character, saved.attribute);
    }
    rulerRow = 0;
}

bool Designer::ChooseSpecialChar() {
    const CellPosition canvasCursor{cursorRow(), cursorColumn()};
    const int savedMinRow = minRow, savedMaxRow = maxRow;
    const bool savedPaintMode = paintMode;
    SetCursor(charSetPosition.row, charSetPosition.column);
    minRow = 4;
    maxRow = 20;
    paintMode = false;
    screen.ShowScreen(SpecialCharScreen());
    DrawStatusLine();
    Key key;
    for (;;) {
        key = screen.GetKey();
        if (key.isPlain(kEnterKey) || key.isPlain(kEscKey)) break;
        void (Designer::*step)() = nullptr;
        if (key.is(kUp)) step = &Designer::StepUp;
        else if (key.is(kDown)) step = &Designer::StepDown;
        else if (key.is(kRight)) step = &Designer::StepRight;
        else if (key.is(kLeft)) step = &Designer::StepLeft;
        if (!step) continue;
        do (this->*step)();
        while (screen.ReadCell(cursorRow(), cursorColumn()).character == ' ');
        DrawStatusLine();
    }
    const std::uint8_t chosen = screen.ReadCell(cursorRow(), cursorColumn()).character;
    charSetPosition = {cursorRow(), cursorColumn()};
    SetCursor(canvasCursor.row, canvasCursor.column);
    minRow = savedMinRow;
    maxRow = savedMaxRow;
    paintMode = savedPaintMode;
    if (key.character == kEscKey) return false;
    specialChar = chosen;
    return true;
}

bool Designer::WriteSpecialChar() {
    if (FieldUnderCursor() > 0) {
        Beep();
        return false;
    }
    screen.WriteCell(cursorRow(), cursorColumn(), specialChar, blankAttribute);
    changed = true;
    return true;
}

void Designer::RepeatSpecialChar(std::uint8_t code) {
    if (!WriteSpecialChar()) return;
    switch (code) {
    case kCtrlPgUp: StepUp(); break;
    case kCtrlPgDn: StepDown(); break;
    case kCtrlRight: StepRight(); break;
    case kCtrlLeft: StepLeft(); break;
    default: break;
    }
}

void Designer::TogglePaint() {
    paintMode = !paintMode;
    screen.WriteAt(25, 60, paintMode ? "PAINT ON " : "PAINT OFF", paintAttribute);
}

void Designer::SetPaintColor() {
    const CellPosition canvasCursor{cursorRow(), cursorColumn()};
    screen.CaptureScreen(savedScreen);
    screen.ShowScreen(ColourChart());
    for (;;) {
        screen.WriteAt(20, 1, std::string(kScreenColumns, ' '), kNormalAttr);
        screen.WriteAt(20, 1, "Paint Color:", kNormalAttr);
        SetCursor(20, 13);
        const std::string answer = Trim(screen.ReadLine(3));
        if (answer.empty()) break;
        // Anything but a number from 0 to 255 is asked again.
        if (std::all_of(answer.begin(), answer.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            const int value = std::stoi(answer);
            if (value <= 255) {
                paintAttribute = static_cast<std::uint16_t>(value);
                break;
            }
        }
    }
    screen.ShowScreen(savedScreen);
    SetCursor(canvasCursor.row, canvasCursor.column);
}

void Designer::CopyLine() {
    if (copySourceRow == 0) {
        copySourceRow = cursorRow();
        ShowMessage("Position to where and press F9 again", kNormalAttr);
        return;
    }
    const int target = cursorRow();
    if (target != copySourceRow) {
        // The copied line replaces the target's fields as it replaces its cells.
        DeleteFieldsOfRow(target);
        for (int column = 1; column <= kScreenColumns; ++column) {
            const auto cell = screen.ReadCell(copySourceRow, column);
            const std::uint8_t character = cell.character == kFieldMarker ? ' ' : cell.character;
            screen.WriteCell(target, column, character, cell.attribute);
        }
        changed = true;
    }
    copySourceRow = 0;
    ClearMessage();
}

}  // namespace qf
