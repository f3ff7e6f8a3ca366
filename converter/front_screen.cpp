#include "converter/front_screen.h"

#include "common/stored_screen.h"

namespace qf {

namespace {

// The frame in blue; legend letter g: the title and the hint in light green.
const ScreenArt kFrontArt{
    R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                              qFORM CONVERT                                   ║
║                          Convert Existing Screen                             ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                                                                              ║
║ Screen:                                                                      ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                      PRESS F1 TO CONVERT, F10 TO QUIT                        ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝)",
    R"(

                               ggggggggggggg
                           ggggggggggggggggggggggg














                       gggggggggggggggggggggggggggggggg
)",
    {{'g', 0x0A}},
    kNormalAttr,
    0x01,
};

}  // namespace

const ScreenImage& ConverterFrontScreen() { return StoredScreen<kFrontArt>(); }

}  // namespace qf
