#include <iostream>
#include <string>
#include <vector>

#include "common/platform/dos_files.h"
#include "common/program_main.h"
#include "documenter/batch.h"
#include "documenter/documenter.h"

int main(int argc, char** argv) {
    const qf::ProgramInfo info{"qfdoc", "qFORM documenter: prints the user manual of a system", qf::kDocumenterHelp};
    if (argc > 1) {
        const int code = qf::HandleStandardOptions(argc, argv, info);
        if (code >= 0) return code;
        return qf::RunDocumenterBatch(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                                      qf::OwnExecutableDir());
    }
    return qf::ProgramMain(argc, argv, info, [](qf::Console& console) { qf::Documenter(console).Run(); });
}
