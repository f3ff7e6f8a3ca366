#pragma once
// Helpers of the compiler tests: the fixture definition and the listing the compiler
// wrote on the screen.
#include <filesystem>
#include <string>
#include <vector>

#include "common/defstore.h"
#include "common/platform/scripted_console.h"
#include "common/text_util.h"
#include "tests/support/scratch_dir.h"

namespace qf::testing {

// Copies the fixture definition SALES.SPM and SALES.FLD under the given name.
inline void CopySalesDefinition(const std::string& name = "SALES") {
    std::filesystem::copy_file(std::filesystem::path(QF_FIXTURES) / "SALES.SPM", name + ".SPM");
    std::filesystem::copy_file(std::filesystem::path(QF_FIXTURES) / "SALES.FLD", name + ".FLD");
}

// Makes the first field of the definition NAME a memo field.
inline void MakeFirstFieldMemo(const std::string& name = "SALES") {
    FieldTable fields;
    ReadFields(fields, name);
    fields.slot(1).fieldType = "M";
    WriteFields(fields, name);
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
