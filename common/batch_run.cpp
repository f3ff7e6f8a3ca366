#include "common/batch_run.h"

#include "common/platform/runtime_error.h"
#include "common/platform/terminal_text.h"

namespace qf {

int RunReportingFileErrors(std::ostream& out, std::ostream& err,
                           const std::function<int(std::ostream& lines, std::ostream& errors)>& body) {
    TerminalTextStream lines(out);
    TerminalTextStream errors(err);
    try {
        return body(lines, errors);
    } catch (const RuntimeError& error) {
        lines << std::flush;
        errors << error.report() << "\n" << std::flush;
        return error.number();
    }
}

}  // namespace qf
