#pragma once
// The full-screen text editor of the word-processor kind: the text is a list of
// paragraphs (lines ended by CR LF), shown word-wrapped at the line width over rows 2-25;
// row 1 holds the title and "Ins" while insert mode is on. The screen is put back as it
// was, cell for cell with the cursor, when the editor ends.
//
// Keys: the arrows (Ctrl+E/X/S/D) by line and character, Home/End (Ctrl+A/F) a word left
// and right, Ctrl+Left/Ctrl+Right (Ctrl+Z/Ctrl+B) the start and end of the line, PgUp/PgDn
// (Ctrl+R/Ctrl+C) a screenful, Ins (Ctrl+V) insert or overwrite, Del (Ctrl+G), Backspace,
// Ctrl+T the word to the right, Ctrl+Y the line, Ctrl+N a new line at the cursor, Enter
// ends the paragraph (in overwrite mode it goes to the next line); Ctrl+W and Ctrl+End
// keep the text, Esc and Ctrl+Q drop it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/screen.h"

namespace qf {

struct TextEditorSettings {
    std::string title;           // row 1 from column 1
    int lineWidth = 65;          // the characters a line holds before it wraps
    std::size_t limit = 65000;   // the text's bytes at most, CR LF counted as 2
    std::uint8_t attribute = kBlankAttr;
    bool bell = true;            // a refused key rings
};

// Edits `text` (paragraphs ended by CR LF; a lone LF or CR ends one too, and a soft
// return 8Dh 0Ah of a word processor only wraps). Returns the text kept, paragraphs joined
// by CR LF with blank paragraphs at its end dropped (a text of blanks alone is empty), or
// nothing when the edit is dropped. `insert` is the insert mode, kept from one edit to the
// next.
std::optional<std::string> EditText(Screen& screen, const std::string& text, const TextEditorSettings& settings,
                                    bool& insert);

}  // namespace qf
