#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/platform/runtime_error.h"
#include "common/platform/terminal_text.h"
#include "common/program_main.h"
#include "common/text_util.h"
#include "runner/application.h"

int main(int argc, char** argv) {
    const qf::ProgramInfo info{"qfrun", "qFORM application runner: runs the dBASE application qfcomp wrote",
                               qf::runner::kRunnerHelp};
    if (const int code = qf::HandleStandardOptions(argc, argv, info); code >= 0) return code;
    // A file grown past `ulimit -f` fails its write (EFBIG) as a full disk does, reported
    // to the program, instead of ending qfrun with the terminal left raw.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    // "MEMBERS.PRG" names the program as "MEMBERS" does.
    if (args.size() == 1 && args[0].size() > 4 && qf::ToUpper(args[0].substr(args[0].size() - 4)) == ".PRG")
        args[0].resize(args[0].size() - 4);
    std::string name;
    if (args.empty()) return qf::ReportBadArguments(std::cerr, "qfrun", "name the program to run: qfrun NAME");
    if (const auto error = qf::ParseCommandLine(args, {}, name)) return qf::ReportBadArguments(std::cerr, "qfrun", *error);
    try {
        if (const auto error = qf::runner::EnterProgramDirectory(name)) {
            std::cerr << "qfrun: " << *error << "\n";
            return 1;
        }
    } catch (const qf::RuntimeError& error) {  // a QF.PRM that cannot be read
        std::cerr << qf::TerminalText(error.report()) << "\n";
        return error.number();
    }
    return qf::RunOnTerminal(info, [&name](qf::Console& console) { qf::runner::Application(console, name).Run(); });
}
