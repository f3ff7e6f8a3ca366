#pragma once
// A writer on an in-memory program file, with the report lines collected.
#include <memory>
#include <string>
#include <vector>

#include "compiler/compilation.h"
#include "compiler/program_writer.h"

namespace qf::testing {

class MemoryOutput : public TextOutput {
public:
    explicit MemoryOutput(std::string& sink) : sink_(sink) {}
    void write(const std::string& bytes) override { sink_ += bytes; }
    void close() override {}

private:
    std::string& sink_;
};

struct WriterHarness {
    Compilation compilation;
    std::string file;
    std::string screen;
    std::unique_ptr<ProgramWriter> writer;

    WriterHarness() {
        compilation.bareName = "SALES";
        compilation.report = [this](const std::string& text) { screen += text; };
        writer = std::make_unique<ProgramWriter>(compilation);
        writer->Attach(std::make_unique<MemoryOutput>(file));
    }
    ProgramWriter& w() { return *writer; }

    // The program file as lines, CR LF removed; fails the test on a bare LF.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start < file.size()) {
            const std::size_t end = file.find("\r\n", start);
            if (end == std::string::npos) {
                out.push_back("<no CR LF>" + file.substr(start));
                break;
            }
            out.push_back(file.substr(start, end - start));
            start = end + 2;
        }
        return out;
    }
};

}  // namespace qf::testing
