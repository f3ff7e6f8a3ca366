#pragma once
// One compilation without any screen: the names taken from the System value, the
// definition read by the definition name, and every file written in generation order
// and put in place together.
// Screen lines go to Compilation::report, so the same run serves the front screen and
// the command line.
#include <ctime>
#include <optional>
#include <string>

#include "compiler/compilation.h"

namespace qf {

// The definition name (the first 10 characters of the System value, trimmed) and the
// bare name (without a drive "B:", at most 8 characters).
std::string DefinitionNameOf(const std::string& systemValue);
std::string BareNameOf(const std::string& systemValue);
void SetSystemValue(Compilation& compilation, const std::string& systemValue);

// The four choices, from the front screen or the command line: the System value (both
// names), Replace ('Y' or 'N'), and Menu and Ver as typed (upper-cased and blank-padded
// to their 8 positions here).
void SetChoices(Compilation& compilation, const std::string& systemValue, char replace, const std::string& menu,
                const std::string& ver);

// Why a Ver or Menu value (as typed, blanks around it aside) is refused, to follow the
// entry's name: "must be DB3+, DB3 or CLIPPER, not \"DB4\"". Nothing when it is taken.
std::optional<std::string> VerRefusal(const std::string& ver);
std::optional<std::string> MenuRefusal(const std::string& menu);

// Sets module flags 1-17 to "Y", then reads definition name + ".FLD" and ".SPM" (each
// skipped when missing), takes each field's stored defaults (TakeStoredDefaults; a
// numeric field's picture as NumericPictureOf gives it) and sets the has-memo flag.
void LoadDefinition(Compilation& compilation, int maxFields);

enum class GenerationEnd {
    Completed,          // every file written; the total line follows
    Rejected,           // the definition's faults listed (DefinitionFaults), nothing written
    ScreenFileMissing,  // DB3 without its .SCR: the procedure file holds what was written
    Stopped,            // a generator stopped the compilation with its own messages
};
struct GenerationResult {
    GenerationEnd end = GenerationEnd::Completed;
    int totalLines = 0;
};

// The database, the main program and the procedure file, in generation order, once the
// definition is found free of faults (its warnings are listed first). They go into
// compilation.files when it gathers them, to be put in place by the caller with the
// rest; else they are put in place here at the end, or none is when a write fails.
GenerationResult GenerateSystem(Compilation& compilation, const std::tm& today);

// 20 blanks, the total right-aligned in 4, " lines total".
std::string TotalLine(int totalLines);

}  // namespace qf
