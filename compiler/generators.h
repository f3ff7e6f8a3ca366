#pragma once
// One generator per generated procedure. Each writes its whole procedure (PROCEDURE line,
// header, body, end and report line) through the writer; the caller decides, by the
// module flags and the dialect, which ones run and in which order.
#include "compiler/compilation.h"
#include "compiler/program_writer.h"
#include "common/screen.h"

namespace qf {

// Screen procedures.
void GenerateFMT(ProgramWriter& w, const Compilation& c);
void GenerateDIS(ProgramWriter& w, const Compilation& c);
// The three screen procedures of the DB3 dialect, in order: DB3 (from the saved screen
// file screenPath + bare name + ".SCR"), QFO and the menu screen procedure. When the
// screen file is missing or short, reports "File NAME.SCR missing" and returns false
// without writing any of them; the caller closes the procedure file and ends.
bool GenerateDb3ScreenProcedures(ProgramWriter& w, const Compilation& c);
void GenerateDB3(ProgramWriter& w, const Compilation& c, const ScreenImage& screen);
void GenerateQFO(ProgramWriter& w, const Compilation& c);
void GenerateMenuScreen(ProgramWriter& w, const Compilation& c);

// Field-data procedures.
void GenerateIND(ProgramWriter& w, const Compilation& c);
void GeneratePUB(ProgramWriter& w, const Compilation& c);
void GenerateCAL(ProgramWriter& w, const Compilation& c);
void GenerateINT(ProgramWriter& w, const Compilation& c);
void GenerateSTO(ProgramWriter& w, const Compilation& c);
void GenerateREP(ProgramWriter& w, const Compilation& c);
void GenerateREL(ProgramWriter& w, const Compilation& c);
void GenerateFND(ProgramWriter& w, const Compilation& c);
void GenerateVAL(ProgramWriter& w, const Compilation& c);

// The index key of an indexed system: "CUSTNO+NAME" and "MA_CUSTNO+MA_NAME".
struct KeyExpressions {
    std::string key;
    std::string variables;
};
KeyExpressions BuildKeyExpressions(const FieldTable& fields);

// Record maintenance, output procedures and the main program: declared for the program,
// not written yet.
void GenerateST2(ProgramWriter& w, const Compilation& c);
// False when the compilation must stop (a memo field first in the table).
bool GenerateADD(ProgramWriter& w, const Compilation& c);
void GenerateUPD(ProgramWriter& w, const Compilation& c);
void GenerateRPT(ProgramWriter& w, const Compilation& c);
void GenerateLAB(ProgramWriter& w, const Compilation& c);
void GenerateMM(ProgramWriter& w, const Compilation& c);
void GenerateHLP(ProgramWriter& w, const Compilation& c);
// Creates, writes and closes outputPath + definition name + ".PRG".
void GenerateMainProgram(ProgramWriter& w, const Compilation& c);

}  // namespace qf
