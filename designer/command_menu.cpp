// The F10 command line on the status line, and the commands that start a new design or
// leave the designer.
#include <cctype>

#include "common/field_slots.h"
#include "common/line_editor.h"
#include "designer/designer.h"
#include "designer/form_input.h"

namespace qf {

namespace {

struct MenuCommand {
    char letter;
    void (Designer::*command)();
};

// "Clear Dir dOs Load Parms Save Quit": each command by its capital letter.
constexpr MenuCommand kMenuCommands[] = {
    {'C', &Designer::CommandClear}, {'D', &Designer::CommandDir},   {'O', &Designer::CommandDos},
    {'L', &Designer::CommandLoad},  {'P', &Designer::CommandParms}, {'S', &Designer::CommandSave},
    {'Q', &Designer::CommandQuit},
};

constexpr int kMenuCursorColumn = 56;

}  // namespace

void Designer::CommandMenu() {
    const CellPosition canvasCursor{cursorRow(), cursorColumn()};
    ShowMessage("Clear Dir dOs Load Parms Save Quit", kNormalAttr);
    screen.WriteCell(25, kMenuCursorColumn, ' ', kReverseAttr);
    SetCursor(25, kMenuCursorColumn);
    DrawStatusLine();
    const Key key = screen.GetKey();
    ClearMessage();
    SetCursor(canvasCursor.row, canvasCursor.column);
    DrawStatusLine();
    const char letter = static_cast<char>(std::toupper(key.character));
    for (const auto& entry : kMenuCommands)
        if (entry.letter == letter) (this->*entry.command)();
}

bool Designer::ConfirmDiscard() {
    if (!changed) return true;
    const KeepCursor keep(*this);
    ShowMessage("Changes have been made, continue? (Y/N)", kNormalAttr);
    Beep();
    std::string answer = "N";
    Key key;
    EditField(screen, 25, kMenuCursorColumn, answer, 1, "U", 1, key);
    ClearMessage();
    return answer == "Y";
}

void Designer::Clear() {
    for (int row = 1; row <= kImageRows; ++row) screen.WriteAt(row, 1, std::string(kScreenColumns, ' '), kNormalAttr);
    changed = false;
    system = NewDesignSystem();
    ClearFieldTable();
    // The ruler and a pending copy belonged to the design just cleared.
    rulerRow = 0;
    copySourceRow = 0;
    // A new design has been loaded or saved under no name yet, so saving it over an
    // existing screen asks first.
    loadedName.clear();
    SetCursor(1, 1);
    paintAttribute = kFirstPaintAttr;
    DrawStatusLine();
}

void Designer::CommandClear() {
    if (ConfirmDiscard()) Clear();
}

void Designer::CommandQuit() {
    if (!ConfirmDiscard()) return;
    screen.ClearScreen();
    quitRequested = true;
}

}  // namespace qf
