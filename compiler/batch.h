#pragma once
// The compiler from the command line, for scripts and build files:
//   qfcomp NAME [--ver DB3+|DB3|CLIPPER] [--menu NAME] [--replace]
// writes the same files and the same listing (on `out`) as the front screen would.
#include <ostream>
#include <string>
#include <vector>

namespace qf {

extern const char* const kCompilerHelp;

// Exit codes: 0 done, 1 no such definition, a definition with faults (listed on `out`,
// nothing written), a missing screen file or a memo field first, 2 a bad argument,
// otherwise the run-time error number of a failed file operation.
int RunCompilerBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qf
