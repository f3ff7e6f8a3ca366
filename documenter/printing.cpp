#include "documenter/printing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "common/defstore.h"
#include "common/platform/dos_files.h"
#include "common/platform/runtime_error.h"
#include "common/text_util.h"
#include "documenter/manual.h"
#include "documenter/text_lines.h"

namespace qf {

namespace {

std::string WithoutTrailingBlanks(const std::string& text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

// Whether a file of this name could be created, or replaced, now: its directory exists
// and takes new files, and the name is neither a directory nor a read-only file. A file
// output is written only when it is closed; this is what creating it at once would find.
bool CanCreateFile(const std::string& dosName) {
    const std::string path = HostPath(dosName);
    if (path.empty() || path.back() == '/') return false;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return false;
        if (!S_ISREG(existing.st_mode)) return ::access(path.c_str(), W_OK) == 0;  // a device file
        if ((existing.st_mode & 0222) == 0) return false;
    }
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::unique_ptr<TextOutput> OpenOutput(const std::string& deviceName, const PrintReport& report) {
    if (DeviceOf(deviceName) == Device::None && !CanCreateFile(deviceName)) return nullptr;
    try {
        return OpenTextOutput(deviceName, FileLocation("write", deviceName), report.console);
    } catch (const RuntimeError&) {
        return nullptr;  // a printer with no print spooler to take the output
    }
}

}  // namespace

std::string OutputDeviceName(const std::string& deviceEntry) { return deviceEntry.substr(0, deviceEntry.find(' ')); }

std::string TemplateNotFoundLine(const std::string& templateName) {
    return "Input manual file " + templateName + " not found";
}

PrintEnd PrintManual(const PrintChoices& choices, const std::tm& today, int maxFields, const PrintReport& report) {
    const std::string deviceName = OutputDeviceName(choices.device);
    const std::unique_ptr<TextOutput> output = OpenOutput(deviceName, report);
    if (!output) return PrintEnd::OutputNotOpened;

    const std::string templateName = WithoutTrailingBlanks(choices.templateName);
    const auto templateText = ReadOpenedFileBytes(templateName, FileLocation("read", templateName));
    if (!templateText) return PrintEnd::TemplateNotFound;

    // Nothing is set before reading: a missing file leaves its part empty.
    SystemDef system;
    FieldTable fields;
    const std::string definition = Trim(choices.system);
    ReadSystem(system, definition);
    ReadFields(fields, definition, maxFields);

    ManualPrinter printer(system, fields, today, *output, report.line);
    report.line("Printing manual to " + deviceName);
    printer.Start();
    for (const std::string& line : TextLines(*templateText)) printer.ProcessLine(line);
    printer.Finish();
    output->close();
    report.line("Printing finished");
    return PrintEnd::Finished;
}

}  // namespace qf
