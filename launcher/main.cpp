#include "common/platform/dos_files.h"
#include "common/program_main.h"
#include "launcher/launcher.h"

int main(int argc, char** argv) {
    const qf::ProgramInfo info{
        "qfmenu",
        "the qFORM menu launcher: starts the other qFORM programs and edits QF.PRM",
        "Keys on the menu:\n"
        "  F1 qform   F2 qfcomp   F3 qfdoc   F4 qfconv   F5 the paths of QF.PRM   F10 exit\n"
        "The programs are started from the program path of QF.PRM; while it is empty or \\,\n"
        "from the directory of qfmenu when they are not found there.\n"
        "Keys in the paths: Enter, Esc, Up and Down move, F1 saves, F10 leaves without saving.\n",
    };
    return qf::ProgramMain(argc, argv, info, [](qf::Console& console) {
        qf::Launcher(console, qf::OwnExecutableDir()).Run();
    });
}
