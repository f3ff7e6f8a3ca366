#pragma once
// The shared body of every program's main: --help and --version, the terminal backend,
// and the ways out (ProgramExit, RuntimeError) with the terminal restored first.
#include <functional>
#include <string>

#include "common/platform/console.h"

namespace qf {

struct ProgramInfo {
    const char* name;     // "qform"
    const char* summary;  // one line for --help and --version
    const char* help;     // the rest of --help (the program's keys, other forms of use)
};

// Runs `body` on the terminal console and returns the exit code. ProgramExit gives its
// code; RuntimeError restores the terminal, prints its report and gives its number.
int RunInteractive(Console& console, const std::function<void(Console&)>& body);

// Handles --help (summary, usage, info.help, then how to type the special keys) and
// --version ("name version") (returns their exit code) or returns -1 when the arguments
// are for the program itself.
int HandleStandardOptions(int argc, char** argv, const ProgramInfo& info);

// `body` on a new terminal console (RunInteractive). A display that cannot show the
// screens is reported on the error stream as "name" and the reason (exit code
// kDisplayUnusableExit); another exception as "name: what", exit code 1.
int RunOnTerminal(const ProgramInfo& info, const std::function<void(Console&)>& body);

// The whole main of a program without arguments of its own.
int ProgramMain(int argc, char** argv, const ProgramInfo& info,
                const std::function<void(Console&)>& body);

}  // namespace qf
