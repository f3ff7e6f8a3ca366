#include "designer/designer.h"

#include "common/field_slots.h"
#include "common/platform/scripted_console.h"
#include "common/text_util.h"
#include "designer/screens.h"

namespace qf {

namespace {

constexpr std::uint8_t kCtrlC = 0x03, kCtrlR = 0x12;

void TabRight(Designer& d) { for (int i = 0; i < kTabStep; ++i) d.StepRight(); }
void TabLeft(Designer& d) { for (int i = 0; i < kTabStep; ++i) d.StepLeft(); }

using KeyAction = void (*)(Designer&, std::uint8_t code);

struct ExtendedKeyBinding {
    KeyCode code;
    KeyAction action;
};

// The edit loop's key map for extended keys, by key code.
const ExtendedKeyBinding kExtendedKeys[] = {
    {kBadKey, [](Designer&, std::uint8_t) {}},  // "Invalid key" is shown when it is read
    {kF1, [](Designer& d, std::uint8_t) { d.ShowHelp(); }},
    {kF2, [](Designer& d, std::uint8_t) { d.SetLockColumn(); }},
    {kF3, [](Designer& d, std::uint8_t) { d.InsertLine(); }},
    {kF4, [](Designer& d, std::uint8_t) { d.DeleteLine(); }},
    {kF5, [](Designer& d, std::uint8_t) { d.CreateOrExtendField(); }},
    {kF6, [](Designer& d, std::uint8_t) { d.EditFieldDefinition(); }},
    {kF7, [](Designer& d, std::uint8_t) { d.SetPaintColor(); }},
    {kF8, [](Designer& d, std::uint8_t) { d.TogglePaint(); }},
    {kF9, [](Designer& d, std::uint8_t) { d.CopyLine(); }},
    {kF10, [](Designer& d, std::uint8_t) { d.CommandMenu(); }},
    {kHome, [](Designer& d, std::uint8_t code) { d.MoveCursor(code); }},
    {kPgUp, [](Designer& d, std::uint8_t) { d.PreviousField(); }},
    {kPgDn, [](Designer& d, std::uint8_t) { d.NextField(); }},
    {kEnd, [](Designer&, std::uint8_t) {}},
    {kRight, [](Designer& d, std::uint8_t code) { d.MoveCursor(code); }},
    {kLeft, [](Designer& d, std::uint8_t code) { d.MoveCursor(code); }},
    {kUp, [](Designer& d, std::uint8_t code) { d.MoveCursor(code); }},
    {kDown, [](Designer& d, std::uint8_t code) { d.MoveCursor(code); }},
    {kIns, [](Designer& d, std::uint8_t) { d.InsertChar(); }},
    {kDel, [](Designer& d, std::uint8_t) { d.DeleteChar(); }},
    {kCtrlPgUp, [](Designer& d, std::uint8_t code) { d.RepeatSpecialChar(code); }},
    {kCtrlPgDn, [](Designer& d, std::uint8_t code) { d.RepeatSpecialChar(code); }},
    {kCtrlRight, [](Designer& d, std::uint8_t code) { d.RepeatSpecialChar(code); }},
    {kCtrlLeft, [](Designer& d, std::uint8_t code) { d.RepeatSpecialChar(code); }},
    {kShiftTab, [](Designer& d, std::uint8_t) { TabLeft(d); }},
};

struct PlainBinding {
    std::uint8_t character;
    void (*action)(Designer&);
};

// The edit loop's key map for plain keys other than the printable ones, by character;
// any other control character is an invalid key.
const PlainBinding kPlainKeys[] = {
    {kBackspaceKey, [](Designer& d) { d.Backspace(); }},
    {kTabKey, [](Designer& d) { TabRight(d); }},
    {kEnterKey, [](Designer& d) { d.SetCursor(d.cursorRow(), 1); d.StepDown(); }},
    {kCtrlC, [](Designer& d) { d.CentreLine(); }},
    {kCtrlR, [](Designer& d) { d.ToggleRuler(); }},
    {kEscKey, [](Designer&) {}},
};

std::string Number2(int n) { return PadLeft(IntToStr(static_cast<std::int16_t>(n)), 2); }

}  // namespace

Designer::Designer(Console& console) : screen(console) {
    SetLimits(limits);
    system = NewDesignSystem();
    ClearFieldTable();
}

void Designer::Run() {
    StartUp();
    EditLoop();
}

bool Designer::RunUntilScriptEnds() {
    try {
        if (!startedUp_) {
            startedUp_ = true;
            StartUp();
        } else if (!quitRequested) {
            ReadNextKey();
        }
        EditLoop();
        return true;
    } catch (const ScriptExhausted&) {
        return false;
    }
}

void Designer::StartUp() {
    SetLimits(limits);
    system = NewDesignSystem();
    screen.CheckDisplay();
    screen.ShowScreen(TitleScreen());
    screenName = ReadParamsDesigner(params);
    WaitForKey(waitSeconds);
    Clear();
    screen.CaptureScreen(savedScreen);
    blankAttribute = kNormalAttr;
    SetCursor(1, 1);
    DrawStatusLine();
    currentKey = screen.GetKey();
    quitRequested = false;
}

void Designer::EditLoop() {
    while (!quitRequested) {
        ProcessKey(currentKey);
        if (keyProcessed) keyProcessed(currentKey);
        if (quitRequested) {
            screen.ClearScreen();  // also the status line the last key redrew
            return;
        }
        ReadNextKey();
    }
}

void Designer::ReadNextKey() {
    currentKey = screen.GetKey();
    if (messageShown) {
        messageShown = false;
        ClearMessage();
    }
    if (currentKey.extended && currentKey.code == kBadKey) InvalidKey();
}

void Designer::ProcessKey(const Key& key) {
    if (key.extended) {
        ProcessExtendedKey(key.code);
        return;
    }
    const std::uint8_t c = key.character;
    if (c >= 0x20 && c <= 0x7F) {
        TypeCharacter(c);
    } else {
        const PlainBinding* binding = nullptr;
        for (const auto& b : kPlainKeys)
            if (b.character == c) binding = &b;
        if (binding) binding->action(*this);
        else InvalidKey();
    }
    DrawStatusLine();
}

void Designer::ProcessExtendedKey(std::uint8_t code) {
    for (const auto& binding : kExtendedKeys)
        if (binding.code == code) binding.action(*this, code);
    DrawStatusLine();
}

void Designer::InvalidKey() { ShowError("Invalid key"); }

void Designer::ShowMessage(const std::string& text, std::uint16_t attribute) {
    screen.WriteAt(25, 16, std::string(44, ' '), kNormalAttr);
    screen.WriteAt(25, 16, text.substr(0, 80), attribute);
}

void Designer::ShowError(const std::string& text) {
    ShowWarning(text);
    Beep();
}

void Designer::ShowWarning(const std::string& text) {
    ShowMessage(text, kErrorAttr);
    messageShown = true;
}

void Designer::DrawStatusLine() {
    const int row = cursorRow(), column = cursorColumn();
    screen.WriteAt(25, 1, "R:" + Number2(row) + " C:" + Number2(column) + " L:" + Number2(lockColumn),
                   kNormalAttr);
    if (const int n = FieldUnderCursor(); n > 0)
        screen.WriteAt(25, 60, "F:" + Number2(n) + " L:" + Number2(fieldTable.slot(n).length), kNormalAttr);
    else
        screen.WriteAt(25, 60, paintMode ? "PAINT ON " : "PAINT OFF", paintAttribute);
    screen.WriteAt(25, 70, "F1 = HELP", kNormalAttr);
    SetCursor(row, column);
}

void Designer::WaitForKey(int& seconds) {
    // Polls in tenths so that a key ends the wait at once; a second begun counts as
    // waited, as with whole-second waits.
    constexpr int kSliceMs = 100;
    int waitedMs = 0;
    while (waitedMs < seconds * 1000 && !screen.console().keyWaiting()) {
        screen.console().sleepMs(kSliceMs);
        waitedMs += kSliceMs;
    }
    if (screen.console().keyWaiting()) screen.GetKey();
    seconds = (waitedMs + 999) / 1000;
}

void Designer::StepRight() {
    int row = cursorRow(), column = cursorColumn() + 1;
    if (column > kScreenColumns) {
        column -= kScreenColumns;
        if (++row > maxRow) row = minRow;
    }
    SetCursor(row, column);
}

void Designer::StepLeft() {
    int row = cursorRow(), column = cursorColumn() - 1;
    if (column < 1) {
        column += kScreenColumns;
        if (--row < minRow) row = maxRow;
    }
    SetCursor(row, column);
}

void Designer::StepUp() {
    int row = cursorRow() - 1;
    if (row < minRow) row = maxRow;
    SetCursor(row, cursorColumn());
}

void Designer::StepDown() {
    int row = cursorRow() + 1;
    if (row > maxRow) row = minRow;
    SetCursor(row, cursorColumn());
}

void Designer::PaintCellLeft() {
    if (!paintMode) return;
    screen.WriteAttr(cursorRow(), cursorColumn(), paintAttribute);
    changed = true;
}

void Designer::MoveCursor(std::uint8_t code) {
    PaintCellLeft();
    switch (code) {
    case kRight: StepRight(); break;
    case kLeft: StepLeft(); break;
    case kUp: StepUp(); break;
    case kDown: StepDown(); break;
    case kHome: SetCursor(minRow, 1); break;
    default: break;
    }
}

void Designer::ShowHelp() {
    for (;;) {
        screen.CaptureScreen(savedScreen);
        screen.ShowScreen(HelpScreen());
        currentKey = screen.GetKey();
        const bool chosen = currentKey.is(kF1) && ChooseSpecialChar();
        screen.ShowScreen(savedScreen);
        if (chosen) {
            if (WriteSpecialChar()) StepRight();
            DrawStatusLine();
            return;
        }
        // Esc on the special character screen leaves F1 as the key: help again.
        if (!currentKey.is(kF1)) break;
    }
    ProcessKey(currentKey);
}

}  // namespace qf
