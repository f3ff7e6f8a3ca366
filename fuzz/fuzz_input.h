#pragma once
// What the fuzz targets share: the input cut into pieces, and a scratch directory that is
// the current directory of the whole run.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qf::fuzz {

// Cuts the input into `count` pieces: each but the last is a 16-bit little-endian length
// followed by that many bytes (cut at the end of the input); the last piece is the rest.
inline std::vector<std::string> Pieces(const std::uint8_t* data, std::size_t size, std::size_t count) {
    std::vector<std::string> pieces;
    std::size_t at = 0;
    for (std::size_t k = 0; k + 1 < count; ++k) {
        std::size_t length = 0;
        if (at < size) length = data[at++];
        if (at < size) length |= static_cast<std::size_t>(data[at++]) << 8;
        if (length > size - at) length = size - at;
        pieces.emplace_back(reinterpret_cast<const char*>(data + at), length);
        at += length;
    }
    pieces.emplace_back(reinterpret_cast<const char*>(data + at), size - at);
    return pieces;
}

inline std::vector<std::uint8_t> Padded(const std::string& bytes, std::size_t size) {
    std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
    out.resize(size, 0);
    return out;
}

// Makes a fresh temporary directory the current directory once, for the whole run; it is
// removed when the process ends normally.
inline const std::filesystem::path& EnterScratchDir() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qf-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::filesystem::current_path(pattern);
        std::atexit([] {
            std::error_code ignored;
            const std::filesystem::path here = std::filesystem::current_path(ignored);
            std::filesystem::current_path("/", ignored);
            if (here.filename().string().rfind("qf-fuzz-", 0) == 0) std::filesystem::remove_all(here, ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return dir;
}

// Removes what an earlier input left in the scratch directory.
inline void ClearScratchDir() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(EnterScratchDir(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

inline void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// A fault the sanitizers would not see: the fuzzer reports it as a crash.
inline void Check(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace qf::fuzz
