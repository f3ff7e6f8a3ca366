#pragma once
// The converter from the command line, for scripts and build files:
//   qfconv NAME
// converts the same captured screen as the front screen would, without a terminal.
#include <ostream>
#include <string>
#include <vector>

namespace qf {

extern const char* const kConverterHelp;

// The lines of the run go to `out`, the failures to `err`.
// Exit codes: 0 converted, 1 no such image, too many fields or the image not saved
// again, 2 a bad argument, otherwise the run-time error number of a failed file operation.
int RunConverterBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qf
