// Fields: runs of marker cells in one row, one FieldTable slot each, numbered by slot.
#include "common/field_slots.h"
#include "designer/designer.h"

namespace qf {

int Designer::FieldAt(int row, int column) const {
    int found = 0;
    for (int k = 1; k <= limits.maxFields; ++k) {
        const FieldDef& field = fieldTable.slot(k);
        if (field.row == row && field.column <= column && column <= field.column + field.length - 1) found = k;
    }
    return found;
}

bool Designer::OnFieldMarker() const {
    return screen.ReadCell(cursorRow(), cursorColumn()).character == kFieldMarker;
}

int Designer::FieldUnderCursor() const { return OnFieldMarker() ? FieldAt(cursorRow(), cursorColumn()) : 0; }

void Designer::DeleteField(int n) {
    for (int k = n; k < fieldTable.fieldCount; ++k) fieldTable.slot(k) = fieldTable.slot(k + 1);
    ResetFieldDef(fieldTable.fieldCount);
    --fieldTable.fieldCount;
}

void Designer::MoveField(int from, int to) {
    if (to < 1 || to > fieldTable.fieldCount) {
        Beep();
        return;
    }
    const FieldDef moving = fieldTable.slot(from);
    DeleteField(from);
    for (int k = fieldTable.fieldCount; k >= to; --k) fieldTable.slot(k + 1) = fieldTable.slot(k);
    fieldTable.slot(to) = moving;
    ++fieldTable.fieldCount;
}

void Designer::ResetFieldDef(int k) { qf::ResetFieldDef(fieldTable, k, system); }
void Designer::ClearFieldTable() { qf::ClearFieldTable(fieldTable, system, limits.maxFields); }
void Designer::ResetFreeSlots() { qf::ResetFreeSlots(fieldTable, system, limits.maxFields); }

void Designer::DeleteFieldsOfRow(int row) {
    for (int k = fieldTable.fieldCount; k >= 1; --k) {
        const FieldDef field = fieldTable.slot(k);
        if (field.row != row) continue;
        for (int column = field.column; column < field.column + field.length; ++column)
            screen.WriteCell(row, column, ' ', blankAttribute);
        DeleteField(k);
    }
}

void Designer::CreateOrExtendField() {
    changed = true;
    const int row = cursorRow(), column = cursorColumn();
    const auto markerAt = [&](int c) { return screen.ReadCell(row, c).character == kFieldMarker; };
    bool writeMarker = true;
    if (FieldUnderCursor() > 0) {
        Beep();
    } else {
        const int left = column > 1 && markerAt(column - 1) ? FieldAt(row, column - 1) : 0;
        const int right = column < kScreenColumns && markerAt(column + 1) ? FieldAt(row, column + 1) : 0;
        if (left > 0 && right > 0) {  // the cell joins two fields under the left one's number
            fieldTable.slot(left).length += static_cast<std::uint8_t>(fieldTable.slot(right).length + 1);
            DeleteField(right);
        } else if (left > 0) {
            ++fieldTable.slot(left).length;
        } else if (right > 0) {
            --fieldTable.slot(right).column;
            ++fieldTable.slot(right).length;
        } else if (fieldTable.fieldCount < limits.maxFields) {
            FieldDef& field = TakeFreeSlot(fieldTable);
            field.row = static_cast<std::uint8_t>(row);
            field.column = static_cast<std::uint8_t>(column);
            field.length = 1;
        } else {
            ShowError("Too many fields");
            writeMarker = false;
        }
    }
    if (writeMarker) screen.WriteCell(row, column, kFieldMarker, blankAttribute);
    StepRight();
    DrawStatusLine();
}

int Designer::RequireFieldAtCursor() {
    const int n = FieldAt(cursorRow(), cursorColumn());
    if (n == 0) ShowError("Cursor must be on field");
    return n;
}

void Designer::NextField() { GoToNeighbourField(+1); }
void Designer::PreviousField() { GoToNeighbourField(-1); }

void Designer::GoToNeighbourField(int step) {
    const int n = RequireFieldAtCursor();
    if (n == 0) return;
    const int neighbour = n + step;
    if (neighbour < 1 || neighbour > fieldTable.fieldCount) {
        Beep();
        return;
    }
    SetCursor(fieldTable.slot(neighbour).row, fieldTable.slot(neighbour).column);
}

}  // namespace qf
