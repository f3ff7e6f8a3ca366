#include "common/batch_run.h"

#include "common/platform/runtime_error.h"

namespace qf {

int RunReportingFileErrors(std::ostream& out, std::ostream& err, const std::function<int()>& body) {
    try {
        return body();
    } catch (const RuntimeError& error) {
        out << std::flush;
        err << error.report() << "\n";
        return error.number();
    }
}

}  // namespace qf
