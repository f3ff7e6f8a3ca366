#pragma once
// The documenter from the command line, for scripts and build files:
//   qfdoc NAME [--template FILE] [--output DEVICE]
// prints the same manual as the front screen would, by default on standard output.
#include <ostream>
#include <string>
#include <vector>

namespace qf {

extern const char* const kDocumenterHelp;

// Where the default template REZEZU.DAT is looked for when the current directory has
// none: beside the programs (the build tree), then in the shared data directory of an
// installation, PREFIX/share/qform for programs in PREFIX/bin.
std::vector<std::string> DefaultTemplateDirs(const std::string& programDir);

// `programDir` is the programs' directory, where DefaultTemplateDirs starts. The manual
// goes to `out` when the output is the console; the documenter's lines go to `out` too,
// unless the manual does (then to `err`).
// Exit codes: 0 printed, 1 no such definition, no template or an output that cannot be
// opened, 2 a bad argument, otherwise the run-time error number of a failed file operation.
int RunDocumenterBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       const std::string& programDir);

}  // namespace qf
