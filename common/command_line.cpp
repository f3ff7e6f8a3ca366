#include "common/command_line.h"

#include "common/platform/dos_files.h"
#include "common/text_util.h"

namespace qf {

namespace {

bool Printable(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

}  // namespace

std::optional<std::string> ParseCommandLine(const std::vector<std::string>& args,
                                            std::span<const CommandOption> options, std::string& name) {
    bool haveName = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const CommandOption* option = nullptr;
        for (const CommandOption& o : options)
            if (arg == o.name) option = &o;
        if (option) {
            std::string value;
            if (option->missingValue) {
                if (i + 1 >= args.size()) return option->missingValue;
                value = args[++i];
            }
            if (auto error = option->take(value)) return error;
        } else if (!arg.empty() && arg[0] == '-') {
            return "unknown option \"" + arg + "\"";
        } else if (haveName) {
            return "only one definition name may be given (\"" + name + "\" and \"" + arg + "\")";
        } else {
            if (arg.empty() || arg.size() > 10 || !Printable(arg))
                return "the definition name must be 1 to 10 characters without blanks, not \"" + arg + "\"";
            name = ToUpper(arg);
            haveName = true;
        }
    }
    if (!haveName) return "no definition name given";
    return std::nullopt;
}

std::optional<std::string> MissingDefinition(const std::string& name) {
    if (FileExists(name + ".SPM") || FileExists(name + ".FLD")) return std::nullopt;
    return "no definition " + name + " (neither " + name + ".SPM nor " + name + ".FLD was found)";
}

int ReportBadArguments(std::ostream& err, const char* program, const std::string& error) {
    err << program << ": " << error << "\nTry '" << program << " --help' for more information.\n";
    return kBadArgumentsExit;
}

}  // namespace qf
