#include "compiler/compiler.h"

#include "common/platform/runtime_error.h"
#include "common/command_line.h"
#include "common/text_util.h"
#include "compiler/companions.h"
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

std::optional<std::string> Compiler::EntryRefusal(int entry) const {
    const std::string& value = entryValue(entry);
    switch (entry) {
        case kSystemEntry: {
            const std::string name = DefinitionNameOf(value);
            if (name.empty()) return "System needs the name of a definition";
            if (auto missing = MissingDefinition(name)) {
                std::string text = *missing;
                text[0] = static_cast<char>(ToUpper(text.substr(0, 1))[0]);
                return text;
            }
            return std::nullopt;
        }
        case kReplaceEntry:
            if (!value.empty() && (value[0] == 'Y' || value[0] == 'N')) return std::nullopt;
            return "Replace Database must be Y or N";
        case kMenuEntry:
            if (auto refusal = MenuRefusal(value)) return "Menu " + *refusal;
            return std::nullopt;
        case kVerEntry:
            if (auto refusal = VerRefusal(value)) return "Ver " + *refusal;
            return std::nullopt;
        default: return std::nullopt;
    }
}

void Compiler::ShowRefusal(const std::string& text) {
    screen_.WriteAt(kFrontMessageRow, kFrontMessageColumn,
                    PadRight(text.substr(0, kFrontMessageWidth), kFrontMessageWidth), kNormalAttr);
    if (!text.empty()) screen_.Beep();
}

void Compiler::EditEntry(int entry, Key& key) {
    // An entry that fails its check is edited again before anything else happens; F1
    // compiles only when every entry passes, F10 quits whatever they hold. A blank
    // System or Replace is edited again even for F10.
    EditCheckedEntry(screen_, kFrontEntries, values_, entry, key,
                     {.refusal = [this](int index) { return EntryRefusal(index); },
                      .keptFromQuit =
                          [this](int index) {
                              return index == kSystemEntry ? DefinitionNameOf(entryValue(index)).empty()
                                                           : index == kReplaceEntry && EntryRefusal(index).has_value();
                          },
                      .show = [this](const std::optional<std::string>& refusal) { ShowRefusal(refusal.value_or("")); }});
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

void Compiler::List(const std::string& text) {
    const VideoBuffer& v = screen_.console().video();
    for (char c : text) {
        if (c != '\n' && v.cursorColumn > kScreenColumns) screen_.ConsoleWrite("\n");
        if (v.cursorRow == kScreenRows) {
            screen_.ConsoleWrite("Press any key to continue.....");
            screen_.GetKey();
            screen_.ClearScreen(kNormalAttr);
        }
        screen_.ConsoleWrite(std::string(1, c));
    }
}

void Compiler::EndOfListing() {
    if (screen_.console().video().cursorColumn != 1) List("\n");
    List("Press any key to continue.....");
    screen_.GetKey();
    throw ProgramExit{0};
}

void Compiler::Run() {
    StartUp();
    const bool compile = RunFrontScreen();
    TakeFrontValues();
    if (!compile) throw ProgramExit{0};

    compilation_.report = [this](const std::string& text) { List(text); };
    // Every file of the compilation is put in place at its end, together.
    FileReplacement files;
    compilation_.files = &files;
    LoadDefinition(compilation_, limits_.maxFields);
    const GenerationResult result = GenerateSystem(compilation_, screen_.console().localTime());
    if (result.end == GenerationEnd::ScreenFileMissing) {
        files.Commit();
        // The listing leaves with the full screen; the reason for stopping stays visible.
        screen_.console().writeOutsideScreen("File " + compilation_.bareName + ".SCR missing\n");
        throw ProgramExit{0};
    }
    if (result.end == GenerationEnd::Stopped) files.Commit();
    if (result.end == GenerationEnd::Stopped || result.end == GenerationEnd::Rejected) EndOfListing();
    List(TotalLine(result.totalLines) + "\n");
    // The heading stands on the page of the files it heads, not alone at a page's foot.
    if (screen_.console().video().cursorRow == kScreenRows - 1) List("\n");
    List("Companion files:\n");
    WriteCompanions(compilation_, BuildCompanions(compilation_),
                    [this](const std::string& line) { List("  " + line + "\n"); });
    files.Commit();
    EndOfListing();
}

}  // namespace qf
