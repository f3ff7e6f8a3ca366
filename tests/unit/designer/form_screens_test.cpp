#include "designer/form_screens.h"

#include <gtest/gtest.h>

#include <vector>

namespace qf {
namespace {

struct Label {
    int row, column;
    const char* text;
};
struct Box {
    int row, column, width;
};
struct FormLayout {
    const char* name;
    const ScreenImage& form;
    std::vector<int> frameRows;
    std::vector<Label> labels;
    std::vector<Box> values;  // where the values are written: blank, normal attribute
};

std::string TextAt(const ScreenImage& image, int row, int column, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += char(image.character(row, column + i));
    return text;
}

const std::vector<FormLayout>& Layouts() {
    static const std::vector<FormLayout> layouts = {
        {"field form", FieldFormScreen(), {1, 4, 7, 12, 15, 18, 21, 24},
         {{2, 33, "qForm PROGRAMMER"}, {3, 31, "DEFINE FIELD'S DATA"}, {8, 4, "Field Number:"}, {8, 31, "Same As:"},
          {8, 50, "Field Name:"}, {9, 4, "File/Display/Calc:"}, {9, 31, "Type:"}, {9, 50, "File Name :"},
          {10, 4, "Decimal Positions:"}, {10, 31, "Edit:"}, {11, 4, "Low Value:"}, {11, 43, "High Value:"},
          {13, 35, "Description"}, {16, 37, "Picture"}, {19, 34, "Initial Value"}, {22, 35, "Calculation"}},
         {{8, 18, 2}, {8, 40, 2}, {8, 62, 7}, {9, 24, 1}, {9, 37, 1}, {9, 62, 8}, {10, 23, 2}, {10, 37, 40},
          {11, 15, 16}, {11, 55, 16}, {14, 3, 76}, {17, 3, 76}, {20, 3, 76}, {23, 3, 76}}},
        {"system form", SystemFormScreen(), {1, 4, 11, 14, 16, 18, 23},
         {{2, 33, "qForm PROGRAMMER"}, {3, 28, "DEFINE SYSTEM INFORMATION"}, {6, 3, "System Name:"},
          {6, 29, "Copyright Date:"}, {8, 3, "Programmers Name:"}, {10, 3, "Copyright Holder:"},
          {12, 32, "System Description"}, {15, 22, "To define Files and Indexes press F10"}, {17, 37, "Modules"},
          {19, 4, "PRG"}, {19, 12, "ADD"}, {19, 20, "CAL"}, {19, 28, "DIS"}, {19, 36, "FMT"}, {19, 44, "FND"},
          {19, 52, "HLP"}, {19, 60, "INT"}, {19, 68, "LAB"}, {20, 12, "MM"}, {20, 20, "PUB"}, {20, 28, "REP"},
          {20, 36, "RPT"}, {20, 44, "SRT"}, {20, 52, "STO"}, {20, 60, "UPD"}, {20, 68, "VAL"}, {21, 12, "REL"}},
         {{6, 16, 8}, {6, 45, 4}, {8, 21, 50}, {10, 21, 50}, {13, 3, 76}, {19, 8, 1}, {19, 72, 1}, {20, 16, 1},
          {20, 72, 1}, {21, 16, 1}}},
        {"file form", FileFormScreen(), {1, 4, 10, 19, 23},
         {{2, 33, "qForm PROGRAMMER"}, {3, 28, "DEFINE FILE'S INFORMATION"}, {6, 3, "Database Area:"},
          {8, 3, "Database Name:"}, {8, 35, "Index Name:"},
          {12, 3, "If you were describing this database file to someone, instead of calling it"},
          {13, 3, "a database you would call it _________________________."},
          {14, 3, "(membership list, A/R file, movie catalog, etc.)"},
          {16, 3, "Given this, each record on the file is a ____________________."},
          {17, 3, "(member, invoice, video tape, etc.)"}},
         {{6, 18, 1}, {8, 18, 8}, {8, 47, 8}}},
    };
    return layouts;
}

TEST(FormScreens, LabelsInYellowWhereTheFormsPlaceThem) {
    for (const FormLayout& layout : Layouts()) {
        for (const Label& label : layout.labels) {
            const int length = int(std::string(label.text).size());
            EXPECT_EQ(TextAt(layout.form, label.row, label.column, length), label.text) << layout.name;
            for (int i = 0; i < length; ++i)
                EXPECT_EQ(layout.form.attribute(label.row, label.column + i), 0x0E) << layout.name << " " << label.text;
            // Nothing else of the label's colour right before or after it.
            EXPECT_NE(layout.form.attribute(label.row, label.column - 1), 0x0E) << layout.name << " " << label.text;
            EXPECT_NE(layout.form.attribute(label.row, label.column + length), 0x0E) << layout.name << " " << label.text;
        }
    }
}

TEST(FormScreens, FrameLinesInBlue) {
    for (const FormLayout& layout : Layouts()) {
        for (int row : layout.frameRows)
            for (int column = 1; column <= 80; ++column) {
                const std::uint8_t c = layout.form.character(row, column);
                EXPECT_TRUE(c >= 0xB3 && c <= 0xDA) << layout.name << " " << row << "," << column;
                EXPECT_EQ(layout.form.attribute(row, column), 0x01) << layout.name << " " << row << "," << column;
            }
    }
}

TEST(FormScreens, ValueBoxesAreBlankAndNormal) {
    for (const FormLayout& layout : Layouts()) {
        for (const Box& box : layout.values)
            for (int i = 0; i < box.width; ++i) {
                EXPECT_EQ(layout.form.character(box.row, box.column + i), ' ') << layout.name << " " << box.row << "," << box.column;
                EXPECT_EQ(layout.form.attribute(box.row, box.column + i), 0x0F) << layout.name << " " << box.row << "," << box.column;
            }
    }
    // The file form's nouns are typed over the underscores of its sentences.
    EXPECT_EQ(TextAt(FileFormScreen(), 13, 32, 25), std::string(25, '_'));
    EXPECT_EQ(TextAt(FileFormScreen(), 16, 44, 20), std::string(20, '_'));
}

}  // namespace
}  // namespace qf
