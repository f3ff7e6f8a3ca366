#pragma once
// One generator per generated procedure. Each writes its whole procedure (PROCEDURE line,
// header, body, end and report line) through the writer; the caller decides, by the
// module flags and the dialect, which ones run and in which order.
#include <string>
#include <vector>

#include "compiler/compilation.h"
#include "compiler/program_writer.h"
#include "common/screen.h"

namespace qf {

// Screen procedures.
void GenerateFMT(ProgramWriter& w, const Compilation& c);
// The GET of a memo field, in the database field itself: "@20,10 GET NOTES".
std::string MemoGetLine(const FieldDef& field);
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

// The index key of an indexed system, on the database fields and on their memory
// variables: "CUSTNO+NAME" and "MA_CUSTNO+MA_NAME". A key field that is not of type C
// enters as text that sorts as its values do: STR(AMOUNT,8,2), a date as yyyymmdd; on
// the variables a number left 0 or a blank date is blanks (not typed on the find screen).
struct KeyExpressions {
    std::string key;
    std::string variables;
    std::vector<std::string> keyParts;       // one per key field, in key order
    std::vector<std::string> variableParts;
    bool characterOnly = true;  // every key field is of type C
};
KeyExpressions BuildKeyExpressions(const FieldTable& fields);

// The lines that put a screen in front of the application's user, by dialect: DB3+
// calls the binary screen module, the other dialects clear the screen and run the
// screen procedure.
// The same for any screen: CALL module, or CLEAR and then `painting`.
TemplateBlock ScreenShowing(const Compilation& c, const std::string& module, const TemplateBlock& painting);
TemplateBlock DataEntryScreen(const Compilation& c);  // CALL NAME | CLEAR, DO DB3
TemplateBlock OutputScreen(const Compilation& c);     // CALL ROZAV | CLEAR, DO QFO
TemplateBlock MenuScreen(const Compilation& c);       // CALL QFMM | CLEAR, DO QFMM

// Record maintenance.
void GenerateST2(ProgramWriter& w, const Compilation& c);
// False when the compilation must stop (a memo field first in the table).
bool GenerateADD(ProgramWriter& w, const Compilation& c);
void GenerateUPD(ProgramWriter& w, const Compilation& c);
void GenerateHLP(ProgramWriter& w, const Compilation& c);

// Output procedures.
void GenerateRPT(ProgramWriter& w, const Compilation& c);
void GenerateLAB(ProgramWriter& w, const Compilation& c);
void GenerateMM(ProgramWriter& w, const Compilation& c);

// The main program with its light-bar menu. Creates, writes and closes outputPath + definition name + ".PRG".
void GenerateMainProgram(ProgramWriter& w, const Compilation& c);

}  // namespace qf
