#pragma once
// The shared ending of a program's command-line form: a fatal file error is reported
// the way the interactive programs report it, and its number becomes the exit code.
#include <functional>
#include <ostream>

namespace qf {

// Runs `body` and returns its exit code. The body writes its lines and messages, which
// name what stored definitions hold, to the two streams it is given: TerminalText of
// them reaches `out` and `err`. A RuntimeError flushes `out`, writes its report as a
// line to `err` in the same way and gives its number instead.
int RunReportingFileErrors(std::ostream& out, std::ostream& err,
                           const std::function<int(std::ostream& lines, std::ostream& errors)>& body);

}  // namespace qf
