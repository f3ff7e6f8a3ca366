// The DB3 dialect's screen procedures start from the saved screen file.
#include "compiler/generators.h"

namespace qf {

bool GenerateDb3ScreenProcedures(ProgramWriter&, const Compilation&) { return true; }

}  // namespace qf
