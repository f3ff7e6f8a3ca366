#include "designer/screen_module.h"

#include <gtest/gtest.h>

#include "designer/form_screens.h"

namespace qf {
namespace {

ScreenImage BlankImage() {
    ScreenImage image;
    for (int row = 1; row <= kImageRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column) {
            image.character(row, column) = ' ';
            image.attribute(row, column) = 0x0F;
        }
    return image;
}

TEST(ScreenModule, RoutineThenImageWithMarkersBlanked) {
    ScreenImage image = BlankImage();
    image.character(1, 1) = 'A';
    image.character(3, 10) = 0xFE;     // a field cell
    image.attribute(4, 2) = 0xFE;      // an attribute byte that happens to be FEh
    image.character(5, 5) = 0xCD;      // box drawing stays
    const Bytes module = BuildScreenModule(image);
    ASSERT_EQ(module.size(), 3913u);
    EXPECT_EQ(module[0], 0x55);
    EXPECT_EQ(module[0x2D], 0xBE);  // MOV SI,0049h: the image follows the routine
    EXPECT_EQ(module[0x2E], 0x49);
    EXPECT_EQ(module[72], 0xCB);
    EXPECT_EQ(module[73], 'A');
    EXPECT_EQ(module[73 + ScreenImage::offset(3, 10)], 0x20);
    EXPECT_EQ(module[73 + ScreenImage::offset(4, 2) + 1], 0x20);
    EXPECT_EQ(module[73 + ScreenImage::offset(5, 5)], 0xCD);
    EXPECT_EQ(module[73 + ScreenImage::offset(5, 5) + 1], 0x0F);
}

TEST(ScreenText, CharacterMapping) {
    struct Case { std::uint8_t in; char out; };
    const Case cases[] = {{0xFE, '_'}, {0x00, ' '}, {0x1A, ' '}, {0x20, ' '}, {0x21, '!'},
                          {'z', 'z'}, {0x7E, '~'}, {0x7F, '.'}, {0xC4, '.'}, {0xFF, '.'}};
    for (const Case& c : cases) EXPECT_EQ(ScreenTextChar(c.in), c.out) << int(c.in);
}

TEST(ScreenText, TwentyFourLinesOfEightyAndCrLf) {
    ScreenImage image = BlankImage();
    image.character(1, 1) = 'N';
    image.character(24, 80) = 0xFE;
    const std::string text = BuildScreenText(image);
    ASSERT_EQ(text.size(), 24u * 82u);
    for (int line = 0; line < 24; ++line) EXPECT_EQ(text.substr(line * 82 + 80, 2), "\r\n");
    EXPECT_EQ(text[0], 'N');
    EXPECT_EQ(text[23 * 82 + 79], '_');
}

TEST(FormScreens, LabelsSitWhereTheirValuesExpectThem) {
    const ScreenImage& field = FieldFormScreen();
    auto textAt = [](const ScreenImage& image, int row, int column, std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text += char(image.character(row, column + int(i)));
        return text;
    };
    EXPECT_EQ(textAt(field, 8, 4, 13), "Field Number:");
    EXPECT_EQ(textAt(field, 9, 50, 11), "File Name :");
    EXPECT_EQ(textAt(field, 11, 43, 11), "High Value:");
    EXPECT_EQ(field.attribute(8, 4), 0x0E);
    EXPECT_EQ(field.attribute(1, 1), 0x01);
    const ScreenImage& system = SystemFormScreen();
    EXPECT_EQ(textAt(system, 19, 4, 3), "PRG");
    EXPECT_EQ(textAt(system, 20, 68, 3), "VAL");
    EXPECT_EQ(textAt(system, 21, 12, 3), "REL");
    EXPECT_EQ(textAt(system, 6, 29, 15), "Copyright Date:");
    const ScreenImage& file = FileFormScreen();
    EXPECT_EQ(textAt(file, 13, 32, 25), std::string(25, '_'));
    EXPECT_EQ(textAt(file, 16, 44, 20), std::string(20, '_'));
    EXPECT_EQ(textAt(file, 8, 35, 11), "Index Name:");
}

}  // namespace
}  // namespace qf
