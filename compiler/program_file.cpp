// Opening the program file through the file facade (its own unit, so that writers on
// other outputs need nothing of the file system).
#include "compiler/program_writer.h"

namespace qf {

void ProgramWriter::Create(const std::string& dosName) {
    Attach(OpenTextOutput(dosName, "ProgramWriter"));
}

}  // namespace qf
