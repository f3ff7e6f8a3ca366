#include "documenter/batch.h"

#include <filesystem>
#include <optional>

#include "common/batch_run.h"
#include "common/command_line.h"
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
    "             directory, else beside the programs, else in ../share/qform from them\n"
    "  --output   a file, or LPT1, LPT2, LPT3 or PRN for the print spooler (lp or lpr), or\n"
    "             NUL; standard output unless given (the lines \"Printing manual to\" and\n"
    "             \"Printing finished\" then go to standard error)\n"
    "\n"
    "Exit status: 0 printed, 1 no such definition, no template or an output that cannot be\n"
    "opened, 2 bad arguments, otherwise the number of the failed file operation.\n";

namespace {

constexpr int kFailed = 1;
constexpr const char* kDefaultTemplate = "REZEZU.DAT";
// Standard output: the console device.
constexpr const char* kStandardOutput = "CON";

struct BatchOptions {
    std::string name;
    std::optional<std::string> templateName;
    std::string device = kStandardOutput;
};

// The options, or an error text.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, BatchOptions& options) {
    const CommandOption table[] = {
        {"--template", "--template needs a file name",
         [&](const std::string& v) -> std::optional<std::string> {
             if (v.find_first_not_of(' ') == std::string::npos) return "--template needs a file name";
             options.templateName = v;
             return std::nullopt;
         }},
        {"--output", "--output needs a file or device name",
         [&](const std::string& v) -> std::optional<std::string> {
             if (v.find(' ') != std::string::npos) return "--output takes a name without blanks, not \"" + v + "\"";
             options.device = v;
             return std::nullopt;
         }},
    };
    return ParseCommandLine(args, table, options.name);
}

}  // namespace

std::vector<std::string> DefaultTemplateDirs(const std::string& programDir) {
    const std::filesystem::path installed = std::filesystem::path(programDir).parent_path() / "share" / "qform";
    return {programDir, installed.string()};
}

int RunDocumenterBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       const std::string& programDir) {
    BatchOptions options;
    if (auto error = ParseOptions(args, options)) return ReportBadArguments(err, "qfdoc", *error);
    const std::vector<std::string> templateDirs = DefaultTemplateDirs(programDir);
    std::string templateName = options.templateName.value_or(kDefaultTemplate);
    if (!options.templateName && !FileExists(templateName)) {
        for (const std::string& dir : templateDirs) {
            const std::string candidate = dir + "/" + kDefaultTemplate;
            if (FileExists(candidate)) {
                templateName = candidate;
                break;
            }
        }
    }

    const bool manualOnOut = DeviceOf(options.device) == Device::Console;
    // The manual keeps its own bytes on `out` (a file or a printer pipe takes them); the
    // documenter's lines and messages are text for the terminal, and this `err` is so too.
    return RunReportingFileErrors(out, err, [&](std::ostream& textOut, std::ostream& err) {
        std::ostream& lines = manualOnOut ? err : textOut;
        Limits limits;
        SetLimits(limits);
        if (auto missing = MissingDefinition(options.name)) {
            err << "qfdoc: " << *missing << "\n";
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
                if (!options.templateName)
                    err << " (neither here nor in " << templateDirs[0] << " or " << templateDirs[1] << ")";
                err << "\n";
                return kFailed;
            case PrintEnd::Finished: break;
        }
        return 0;
    });
}

}  // namespace qf
