#pragma once
// The system compiler as a program: start-up, the front-screen dialogue, one compilation
// with its listing on the screen, and the summary. Runs on any Console.
#include <array>
#include <optional>
#include <string>

#include "common/defstore.h"
#include "common/screen.h"
#include "compiler/compilation.h"
#include "compiler/front_screen.h"

namespace qf {

class Compiler {
public:
    // The lifetime of `console` must exceed that of the Compiler.
    explicit Compiler(Console& console);

    // The whole program; always ends by throwing ProgramExit (code 0).
    [[noreturn]] void Run();

    // The steps of Run, for tests.
    void StartUp();
    // Shows the front screen and runs its dialogue; true when F1 ended it, false for F10.
    bool RunFrontScreen();
    // Takes the dialogue's values into the compilation and clears the screen.
    void TakeFrontValues();

    const Compilation& compilation() const { return compilation_; }
    // The current value of a front-screen entry (FrontEntryIndex), blank-padded.
    const std::string& entryValue(int entry) const { return values_[static_cast<std::size_t>(entry)]; }

private:
    void EditEntry(int entry, Key& key);
    // Why the entry's value cannot be compiled, in the command line's words.
    std::optional<std::string> EntryRefusal(int entry) const;
    void ShowRefusal(const std::string& text);
    // The listing pages: a line that would take the 25th row waits for a key on it,
    // then goes on at the top of a cleared screen.
    void List(const std::string& text);
    [[noreturn]] void EndOfListing();

    Screen screen_;
    Limits limits_;
    Compilation compilation_;
    std::array<std::string, kFrontEntries.size()> values_;  // System, Replace, Menu, Ver as edited
};

}  // namespace qf
