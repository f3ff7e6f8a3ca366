#include <iostream>
#include <string>
#include <vector>

#include "common/program_main.h"
#include "converter/batch.h"
#include "converter/converter.h"

int main(int argc, char** argv) {
    const qf::ProgramInfo info{"qfconv", "qFORM screen converter: turns a captured screen image into a definition",
                               qf::kConverterHelp};
    if (argc > 1) {
        const int code = qf::HandleStandardOptions(argc, argv, info);
        if (code >= 0) return code;
        return qf::RunConverterBatch(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    }
    return qf::ProgramMain(argc, argv, info, [](qf::Console& console) { qf::Converter(console).Run(); });
}
