#include "compiler/compiler.h"

#include "common/line_editor.h"
#include "common/platform/runtime_error.h"
#include "common/text_util.h"
#include "compiler/front_screen.h"
#include "compiler/generation.h"

namespace qf {

Compiler::Compiler(Console& console) : screen_(console) {
    compilation_.report = [this](const std::string& text) { screen_.ConsoleWrite(text); };
}

void Compiler::StartUp() {
    SetLimits(limits_);
    screen_.CheckDisplay();
    const std::string currentScreen = ReadParams(compilation_.params);
    UseParamDefaultsAsCurrentDirectory(compilation_.params);
    values_[kSystemEntry] = currentScreen;
    values_[kReplaceEntry] = std::string(1, compilation_.replace);
    values_[kMenuEntry] = compilation_.menuName;
    values_[kVerEntry] = compilation_.ver;
}

bool Compiler::EntryAccepted(int entry) const {
    const std::string& value = entryValue(entry);
    switch (entry) {
        case kSystemEntry: return !DefinitionNameOf(value).empty();
        case kReplaceEntry: return !value.empty() && (value[0] == 'Y' || value[0] == 'N');
        default: return true;
    }
}

void Compiler::EditEntry(int entry, Key& key) {
    const FrontEntry& e = kFrontEntries[static_cast<std::size_t>(entry)];
    // An entry that fails its check is edited again before anything else happens.
    do {
        EditField(screen_, e.row, e.column, values_[static_cast<std::size_t>(entry)], e.editWidth, e.picture, 1,
                  key);
    } while (!EntryAccepted(entry));
}

bool Compiler::RunFrontScreen() {
    screen_.ShowScreen(CompilerFrontScreen());
    const int count = static_cast<int>(kFrontEntries.size());
    for (int entry = 0; entry < count; ++entry) {
        const FrontEntry& e = kFrontEntries[static_cast<std::size_t>(entry)];
        DisplayField(screen_, e.row, e.column, PadRight(entryValue(entry), e.shownWidth), e.shownWidth);
    }
    int entry = kSystemEntry;
    for (;;) {
        Key key;
        EditEntry(entry, key);
        if (key.is(kF1)) return true;
        if (key.is(kF10)) return false;
        entry = NextItem(key, entry + 1, count) - 1;  // entries count from 0
    }
}

void Compiler::TakeFrontValues() {
    const std::string& replace = values_[kReplaceEntry];
    SetChoices(compilation_, values_[kSystemEntry], replace.empty() ? 'N' : replace[0], values_[kMenuEntry],
               values_[kVerEntry]);
    screen_.ClearScreen(kNormalAttr);
}

void Compiler::Run() {
    StartUp();
    const bool compile = RunFrontScreen();
    TakeFrontValues();
    if (!compile) throw ProgramExit{0};

    LoadDefinition(compilation_, limits_.maxFields);
    const GenerationResult result = GenerateSystem(compilation_, screen_.console().localTime());
    if (result.end == GenerationEnd::ScreenFileMissing) {
        // The listing leaves with the full screen; the reason for stopping stays visible.
        screen_.console().writeOutsideScreen("File " + compilation_.bareName + ".SCR missing\n");
        throw ProgramExit{0};
    }
    if (result.end == GenerationEnd::Stopped || result.end == GenerationEnd::Rejected) screen_.PressAnyKey();
    screen_.ConsoleLine(TotalLine(result.totalLines));
    screen_.PressAnyKey();
}

}  // namespace qf
