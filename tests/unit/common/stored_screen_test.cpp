#include "common/stored_screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/platform/cp437.h"

namespace qf {
namespace {

TEST(BuildScreenImageTest, GlyphsBecomeCp437Bytes) {
    const ScreenArt art{R"(
╔═╗ Name:
║░║ é½
╚═╝)", "", {}};
    const ScreenImage image = BuildScreenImage(art);
    const std::uint8_t row1[] = {0xC9, 0xCD, 0xBB, ' ', 'N', 'a', 'm', 'e', ':', ' '};
    for (int column = 1; column <= 10; ++column) EXPECT_EQ(image.character(1, column), row1[column - 1]) << column;
    EXPECT_EQ(image.character(2, 1), 0xBA);
    EXPECT_EQ(image.character(2, 2), 0xB0);
    EXPECT_EQ(image.character(2, 5), 0x82);
    EXPECT_EQ(image.character(2, 6), 0xAB);
    EXPECT_EQ(image.character(3, 1), 0xC8);
    EXPECT_EQ(image.character(3, 3), 0xBC);
    // Everything not drawn is a blank in the default attribute.
    EXPECT_EQ(image.character(3, 4), ' ');
    EXPECT_EQ(image.character(24, 80), ' ');
    EXPECT_EQ(image.attribute(1, 1), kNormalAttr);
    EXPECT_EQ(image.attribute(24, 80), kNormalAttr);
}

TEST(BuildScreenImageTest, AttributesComeFromTheLegend) {
    const ScreenArt art{"ab\ncd\n", "rb\n b\n", {{'r', 0x70}, {'b', 0x8F}}, 0x07};
    const ScreenImage image = BuildScreenImage(art);
    EXPECT_EQ(image.attribute(1, 1), 0x70);
    EXPECT_EQ(image.attribute(1, 2), 0x8F);
    EXPECT_EQ(image.attribute(1, 3), 0x07);
    EXPECT_EQ(image.attribute(2, 1), 0x07);  // a blank takes the default
    EXPECT_EQ(image.attribute(2, 2), 0x8F);
    EXPECT_EQ(image.attribute(3, 1), 0x07);
    EXPECT_EQ(image.character(2, 2), 'd');
}

TEST(BuildScreenImageTest, FrameAttributeColoursTheLineDrawingGlyphs) {
    const ScreenArt art{"╔═╗ab\n│x┼░\n", "  h\n", {{'h', 0x0E}}, 0x07, 0x01};
    const ScreenImage image = BuildScreenImage(art);
    EXPECT_EQ(image.attribute(1, 1), 0x01);
    EXPECT_EQ(image.attribute(1, 2), 0x01);
    EXPECT_EQ(image.attribute(1, 3), 0x0E);  // the attribute rows go over the frame
    EXPECT_EQ(image.attribute(1, 4), 0x07);
    EXPECT_EQ(image.attribute(2, 1), 0x01);
    EXPECT_EQ(image.attribute(2, 2), 0x07);
    EXPECT_EQ(image.attribute(2, 3), 0x01);
    EXPECT_EQ(image.attribute(2, 4), 0x07);  // a shade is no line
    EXPECT_EQ(image.attribute(3, 1), 0x07);
}

TEST(BuildScreenImageTest, FullSizeScreenFits) {
    std::string text;
    std::string attributes;
    for (int row = 1; row <= 24; ++row) {
        text += std::string(79, '.') + "|\n";
        attributes += std::string(80, 'x') + "\n";
    }
    const ScreenImage image = BuildScreenImage({text.c_str(), attributes.c_str(), {{'x', 0x1E}}});
    EXPECT_EQ(image.character(24, 80), '|');
    EXPECT_EQ(image.attribute(24, 80), 0x1E);
    EXPECT_EQ(image.attribute(1, 1), 0x1E);
}

TEST(BuildScreenImageTest, MalformedArtIsRejected) {
    const std::string wide = std::string(80, 'a') + "b";
    const std::string wideGlyphs = std::string(79, 'a') + "══";
    std::string tall;
    for (int row = 1; row <= 25; ++row) tall += "x\n";
    struct Case {
        const char* name;
        std::string text;
        std::string attributes;
    };
    const Case cases[] = {
        {"row of 81 cells", wide, ""},
        {"row of 81 glyphs", wideGlyphs, ""},
        {"25 rows", tall, ""},
        {"25 attribute rows", "x", tall},
        {"attribute row of 81", "x", std::string(81, 'n')},
        {"letter not in the legend", "abc", "nq"},
        {"glyph without a CP437 byte", "€", ""},
        {"control character", "a\tb", ""},
    };
    for (const Case& c : cases)
        EXPECT_THROW(BuildScreenImage({c.text.c_str(), c.attributes.c_str(), {{'n', 0x0F}}}), std::invalid_argument)
            << c.name;
}

// The terminal glyph of every byte, as the shared table lists it.
std::vector<char32_t> LoadCp437Table() {
    std::ifstream file(std::string(QF_FIXTURES) + "/cp437.tsv");
    std::vector<char32_t> table(256, 0);
    std::vector<bool> seen(256, false);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string byteHex;
        std::string codeHex;
        std::getline(fields, byteHex, '\t');
        std::getline(fields, codeHex, '\t');
        const auto byte = std::stoul(byteHex, nullptr, 16);
        table.at(byte) = static_cast<char32_t>(std::stoul(codeHex, nullptr, 16));
        seen.at(byte) = true;
    }
    for (int b = 0; b < 256; ++b)
        if (!seen[static_cast<std::size_t>(b)]) ADD_FAILURE() << "table lacks byte " << b;
    return table;
}

TEST(Cp437Test, EveryByteShowsItsGlyphAndMapsBack) {
    const std::vector<char32_t> table = LoadCp437Table();
    ASSERT_EQ(table.size(), 256u);
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(Cp437ToUnicode(byte), table[byte]) << "byte " << b;
        // 00h shows as a blank, and the blank maps back to 20h.
        const std::uint8_t back = b == 0 ? 0x20 : byte;
        EXPECT_EQ(UnicodeToCp437(table[byte]), back) << "byte " << b;
    }
    EXPECT_FALSE(UnicodeToCp437(0x20AC).has_value());
}

TEST(Cp437Test, Utf8RoundTripOfAllBytes) {
    std::string bytes;
    for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(bytes)), bytes);
    EXPECT_EQ(Cp437ToUtf8(std::string(1, '\0')), " ");
    EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB"), "╔═╗");
    EXPECT_EQ(Utf8ToCp437("╔═╗"), "\xC9\xCD\xBB");
}

TEST(Cp437Test, TruncatedUtf8IsRejected) {
    EXPECT_THROW(DecodeUtf8("a\xE2\x95"), std::invalid_argument);
    EXPECT_THROW(Utf8ToCp437("\xC3"), std::invalid_argument);
}

}  // namespace
}  // namespace qf
