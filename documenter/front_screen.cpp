#include "documenter/front_screen.h"

#include "common/stored_screen.h"

namespace qf {

namespace {

// The frame in blue; legend letter g: the title and the hint in light green.
const ScreenArt kFrontArt{
    R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                             qFORM DOCUMENTER                                 ║
║                         Print System Documentation                           ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                                                                              ║
║ System:                                                                      ║
║                                                                              ║
║ Input Doc File:                                                              ║
║                                                                              ║
║ Output Device:                                                               ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                       PRESS F1 TO PRINT, F10 TO QUIT                         ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝)",
    R"(

                              gggggggggggggggg
                          gggggggggggggggggggggggggg













                        gggggggggggggggggggggggggggggg
)",
    {{'g', 0x0A}},
    kNormalAttr,
    0x01,
};

}  // namespace

const ScreenImage& DocumenterFrontScreen() { return StoredScreen<kFrontArt>(); }

}  // namespace qf
