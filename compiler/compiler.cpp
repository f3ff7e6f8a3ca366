#include "compiler/compiler.h"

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
    // An entry that fails its check is edited again before anything else happens.
    do {
        EditFrontEntry(screen_, kFrontEntries[static_cast<std::size_t>(entry)], values_[static_cast<std::size_t>(entry)],
                       key);
    } while (!EntryAccepted(entry));
}

bool Compiler::RunFrontScreen() {
    screen_.ShowScreen(CompilerFrontScreen());
    return RunFrontDialogue(screen_, kFrontEntries, values_,
                            [this](int entry, Key& key) { EditEntry(entry, key); }) == FrontChoice::Go;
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
