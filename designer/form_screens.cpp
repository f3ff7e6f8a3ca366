#include "designer/form_screens.h"

#include "designer/screens.h"

namespace qf {

namespace {

// Frame lines (f) in blue, labels (l) in yellow; values are written in 0Fh.
const std::map<char, std::uint8_t> kFormLegend = {{'f', 0x01}, {'l', 0x0E}};

// DEFINE FIELD'S DATA: rows 5 and 6 are left open for the canvas row and the arrows.
const ScreenArt kFieldFormArt = {
R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                               qForm PROGRAMMER                               ║
║                             DEFINE FIELD'S DATA                              ║
╠══════════════════════════════════════════════════════════════════════════════╣


╠══════════════════════════════════════════════════════════════════════════════╣
║  Field Number:              Same As:           Field Name:                   ║
║  File/Display/Calc:         Type:              File Name :                   ║
║  Decimal Positions:         Edit:                                            ║
║  Low Value:                             High Value:                          ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                                 Description                                  ║
║                                                                              ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                                   Picture                                    ║
║                                                                              ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                                Initial Value                                 ║
║                                                                              ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                                 Calculation                                  ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)",
R"(
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f                               llllllllllllllll                               f
f                             lllllllllllllllllll                              f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff


ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f  lllllllllllll              llllllll           lllllllllll                   f
f  llllllllllllllllll         lllll              lllllllllll                   f
f  llllllllllllllllll         lllll                                            f
f  llllllllll                             lllllllllll                          f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f                                 lllllllllll                                  f
f                                                                              f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f                                   lllllll                                    f
f                                                                              f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f                                lllllllllllll                                 f
f                                                                              f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f                                 lllllllllll                                  f
f                                                                              f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
)",
    kFormLegend,
};

// DEFINE SYSTEM INFORMATION with the 18 module labels, each four columns before its flag cell.
const ScreenArt kSystemFormArt = {
R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                               qForm PROGRAMMER                               ║
║                          DEFINE SYSTEM INFORMATION                           ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                                                                              ║
║ System Name:              Copyright Date:                                    ║
║                                                                              ║
║ Programmers Name:                                                            ║
║                                                                              ║
║ Copyright Holder:                                                            ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                              System Description                              ║
║                                                                              ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                    To define Files and Indexes press F10                     ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                                   Modules                                    ║
╠══════════════════════════════════════════════════════════════════════════════╣
║  PRG     ADD     CAL     DIS     FMT     FND     HLP     INT     LAB         ║
║          MM      PUB     REP     REP     SRT     STO     UPD     VAL         ║
║          REL                                                                 ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)",
R"(
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f                               llllllllllllllll                               f
f                          lllllllllllllllllllllllll                           f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f                                                                              f
f llllllllllll              lllllllllllllll                                    f
f                                                                              f
f lllllllllllllllll                                                            f
f                                                                              f
f lllllllllllllllll                                                            f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f                              llllllllllllllllll                              f
f                                                                              f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f                    lllllllllllllllllllllllllllllllllllll                     f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f                                   lllllll                                    f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f  lll     lll     lll     lll     lll     lll     lll     lll     lll         f
f          ll      lll     lll     lll     lll     lll     lll     lll         f
f          lll                                                                 f
f                                                                              f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
)",
    kFormLegend,
};

// DEFINE FILE'S INFORMATION: the underscores mark where the two nouns are typed.
const ScreenArt kFileFormArt = {
R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                               qForm PROGRAMMER                               ║
║                          DEFINE FILE'S INFORMATION                           ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                                                                              ║
║ Database Area:                                                               ║
║                                                                              ║
║ Database Name:                  Index Name:                                  ║
║                                                                              ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                                                                              ║
║ If you were describing this database file to someone, instead of calling it  ║
║ a database you would call it _________________________.                      ║
║ (membership list, A/R file, movie catalog, etc.)                             ║
║                                                                              ║
║ Given this, each record on the file is a ____________________.               ║
║ (member, invoice, video tape, etc.)                                          ║
║                                                                              ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)",
R"(
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f                               llllllllllllllll                               f
f                          lllllllllllllllllllllllll                           f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f                                                                              f
f llllllllllllll                                                               f
f                                                                              f
f llllllllllllll                  lllllllllll                                  f
f                                                                              f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f                                                                              f
f lllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllll  f
f lllllllllllllllllllllllllllllllllllllllllllllllllllllll                      f
f llllllllllllllllllllllllllllllllllllllllllllllll                             f
f                                                                              f
f llllllllllllllllllllllllllllllllllllllllllllllllllllllllllllll               f
f lllllllllllllllllllllllllllllllllll                                          f
f                                                                              f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f                                                                              f
f                                                                              f
f                                                                              f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
)",
    kFormLegend,
};

}  // namespace

const ScreenImage& FieldFormScreen() { return StoredScreen<kFieldFormArt>(); }
const ScreenImage& SystemFormScreen() { return StoredScreen<kSystemFormArt>(); }
const ScreenImage& FileFormScreen() { return StoredScreen<kFileFormArt>(); }

}  // namespace qf
