#pragma once
// The documenter as a program: start-up, the front-screen dialogue, one print run with
// its lines on the screen, and the end. Runs on any Console.
#include <array>
#include <string>

#include "common/defstore.h"
#include "common/screen.h"
#include "documenter/front_screen.h"

namespace qf {

class Documenter {
public:
    // The lifetime of `console` must exceed that of the Documenter.
    explicit Documenter(Console& console);

    // The whole program; always ends by throwing ProgramExit (code 0).
    [[noreturn]] void Run();

    // The steps of Run, for tests.
    // Limits, the display check, the front screen, QF.PRM and the entries' start values.
    void StartUp();
    // Runs the front-screen dialogue; true when F1 ended it, false for F10.
    bool RunFrontScreen();

    // The current value of a front-screen entry (DocEntryIndex): the System entry 10
    // characters, the others as they started or as the editor left them (30).
    const std::string& entryValue(int entry) const { return values_[static_cast<std::size_t>(entry)]; }

private:
    void EditEntry(int entry, Key& key);
    [[noreturn]] void Print();

    Screen screen_;
    Limits limits_;
    ParamRecord params_;
    std::array<std::string, kDocEntries.size()> values_;  // System, template, device
};

}  // namespace qf
