#pragma once
// Shared by the tests of the programs: the fixture definition, and what a program left
// on its screen as lines of text.
#include <filesystem>
#include <string>
#include <vector>

#include "common/platform/scripted_console.h"

namespace qf::testing {

// Copies the fixture definition SALES.SPM and SALES.FLD under the given name.
inline void CopySalesDefinition(const std::string& name = "SALES") {
    std::filesystem::copy_file(std::filesystem::path(QF_FIXTURES) / "SALES.SPM", name + ".SPM");
    std::filesystem::copy_file(std::filesystem::path(QF_FIXTURES) / "SALES.FLD", name + ".FLD");
}

// Rows 1-25 of the buffer with trailing blanks removed; empty rows dropped at the end.
inline std::vector<std::string> ScreenLines(const VideoBuffer& video) {
    std::vector<std::string> lines;
    for (int row = 1; row <= kScreenRows; ++row) {
        std::string text = RowText(video, row);
        text.erase(text.find_last_not_of(' ') + 1);
        lines.push_back(text);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

}  // namespace qf::testing
