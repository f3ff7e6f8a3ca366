#include "compiler/front_screen.h"

#include "common/stored_screen.h"

namespace qf {

namespace {

// The frame in blue; legend letter g: the title and the hint in light green.
const ScreenArt kFrontArt{
    R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                              qFORM COMPILER                                  ║
║                          Create Systems Programs                             ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                                                                              ║
║ System:                                                                      ║
║                                                                              ║
║ Replace Database:   (If one exists)                                          ║
║                                                                              ║
║ Menu:                                                                        ║
║                                                                              ║
║ Ver:           (Must be DB3+, DB3, or CLIPPER)                               ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                      PRESS F1 TO COMPILE, F10 TO QUIT                        ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝)",
    R"(

                               gggggggggggggg
                           ggggggggggggggggggggggg














                       gggggggggggggggggggggggggggggggg
)",
    {{'g', 0x0A}},
    kNormalAttr,
    0x01,
};

}  // namespace

const ScreenImage& CompilerFrontScreen() { return StoredScreen<kFrontArt>(); }

}  // namespace qf
