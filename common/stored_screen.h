#pragma once
// Stored screens written as data that reads like the screen: 24 rows of text in CP437
// glyphs (UTF-8 in the source) and, beside them, 24 rows of attribute letters looked up
// in a legend; the line drawing may take one frame attribute instead. Built into a
// ScreenImage once.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "common/screen.h"

namespace qf {

struct ScreenArt {
    // Up to 24 lines separated by '\n'; each line up to 80 glyphs, shorter lines are
    // blank-filled. A leading '\n' right after R"( is ignored.
    const char* text;
    // The same shape: each character a legend key for the cell above it; a blank or a
    // missing position takes defaultAttribute.
    const char* attributes;
    std::map<char, std::uint8_t> legend;
    std::uint8_t defaultAttribute = kNormalAttr;
    // When set, every line-drawing glyph of the text takes this attribute; letters of
    // the attribute rows still go over it.
    std::optional<std::uint8_t> frameAttribute = std::nullopt;
};

// The single and double line-drawing characters, B3h-DAh.
inline bool IsLineDrawing(std::uint8_t character) { return character >= 0xB3 && character <= 0xDA; }

// Throws std::invalid_argument when a row is longer than 80 cells, there are more than
// 24 rows, a glyph has no CP437 byte, or an attribute letter is not in the legend.
ScreenImage BuildScreenImage(const ScreenArt& art);

// The image of a stored screen's art, built on first use and kept for the run.
template <const ScreenArt& art>
const ScreenImage& StoredScreen() {
    static const ScreenImage image = BuildScreenImage(art);
    return image;
}

}  // namespace qf
