#include "documenter/batch.h"

#include <optional>

#include "common/defstore.h"
#include "common/platform/console.h"
#include "common/platform/dos_files.h"
#include "common/platform/runtime_error.h"
#include "common/text_util.h"
#include "documenter/printing.h"

namespace qf {

const char* const kDocumenterHelp =
    "Without arguments qfdoc shows its front screen: System, Input Doc File (the manual\n"
    "template, C:REZEZU.DAT) and Output Device (LPT1). Enter, Up and Down move between\n"
    "them; F1 prints, F10 quits (from any entry).\n"
    "\n"
    "  qfdoc NAME [--template FILE] [--output DEVICE]\n"
    "prints the same manual without the front screen or a terminal.\n"
    "  NAME       the definition: NAME.SPM and NAME.FLD in the current directory (or B:NAME)\n"
    "  --template the manual template, REZEZU.DAT unless given: found in the current\n"
    "             directory, else beside the programs\n"
    "  --output   a file, or LPT1, LPT2, LPT3 or PRN for the print spooler (lp or lpr), or\n"
    "             NUL; standard output unless given (the lines \"Printing manual to\" and\n"
    "             \"Printing finished\" then go to standard error)\n"
    "\n"
    "Exit status: 0 printed, 1 no such definition, no template or an output that cannot be\n"
    "opened, 2 bad arguments, otherwise the number of the failed file operation.\n";

namespace {

constexpr int kFailed = 1;
constexpr int kBadArguments = 2;
constexpr const char* kDefaultTemplate = "REZEZU.DAT";
// Standard output: the console device.
constexpr const char* kStandardOutput = "CON";

struct BatchOptions {
    std::string name;
    std::optional<std::string> templateName;
    std::string device = kStandardOutput;
};

bool Printable(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

// The options, or an error text.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, BatchOptions& options) {
    bool haveName = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (arg == "--template") {
            auto v = value();
            if (!v || v->find_first_not_of(' ') == std::string::npos) return "--template needs a file name";
            options.templateName = *v;
        } else if (arg == "--output") {
            auto v = value();
            if (!v) return "--output needs a file or device name";
            if (v->find(' ') != std::string::npos)
                return "--output takes a name without blanks, not \"" + *v + "\"";
            options.device = *v;
        } else if (!arg.empty() && arg[0] == '-') {
            return "unknown option \"" + arg + "\"";
        } else if (haveName) {
            return "only one definition name may be given (\"" + options.name + "\" and \"" + arg + "\")";
        } else {
            if (arg.empty() || arg.size() > 10 || !Printable(arg))
                return "the definition name must be 1 to 10 characters without blanks, not \"" + arg + "\"";
            options.name = ToUpper(arg);
            haveName = true;
        }
    }
    if (!haveName) return "no definition name given";
    return std::nullopt;
}

}  // namespace

int RunDocumenterBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       const std::string& programDir) {
    BatchOptions options;
    if (auto error = ParseOptions(args, options)) {
        err << "qfdoc: " << *error << "\nTry 'qfdoc --help' for more information.\n";
        return kBadArguments;
    }
    const std::string besidePrograms = programDir + "/" + kDefaultTemplate;
    std::string templateName = options.templateName.value_or(kDefaultTemplate);
    if (!options.templateName && !FileExists(templateName) && FileExists(besidePrograms))
        templateName = besidePrograms;

    const bool manualOnOut = DeviceOf(options.device) == Device::Console;
    std::ostream& lines = manualOnOut ? err : out;
    try {
        Limits limits;
        SetLimits(limits);
        if (!FileExists(options.name + ".SPM") && !FileExists(options.name + ".FLD")) {
            err << "qfdoc: no definition " << options.name << " (neither " << options.name << ".SPM nor "
                << options.name << ".FLD was found)\n";
            return kFailed;
        }
        const PrintReport report{[&lines](const std::string& line) { lines << line << "\n" << std::flush; },
                                 [&out](const std::string& text) {
                                     // A failed write ends the run before it is called finished.
                                     if (!(out << text << std::flush))
                                         throw RuntimeError(kDiskWriteError, "write standard output");
                                 }};
        switch (PrintManual({options.name, templateName, options.device}, HostLocalTime(), limits.maxFields,
                            report)) {
            case PrintEnd::OutputNotOpened:
                err << "qfdoc: " << kCannotOpenOutput << " " << options.device << "\n";
                return kFailed;
            case PrintEnd::TemplateNotFound:
                err << "qfdoc: " << TemplateNotFoundLine(templateName);
                if (!options.templateName) err << " (neither here nor in " << programDir << ")";
                err << "\n";
                return kFailed;
            case PrintEnd::Finished: break;
        }
        return 0;
    } catch (const RuntimeError& error) {
        out << std::flush;
        err << error.report() << "\n";
        return error.number();
    }
}

}  // namespace qf
