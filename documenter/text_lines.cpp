#include "documenter/text_lines.h"

#include <cstdint>

namespace qf {

std::vector<std::string> TextLines(const Bytes& contents, std::size_t maxLength) {
    constexpr char kEndOfText = '\x1A';
    std::vector<std::string> lines;
    std::string line;
    bool lineBegun = false;
    auto endLine = [&] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line.substr(0, maxLength));
        line.clear();
        lineBegun = false;
    };
    for (const std::uint8_t byte : contents) {
        const char c = static_cast<char>(byte);
        if (c == kEndOfText) break;
        if (c == '\n') {
            endLine();
            continue;
        }
        // One character past the length is kept, so that a CR there is seen before its LF.
        if (line.size() <= maxLength) line += c;
        lineBegun = true;
    }
    if (lineBegun) endLine();
    return lines;
}

}  // namespace qf
