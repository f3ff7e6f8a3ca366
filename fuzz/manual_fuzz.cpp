// The manual template processor: the input holds a definition (N.SPM, N.FLD) and a
// template, printed into memory as the documenter prints it.
#include <cstdint>
#include <ctime>
#include <string>

#include "common/defstore.h"
#include "documenter/manual.h"
#include "documenter/text_lines.h"
#include "fuzz_input.h"

namespace {

class MemoryOutput : public qf::TextOutput {
public:
    std::string bytes;
    void write(const std::string& text) override { bytes += text; }
    void close() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qf::fuzz::EnterScratchDir();
    const auto pieces = qf::fuzz::Pieces(data, size, 3);
    qf::fuzz::WriteFile("N.SPM", pieces[0]);
    qf::fuzz::WriteFile("N.FLD", pieces[1]);
    qf::SystemDef system;
    qf::FieldTable fields;
    qf::ReadSystem(system, "N");
    qf::ReadFields(fields, "N");

    std::tm today{};
    today.tm_year = 88;
    today.tm_mon = 5;
    today.tm_mday = 15;
    MemoryOutput output;
    std::size_t screenLines = 0;
    qf::ManualPrinter printer(system, fields, today, output, [&](const std::string&) { ++screenLines; });
    printer.Start();
    const qf::Bytes templateText(pieces[2].begin(), pieces[2].end());
    for (const std::string& line : qf::TextLines(templateText)) {
        qf::fuzz::Check(line.size() <= 80);
        printer.ProcessLine(line);
    }
    printer.Finish();
    return 0;
}
