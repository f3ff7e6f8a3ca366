#pragma once
// The command-line form of a program, for scripts: one definition name and options.
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace qf {

// Exit status for arguments the program does not take.
inline constexpr int kBadArgumentsExit = 2;

struct CommandOption {
    const char* name;          // "--ver"
    const char* missingValue;  // the error when the value is missing; nullptr: a flag
    // Takes the value (empty for a flag); an error text when the value is refused.
    std::function<std::optional<std::string>(const std::string& value)> take;
};

// The definition name (1 to 10 characters without blanks, upper-cased) and the options
// of the table; an error text for anything else.
std::optional<std::string> ParseCommandLine(const std::vector<std::string>& args,
                                            std::span<const CommandOption> options, std::string& name);

// The error of a command-line form asked for a definition NAME with neither NAME.SPM
// nor NAME.FLD, or nothing when one of them is there.
std::optional<std::string> MissingDefinition(const std::string& name);

// "program: error" and where help is, on the error stream; the exit status to give.
int ReportBadArguments(std::ostream& err, const char* program, const std::string& error);

}  // namespace qf
