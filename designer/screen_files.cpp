#include "designer/screen_files.h"

#include <cstdlib>

#include "common/field_values.h"
#include "common/platform/runtime_error.h"
#include "designer/form_input.h"
#include "common/screen_module.h"
#include "designer/screen_text.h"

namespace qf {

namespace {

// A yes/no answer: one "U" character that starts as "N"; only "Y" counts.
bool AskYes(Designer& d, int column) {
    std::string answer = "N";
    EditField(d.screen, 25, column, answer, 1, "U", 1, d.currentKey);
    return answer == "Y";
}

// Writes a file Save derives from the screen. When it cannot be written the path is
// reported (a full disk or a file over the size limit by the file's name: its path is
// fine) and the error tone sounds through the wait; Save goes on either way.
void WriteDerivedFile(Designer& d, const std::string& prefix, const std::string& fileName, const Bytes& contents) {
    try {
        ReplaceFile(fileName, contents, FileLocation("write", fileName));
    } catch (const RuntimeError& error) {
        if (error.number() == kPathNotFound)
            d.ShowMessage("Invalid Path " + Trim(prefix), kNormalAttr);
        else if (error.number() == kDiskWriteError)
            d.ShowMessage("Error writing " + DosDisplayName(fileName), kNormalAttr);
        else
            d.ShowMessage("Invalid Path specified", kNormalAttr);
        d.Beep();
        d.WaitForKey(d.waitSeconds);
    }
}

std::string DefinitionPrefix(const Designer& d) { return d.params.screenPath.str() + d.screenName; }

// Field cells of the table, clipped to the canvas.
template <typename Visit>
void ForEachFieldCell(const FieldTable& table, Visit visit) {
    for (int n = 1; n <= table.fieldCount; ++n) {
        const FieldDef& f = table.slot(n);
        if (f.row < 1 || f.row > kImageRows) continue;
        for (int column = f.column; column < f.column + f.length && column <= kScreenColumns; ++column)
            if (column >= 1) visit(f.row, column);
    }
}

}  // namespace

std::string UserShell() {
    const char* shell = std::getenv("SHELL");
    return shell && *shell ? shell : "/bin/sh";
}

bool EnterScreenName(Designer& d, std::string& fileName) {
    std::string name = d.screenName;
    d.ShowMessage("Enter screen name:", kNormalAttr);
    EditField(d.screen, 25, 36, name, 8, "UUUUUUUU", 1, d.currentKey);
    name = Trim(name);
    const Key& key = d.currentKey;
    if (name.empty() || (name.size() == 2 && name[1] == ':') || key.extended || key.character == kEscKey) {
        d.ClearMessage();
        return false;
    }
    if (name.find('.') != std::string::npos) {
        d.ShowError("Extention not allowed");
        return false;
    }
    d.screenName = name;
    fileName = name + ".SCR";
    d.ClearMessage();
    return true;
}

bool ConfirmOverwrite(Designer& d, const std::string& fileName) {
    if (!FileExists(fileName)) return true;
    d.ShowMessage("Overwrite file?", kNormalAttr);
    const bool yes = AskYes(d, 33);
    d.ClearMessage();
    return yes;
}

void Designer::CommandLoad() {
    const KeepCursor keep(*this);
    std::string fileName;
    if (!EnterScreenName(*this, fileName)) return;
    if (!ConfirmDiscard()) return;
    ShowMessage("Loading", kErrorAttr);
    if (!LoadScreenFile(params.screenPath.str() + fileName, savedScreen)) {
        ShowError("Screen " + fileName + " Not Found");
        return;
    }
    const std::string prefix = DefinitionPrefix(*this);
    ClearFieldTable();
    ReadFields(fieldTable, prefix, limits.maxFields);
    for (int n = 1; n <= fieldTable.fieldCount; ++n) TakeStoredDefaults(fieldTable.slot(n));
    ForEachFieldCell(fieldTable, [&](int row, int column) { savedScreen.character(row, column) = kFieldMarker; });
    ReadSystem(system, prefix);
    ResetFreeSlots();
    // The loaded image covers a ruler shown, whose saved row belonged to the old design.
    rulerRow = 0;
    copySourceRow = 0;
    screen.ShowScreen(savedScreen);
    ClearMessage();
    changed = false;
    loadedName = screenName;
}

void Designer::CommandSave() {
    const KeepCursor keep(*this);
    std::string fileName;
    if (!EnterScreenName(*this, fileName)) return;
    const std::string& screenPath = params.screenPath.str();
    if (screenName != loadedName && !ConfirmOverwrite(*this, screenPath + fileName)) return;
    loadedName = screenName;
    WriteParams(params, screenName);
    ShowMessage("Saving", kErrorAttr);
    if (rulerRow != 0) ToggleRuler();

    screen.CaptureScreen(savedScreen);
    if (!SaveScreenFile(screenPath + fileName, savedScreen)) {
        ShowError("Error saving Screen " + fileName);
        return;
    }
    const std::string& outputPath = params.outputPath.str();
    WriteDerivedFile(*this, outputPath, outputPath + screenName + ".BIN", BuildScreenModule(savedScreen));
    const std::string text = BuildScreenText(savedScreen);
    WriteDerivedFile(*this, screenPath, screenPath + screenName + ".Spr", Bytes(text.begin(), text.end()));
    // Also with no fields: an older .FLD of this name would bring deleted fields back
    // at the next Load.
    const std::string prefix = DefinitionPrefix(*this);
    WriteFields(fieldTable, prefix);
    WriteSystem(system, prefix);
    changed = false;
    ClearMessage();
}

void Designer::CommandDir() {
    const KeepCursor keep(*this);
    screen.CaptureScreen(savedScreen);
    screen.ClearScreen();
    const std::string pattern = Trim(params.screenPath) + "*.SCR";
    screen.ConsoleLine("Directory Listing of " + pattern);
    screen.ConsoleLine("");
    for (const std::string& found : FindFiles(pattern))
        screen.ConsoleWrite(PadRight(ToUpper(found.substr(0, found.find('.'))), 10));
    ShowMessage("Press any key to continue", kErrorAttr);
    screen.GetKey();
    ClearMessage();
    screen.ShowScreen(savedScreen);
}

void Designer::CommandDos() {
    const KeepCursor keep(*this);
    screen.CaptureScreen(savedScreen);
    screen.ClearScreen();
    // Every shell $SHELL may name (sh, bash, zsh, ksh, csh, fish) ends on "exit", in
    // lower case: bash refuses "EXIT".
    const std::string hint = "To return to qFORM type exit";
    screen.ConsoleLine(hint);
    // The shell gets the terminal's own screen, so the hint is written there as well.
    if (screen.console().runChild({UserShell()}, hint) < 0) {
        ShowMessage("Shell not working", kNormalAttr);
        screen.GetKey();
        ClearMessage();
    }
    screen.ShowScreen(savedScreen);
}

}  // namespace qf
