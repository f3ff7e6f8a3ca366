#pragma once
// Ways a program ends early. Both are thrown and caught by the program's main (or a
// test), which restores the terminal first.
#include <stdexcept>
#include <string>

namespace qf {

// DOS run-time error numbers.
enum DosError : int {
    kFileNotFound = 2,
    kPathNotFound = 3,
    kAccessDenied = 5,
    kDiskReadError = 100,
    kDiskWriteError = 101,  // also disk full
    kFileNotOpen = 103,
};

// A fatal I/O error: reported as "Runtime error N at LOCATION." with N as exit code.
// `systemError` is the host's errno behind it, where one is known (0 otherwise).
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, std::string location, int systemError = 0)
        : std::runtime_error("Runtime error " + std::to_string(number) + " at " + location + "."),
          number_(number), location_(std::move(location)), systemError_(systemError) {}
    int number() const { return number_; }
    const std::string& location() const { return location_; }
    // A write failed for want of room: a full disk, a quota or the size limit of `ulimit -f`.
    bool outOfSpace() const;
    // The report line exactly as the user sees it.
    std::string report() const { return what(); }

private:
    int number_;
    std::string location_;
    int systemError_;
};

// An orderly end of the program with an exit code (0 for all of the programs' own stops).
struct ProgramExit {
    int code = 0;
};

// The terminal cannot show the programs' screens: the program's main says so in one line,
// the program's name followed by `reason`, and ends with kDisplayUnusableExit.
struct DisplayUnusable {
    std::string reason;  // "needs a terminal of at least 80 x 25 (this one is 60 x 20)."
};
inline constexpr int kDisplayUnusableExit = 1;

// Maps an errno value to the DOS error number a file operation reports.
int DosErrorFromErrno(int error, bool writing);

}  // namespace qf
