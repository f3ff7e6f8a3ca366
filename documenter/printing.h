#pragma once
// One print run of the manual, the same from the front screen and from the command line:
// the output opened, the template opened, the definition read, the template printed
// line by line, the output closed.
#include <ctime>
#include <functional>
#include <string>

namespace qf {

struct PrintChoices {
    std::string system;        // names NAME.SPM and NAME.FLD; blanks around it are no part of it
    std::string templateName;  // the manual template; blanks at its end are no part of the name
    std::string device;        // the output device or file: what stands before its first blank
};

// Where the lines of a print run go.
struct PrintReport {
    // The documenter's own lines: "Printing manual to ...", "Invalid command:" with the
    // line it was given, "Printing finished".
    std::function<void(const std::string&)> line;
    // The manual itself when the device is the console (CON or an empty name).
    std::function<void(const std::string&)> console;
};

enum class PrintEnd { Finished, OutputNotOpened, TemplateNotFound };

// The device entry up to, not including, its first blank.
std::string OutputDeviceName(const std::string& deviceEntry);

inline constexpr const char* kCannotOpenOutput = "Cannot open output device";
// "Input manual file " + the name as given (its blanks included) + " not found".
std::string TemplateNotFoundLine(const std::string& templateName);

// The output is opened first, then the template; either failure is returned before
// anything is written (the output is created only when it is closed, so an earlier file
// of its name stays as it was). A template that cannot be read or an output that cannot
// be written throws RuntimeError.
PrintEnd PrintManual(const PrintChoices& choices, const std::tm& today, int maxFields, const PrintReport& report);

}  // namespace qf
