#pragma once
// The menu launcher as a program: the menu that starts the designer, compiler,
// documenter and converter as child programs, and the editor of QF.PRM's three paths.
// Runs on any Console.
#include <array>
#include <string>

#include "common/defstore.h"
#include "common/screen.h"

namespace qf {

// The program files F1 to F4 start, in key order.
inline constexpr std::array<const char*, 4> kMenuPrograms{"QFORM.EXE", "QFCOMP.EXE", "QFDOC.EXE", "QFCONV.EXE"};

class Launcher {
public:
    // `programDir` is searched when the program path is empty or "\" and holds no such
    // program: the launcher's own directory, so that the programs beside it are found
    // without a QF.PRM. The lifetime of `console` must exceed that of the Launcher.
    Launcher(Console& console, std::string programDir);

    // The whole program; always ends by throwing ProgramExit (code 0).
    [[noreturn]] void Run();

    // The steps of Run, for tests.
    // Limits, the display check and QF.PRM.
    void StartUp();
    // Shows the menu, reads one key and does what it says: F10 clears the screen and
    // ends the program, F1-F4 start a program, F5 edits the paths, any other key nothing.
    void MenuStep();
    // Starts Trim(programPath) + programFile and waits for it; when it cannot be started,
    // "Cannot find " and that name on the console, and the program ends.
    void RunProgram(const std::string& programFile);
    // Reads QF.PRM again and edits its three paths; F1 saves them, F10 keeps them in
    // memory only.
    void EditParams();

    // The parameters as the launcher holds them now.
    const ParamRecord& params() const { return params_; }

private:
    Screen screen_;
    Limits limits_;
    ParamRecord params_;
    std::string programDir_;
};

}  // namespace qf
