#pragma once
// A manual printed into memory from template lines, with the definition of a small
// PAYROLL system and the lines the documenter shows on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "../../support/calendar_date.h"
#include "common/defstore.h"
#include "documenter/manual.h"

namespace qf::testing {

class CollectedOutput : public TextOutput {
public:
    std::string bytes;
    void write(const std::string& text) override { bytes += text; }
    void close() override {}
};

// The output as lines without their CR LF; a line without CR LF is marked.
inline std::vector<std::string> OutputLines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back("<no CR LF>" + bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The seven lines that open the manual: the empty line, the form feed and the page top
// of a page without a header.
inline const std::vector<std::string> kUnheadedTop = {"", "\f", "", "", "", "", ""};

// A text of `width` blanks with texts placed at 1-based columns.
inline std::string Columns(std::size_t width, const std::vector<std::pair<std::size_t, std::string>>& placed) {
    std::string line(width, ' ');
    for (const auto& [column, text] : placed) line.replace(column - 1, text.size(), text);
    return line;
}

struct ManualRig {
    SystemDef system;
    FieldTable fields;
    std::tm today = Date(1987, 3, 7);
    CollectedOutput output;
    std::vector<std::string> screen;

    ManualRig() {
        system.systemName = "PAYROLL ";
        system.files[0].databaseName = "CUSTOMER";
        system.files[0].recordNoun = "customer";
    }

    // Prints the template from its first page to its end; the output as lines.
    std::vector<std::string> Print(const std::vector<std::string>& templateLines) {
        ManualPrinter printer(system, fields, today, output, [this](const std::string& line) { screen.push_back(line); });
        printer.Start();
        for (const std::string& line : templateLines) printer.ProcessLine(line);
        printer.Finish();
        return OutputLines(output.bytes);
    }

    // What the template printed on the first page after its top, without the empty line
    // of the closing flush.
    std::vector<std::string> Body(const std::vector<std::string>& templateLines) {
        std::vector<std::string> lines = Print(templateLines);
        const std::vector<std::string> top(lines.begin(), lines.begin() + static_cast<long>(std::min(lines.size(), kUnheadedTop.size())));
        EXPECT_EQ(top, kUnheadedTop);
        EXPECT_FALSE(lines.empty() || !lines.back().empty()) << "the closing flush writes an empty line";
        if (lines.size() <= kUnheadedTop.size()) return {};
        return std::vector<std::string>(lines.begin() + static_cast<long>(kUnheadedTop.size()), lines.end() - 1);
    }
};

}  // namespace qf::testing
