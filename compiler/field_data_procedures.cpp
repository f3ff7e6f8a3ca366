// INT, CAL, PUB, REL, STO, REP, IND, FND and VAL: one line or block per field.
#include "compiler/generators.h"

namespace qf {

KeyExpressions BuildKeyExpressions(const FieldTable&) { return {}; }
void GenerateIND(ProgramWriter&, const Compilation&) {}
void GeneratePUB(ProgramWriter&, const Compilation&) {}
void GenerateCAL(ProgramWriter&, const Compilation&) {}
void GenerateINT(ProgramWriter&, const Compilation&) {}
void GenerateSTO(ProgramWriter&, const Compilation&) {}
void GenerateREP(ProgramWriter&, const Compilation&) {}
void GenerateREL(ProgramWriter&, const Compilation&) {}
void GenerateFND(ProgramWriter&, const Compilation&) {}
void GenerateVAL(ProgramWriter&, const Compilation&) {}

}  // namespace qf
