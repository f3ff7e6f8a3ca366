#pragma once
// The manual template language: a template is copied to the output line by line, its
// %%KEYWORDS replaced by values of the definition, its dot commands obeyed (skip lines,
// centre, new page, page header, fill mode, the listings of the definition), and the
// output paged into pages of 66 lines that begin with a form feed.
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "common/defstore.h"
#include "common/platform/dos_files.h"

namespace qf {

class ManualPrinter {
public:
    // `screenLine` receives the lines the documenter shows on the screen ("Invalid
    // command:" and the line); the lifetimes of the definition and `output` must exceed
    // that of the printer. The keyword table is built here, with today's date.
    ManualPrinter(const SystemDef& system, const FieldTable& fields, const std::tm& today, TextOutput& output,
                  std::function<void(const std::string&)> screenLine);
    ~ManualPrinter();

    // The first page: called once, before the first template line.
    void Start();
    // One line of the template (at most 80 characters are read of it).
    void ProcessLine(const std::string& templateLine);
    // The paragraph being filled, after the last template line.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace qf
