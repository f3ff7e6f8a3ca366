#pragma once
// Generated program text in tests: a generator run on an in-memory program file, its
// lines, and the comparison with expected text in tests/fixtures/expected.
//
// QF_WRITE_EXPECTED=1 makes the comparison write the expected file instead, so that a
// change of the generated text shows as a diff of the fixtures to be read line by line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/platform/cp437.h"
#include "compiler/program_writer.h"
#include "writer_harness.h"

namespace qf::testing {

using Lines = std::vector<std::string>;
using Generator = std::function<void(ProgramWriter&, const Compilation&)>;

// Program text as UTF-8 lines, CR LF removed; a last line without CR LF is marked.
inline Lines Utf8Lines(const std::string& text) {
    Lines out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            out.push_back("<no CR LF>" + Cp437ToUtf8(text.substr(start)));
            break;
        }
        out.push_back(Cp437ToUtf8(text.substr(start, end - start)));
        start = end + 2;
    }
    return out;
}

inline std::string ExpectedPath(const std::string& name) { return std::string(QF_FIXTURES) + "/expected/" + name; }

inline Lines ExpectedLines(const std::string& name) {
    std::ifstream in(ExpectedPath(name), std::ios::binary);
    EXPECT_TRUE(in) << name;
    Lines lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

inline void ExpectSameLines(const Lines& actual, const Lines& expected) {
    for (std::size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        const std::string a = i < actual.size() ? actual[i] + "|" : "<missing>";
        const std::string e = i < expected.size() ? expected[i] + "|" : "<missing>";
        EXPECT_EQ(a, e) << "line " << i + 1;
    }
}

// The lines against the expected file `name`, or written to it under QF_WRITE_EXPECTED.
inline void ExpectLinesOf(const std::string& name, const Lines& actual) {
    if (std::getenv("QF_WRITE_EXPECTED")) {
        std::ofstream out(ExpectedPath(name), std::ios::binary);
        for (const std::string& line : actual) out << line << "\n";
        return;
    }
    ExpectSameLines(actual, ExpectedLines(name));
}

struct Generated {
    WriterHarness h;
    explicit Generated(Compilation c) {
        const auto report = h.compilation.report;
        h.compilation = std::move(c);
        h.compilation.report = report;
    }
    Generated& operator()(const Generator& generate) {
        generate(h.w(), h.compilation);
        return *this;
    }
    // The program file as UTF-8 lines.
    Lines lines() const { return Utf8Lines(h.file); }
    // Body lines: after the PROCEDURE line and the header, before RETURN and the ends.
    Lines body(std::size_t tail = 4, std::size_t head = 21) const {
        const Lines all = lines();
        return Lines(all.begin() + static_cast<long>(head), all.end() - static_cast<long>(tail));
    }
};

}  // namespace qf::testing
