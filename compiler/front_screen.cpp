#include "compiler/front_screen.h"

#include "common/stored_screen.h"

namespace qf {

namespace {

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
║ Ver:           (Must be DB3+, DB3, or CLIPPER                                ║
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
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
b                              gggggggggggggg                                  b
b                          ggggggggggggggggggggggg                             b
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
b                                                                              b
b                                                                              b
b                                                                              b
b                                                                              b
b                                                                              b
b                                                                              b
b                                                                              b
b                                                                              b
b                                                                              b
b                                                                              b
b                                                                              b
b                                                                              b
b                                                                              b
b                      gggggggggggggggggggggggggggggggg                        b
b                                                                              b
b                                                                              b
b                                                                              b
b                                                                              b
b                                                                              b
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb)",
    {{'b', 0x01}, {'g', 0x0A}},
    kNormalAttr,
};

}  // namespace

const ScreenImage& CompilerFrontScreen() { return StoredScreen<kFrontArt>(); }

}  // namespace qf
