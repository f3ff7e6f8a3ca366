#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "common/program_main.h"
#include "compiler/batch.h"
#include "compiler/compiler.h"

int main(int argc, char** argv) {
    const qf::ProgramInfo info{"qfcomp", "qFORM system compiler: writes the dBASE application of a screen",
                               qf::kCompilerHelp};
    if (argc > 1) {
        const int code = qf::HandleStandardOptions(argc, argv, info);
        if (code >= 0) return code;
        // A reader that goes away (qfcomp NAME | head -1) loses the rest of the listing,
        // never the compilation: it goes on and puts every file in place.
        std::signal(SIGPIPE, SIG_IGN);
        return qf::RunCompilerBatch(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    }
    return qf::ProgramMain(argc, argv, info, [](qf::Console& console) { qf::Compiler(console).Run(); });
}
