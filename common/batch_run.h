#pragma once
// The shared ending of a program's command-line form: a fatal file error is reported
// the way the interactive programs report it, and its number becomes the exit code.
#include <functional>
#include <ostream>

namespace qf {

// Runs `body` and returns its exit code; a RuntimeError flushes `out`, writes its
// report as a line to `err` and gives its number instead.
int RunReportingFileErrors(std::ostream& out, std::ostream& err, const std::function<int()>& body);

}  // namespace qf
