#include "designer/form_screens.h"

#include "common/stored_screen.h"

namespace qf {

namespace {

constexpr std::uint8_t kFrameAttr = 0x01;  // blue
constexpr std::uint8_t kLabelAttr = 0x0E;  // yellow

bool IsLabel(std::uint8_t character) { return character != ' ' && !IsLineDrawing(character); }

// The colours of a form follow from its text: frame lines in blue, labels (their words
// and the single blanks between them) in yellow, every other cell, and the values
// written into it, in 0Fh.
ScreenImage BuildForm(const char* text) {
    ScreenImage form = BuildScreenImage({text, nullptr, {}, kNormalAttr, kFrameAttr});
    for (int row = 1; row <= kImageRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column) {
            const std::uint8_t character = form.character(row, column);
            const bool inLabel = IsLabel(character) ||
                                 (character == ' ' && column > 1 && column < kScreenColumns &&
                                  IsLabel(form.character(row, column - 1)) && IsLabel(form.character(row, column + 1)));
            if (inLabel) form.attribute(row, column) = kLabelAttr;
        }
    return form;
}

// DEFINE FIELD'S DATA: rows 5 and 6 are left open for the canvas row and the arrows.
const char* const kFieldFormText = R"(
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
)";

// DEFINE SYSTEM INFORMATION with the 18 module labels, each four columns before its flag cell.
const char* const kSystemFormText = R"(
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
║          MM      PUB     REP     RPT     SRT     STO     UPD     VAL         ║
║          REL                                                                 ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)";

// DEFINE FILE'S INFORMATION: the underscores mark where the two nouns are typed.
const char* const kFileFormText = R"(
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
)";

}  // namespace

const ScreenImage& FieldFormScreen() { static const ScreenImage form = BuildForm(kFieldFormText); return form; }
const ScreenImage& SystemFormScreen() { static const ScreenImage form = BuildForm(kSystemFormText); return form; }
const ScreenImage& FileFormScreen() { static const ScreenImage form = BuildForm(kFileFormText); return form; }

}  // namespace qf
