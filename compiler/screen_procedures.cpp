// FMT, DIS and the screen procedures of the DB3 dialect.
#include "compiler/generators.h"

namespace qf {

void GenerateFMT(ProgramWriter&, const Compilation&) {}
void GenerateDIS(ProgramWriter&, const Compilation&) {}
void GenerateDB3(ProgramWriter&, const Compilation&, const ScreenImage&) {}
void GenerateQFO(ProgramWriter&, const Compilation&) {}
void GenerateMenuScreen(ProgramWriter&, const Compilation&) {}

}  // namespace qf
