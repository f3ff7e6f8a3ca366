// Takes over the terminal, waits for one key and then saves a system definition under
// the given prefix, the way the programs do: a write that fails ends the program with
// the run-time error report and its number as exit code, the terminal restored first.
//   qf_writefail PREFIX
#include <cstdio>
#include <string>

#include "common/defstore.h"
#include "common/field_slots.h"
#include "common/platform/terminal_console.h"
#include "common/program_main.h"
#include "common/screen.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qf_writefail PREFIX\n");
        return 2;
    }
    const std::string prefix = argv[1];
    const qf::ProgramInfo info{"qf_writefail", "", ""};
    return qf::RunOnTerminal(info, [&](qf::Console& c) {
        qf::Screen screen(c);
        screen.CheckDisplay();
        screen.ClearScreen();
        screen.WriteAt(1, 1, "WRITING " + prefix + ".SPM", qf::kNormalAttr);
        screen.GetKey();
        qf::WriteSystem(qf::NewDesignSystem(), prefix);
    });
}
