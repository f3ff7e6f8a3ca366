#include "common/stored_screen.h"

#include <stdexcept>
#include <vector>

#include "common/platform/cp437.h"

namespace qf {

namespace {
std::vector<std::string> SplitRows(const char* text) {
    std::string all = text ? text : "";
    if (!all.empty() && all.front() == '\n') all.erase(0, 1);
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        rows.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    if (!rows.empty() && rows.back().empty()) rows.pop_back();
    if (rows.size() > static_cast<std::size_t>(kImageRows))
        throw std::invalid_argument("stored screen has more than 24 rows");
    return rows;
}
}  // namespace

ScreenImage BuildScreenImage(const ScreenArt& art) {
    ScreenImage image;
    for (int row = 1; row <= kImageRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column) {
            image.character(row, column) = ' ';
            image.attribute(row, column) = art.defaultAttribute;
        }
    const auto textRows = SplitRows(art.text);
    for (std::size_t r = 0; r < textRows.size(); ++r) {
        const std::string bytes = Utf8ToCp437(textRows[r]);
        if (bytes.size() > static_cast<std::size_t>(kScreenColumns))
            throw std::invalid_argument("stored screen row " + std::to_string(r + 1) + " is wider than 80");
        for (std::size_t c = 0; c < bytes.size(); ++c) {
            const int row = static_cast<int>(r) + 1, column = static_cast<int>(c) + 1;
            const auto character = static_cast<std::uint8_t>(bytes[c]);
            image.character(row, column) = character;
            if (art.frameAttribute && IsLineDrawing(character)) image.attribute(row, column) = *art.frameAttribute;
        }
    }
    const auto attrRows = SplitRows(art.attributes);
    for (std::size_t r = 0; r < attrRows.size(); ++r) {
        if (attrRows[r].size() > static_cast<std::size_t>(kScreenColumns))
            throw std::invalid_argument("attribute row " + std::to_string(r + 1) + " is wider than 80");
        for (std::size_t c = 0; c < attrRows[r].size(); ++c) {
            const char key = attrRows[r][c];
            if (key == ' ') continue;
            auto found = art.legend.find(key);
            if (found == art.legend.end())
                throw std::invalid_argument(std::string("attribute letter '") + key + "' is not in the legend");
            image.attribute(static_cast<int>(r) + 1, static_cast<int>(c) + 1) = found->second;
        }
    }
    return image;
}

}  // namespace qf
