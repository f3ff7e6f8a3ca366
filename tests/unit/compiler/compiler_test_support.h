#pragma once
// Helpers of the compiler tests: a fresh working directory, the fixture definition,
// and the listing the compiler wrote on the screen.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/platform/scripted_console.h"
#include "common/text_util.h"

namespace qf::test {

// A fresh temporary directory, made current for the test's lifetime.
class WorkDirectory {
public:
    WorkDirectory() : previous_(std::filesystem::current_path()) {
        path_ = std::filesystem::temp_directory_path() /
                ("qfcomp-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    ~WorkDirectory() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }
    const std::filesystem::path& path() const { return path_; }

    // The file names in the directory, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    static inline int counter_ = 0;
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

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

}  // namespace qf::test
