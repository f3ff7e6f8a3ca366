#include "designer/screens.h"

#include <cstdio>

#include "common/stored_screen.h"

namespace qf {

namespace {

// Legend letters: b blue frame, y the program's name, e the blinking Enter key.
const ScreenArt kTitleArt{
    R"(












                ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
                ▒▒             qFORM version 1.21            ▒▒
                ▒▒                                           ▒▒
                ▒▒          Dbase III System Builder         ▒▒
                ▒▒                                           ▒▒
                ▒▒                                           ▒▒
                ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒


                           Press ◄─┘ to start program


)",
    R"(












                bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
                bb             yyyyyyyyyyyyyyyyyy            bb
                bb                                           bb
                bb          yyyyyyyyyyyyyyyyyyyyyyyy         bb
                bb                                           bb
                bb                                           bb
                bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb


                                 eee


)",
    {{'b', 0x01}, {'y', 0x06}, {'e', 0x86}},
};

// The frame in light blue; legend letter k: the key names in yellow.
const ScreenArt kHelpArt{
    R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                    ►►►►►►► qForm PROGRAMMER HELP ◄◄◄◄◄◄◄                     ║
╠════════════════════════════════╦════╦════╦═══════════════════════════════════╣
║         Help key (this screen) ║ F1 ║ F2 ║ Set Lock Column                   ║
║        Insert a Line at Cursor ║ F3 ║ F4 ║ Delete a Line at Cursor           ║
║          Create/Extend a field ║ F5 ║ F6 ║ Change a field's attributes       ║
║                      Set Color ║ F7 ║ F8 ║ Turn Paint on/off                 ║
║                      Copy line ║ F9 ║ F10║ Dir/Save/Load/Quit/Clear/Parms    ║
╠════════════════════════════════╩════╩════╩═══════════════════════════════════╣
║            To select from special character set. Press F1 again.             ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                To repeat the last special character selected:                ║
╟───────────────────┬──────────────────────────┬───────────────────────────────╢
║   Press Ctrl and  │  PgUp  =  Repeat UP      │  PgDn  =  Repeat DOWN         ║
║                   │   →    =  Repeat Right   │   ←    =  Repeat Left         ║
╠═══════════════════╧══════════════════════════╧═══════════════════════════════╣
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝

)",
    R"(

                     kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk

                                   kk   kk
                                   kk   kk
                                   kk   kk
                                   kk   kk
                                   kk   kkk





                       kkkk                       kkkk
                        k                          k
)",
    {{'k', 0x0E}},
    kNormalAttr,
    0x09,
};

// Every character in rows 4-19 can be chosen; the cursor skips the blanks between them.
const ScreenArt kSpecialCharArt{
    R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                        qForm Special Character Set                           ║
╚══════════════════════════════════════════════════════════════════════════════╝
 ╔  ═  ╦  ╗     ┌  ─  ┬  ┐        ╥           ╤        ╓     ╖     ╒     ╕
                                                          ╫           ╪
 ║        ║     │        │     ╞  ╬  ╡     ╟  ┼  ╢     ╙     ╜     ╘     ╛

 ╠        ╣     ├        ┤        ╨           ╧           ↑        ♥  ♦  ♣
                                                       ←  ∙  →
 ╚  ═  ╩  ╝     └  ─  ┴  ┘     █  ▄  ▌     ▐  ▀  ▬        ↓        ♠  ☺  ☻


 Ç  ü  é  â  ä  à  å  ç  ê  ë  è  ï  î  ì  Ä  Å  É  æ  Æ  ô  ö  ò  û  ù  ÿ  Ö

 Ü  ¢  £  ¥  ₧  ƒ  á  í  ó  ú  ñ  Ñ  ª  º  ¿  ⌐  ¬  ½  ¼  ¡  «  »  ░  ▒  ▓  ⁿ

 α  ß  Γ  π  Σ  σ  µ  τ  Φ  Θ  Ω  δ  ∞  φ  ε  ∩  ≡  ±  ≥  ≤  ⌠  ⌡  ÷  ≈  °  ·

 ♫  ☼  ►  ◄  ↕  ‼  ¶  ²  √  ↨

╔══════════════════════════════════════════════════════════════════════════════╗
║      Use arrow keys ↑↓→← and press ◄─┘ or press ESC to exit this screen      ║
╚══════════════════════════════════════════════════════════════════════════════╝

)",
    R"(
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f                                                                              f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff

















ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
f                                                                              f
ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff

)",
    {{'f', 0x09}},
};

const ScreenArt kColourChartText{
    R"(

















Choose one of the above color combinations by number.  Press enter to keep the
current attribute or enter a new attribute.
)",
    nullptr,
    {},
};

ScreenImage BuildColourChart() {
    ScreenImage chart = BuildScreenImage(kColourChartText);
    for (int n = 0; n < 256; ++n) {
        char number[4];
        std::snprintf(number, sizeof number, "%03d", n);
        const int row = n / 16 + 1, column = (n % 16) * 5 + 1;
        for (int i = 0; i < 3; ++i) {
            chart.character(row, column + i) = static_cast<std::uint8_t>(number[i]);
            chart.attribute(row, column + i) = static_cast<std::uint8_t>(n);
        }
    }
    return chart;
}

}  // namespace

const ScreenImage& TitleScreen() { return StoredScreen<kTitleArt>(); }
const ScreenImage& HelpScreen() { return StoredScreen<kHelpArt>(); }
const ScreenImage& SpecialCharScreen() { return StoredScreen<kSpecialCharArt>(); }

const ScreenImage& ColourChart() {
    static const ScreenImage image = BuildColourChart();
    return image;
}

}  // namespace qf
