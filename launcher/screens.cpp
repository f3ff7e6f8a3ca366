#include "launcher/screens.h"

#include "common/stored_screen.h"

namespace qf {

namespace {

// The frame in blue; legend letter g: the title in light green.
const ScreenArt kMenuArt{
    R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                                 qForm Menu                                   ║
║                               System Control                                 ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                                                                              ║
║                                                                              ║
║                 F1.   qForm                                                  ║
║                       Screen design, file/field definition.                  ║
║                 F2.   qFCOMP                                                 ║
║                       System compiler. Generate a system from your screen.   ║
║                 F3.   qFDOC                                                  ║
║                       System documentation generator.                        ║
║                 F4.   qFCONV                                                 ║
║                       Convert a clipped screen into a system.                ║
║                 F5.   Set system parameters                                  ║
║                       Change defaults                                        ║
║                 F10.  Exit to DOS                                            ║
║                       Quit to system                                         ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝)",
    R"(

                                  gggggggggg
                                gggggggggggggg
)",
    {{'g', 0x0A}},
    kNormalAttr,
    0x01,
};

// Rows 8 to 16 of the parameter screen, laid over the menu. Legend letters: b the box
// lines in light blue, g the title and the hint in light green.
constexpr int kBoxFirstRow = 8;
constexpr int kBoxLastRow = 16;
const ScreenArt kBoxArt{
    R"(







╠══════════════════════════════════════════════════════════════════════════════╣
║                          Change System Parameters                            ║
╟──────────────────────────────────────────────────────────────────────────────╢
║         Path for Screens:                                                    ║
║    Path for output files:                                                    ║
║ Path for qForm EXE Files:                                                    ║
╟──────────────────────────────────────────────────────────────────────────────╢
║           Press F1 to save changes, F10 to exit without saving.              ║
╠══════════════════════════════════════════════════════════════════════════════╣)",
    R"(







bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
b                          gggggggggggggggggggggggg                            b
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
b                                                                              b
b                                                                              b
b                                                                              b
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
b           ggggggggggggggggggggggggggggggggggggggggggggggggggggg              b
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
)",
    {{'b', 0x09}, {'g', 0x0A}},
};

ScreenImage BuildParamScreen() {
    ScreenImage image = MenuScreen();
    const ScreenImage box = BuildScreenImage(kBoxArt);
    for (int row = kBoxFirstRow; row <= kBoxLastRow; ++row)
        for (int column = 1; column <= kScreenColumns; ++column) {
            image.character(row, column) = box.character(row, column);
            image.attribute(row, column) = box.attribute(row, column);
        }
    return image;
}

}  // namespace

const ScreenImage& MenuScreen() { return StoredScreen<kMenuArt>(); }

const ScreenImage& ParamScreen() {
    static const ScreenImage image = BuildParamScreen();
    return image;
}

}  // namespace qf
