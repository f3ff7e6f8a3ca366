#pragma once
// The picture-driven field editor behind every typed input. Pictures: X any printable,
// A letters, U upper-cased, L lower-cased, 9 digit or blank, 8 digit, # digit blank . - +;
// any other character is a literal placed in the value.
#include <cstdint>
#include <string>

#include "common/screen.h"

namespace qf {

// Edits `value` in place at (row, column) and stores the key that ended the edit in
// `key`. A picture with no input position returns at once with `key` unchanged.
void EditField(Screen& screen, int row, int column, std::string& value, int width,
               const std::string& picture, int startPosition, Key& key);

// Edits a 16-bit integer through a text of the given width (16 cells at most).
void EditNumber(Screen& screen, int row, int column, std::int16_t& number, int width,
                const std::string& picture, Key& key);

// The item a form goes to from `item` (1 to count) after the key that ended its edit: Up
// the one before, Down and plain keys (Enter, Tab, Esc, a typed character) the next, any
// other extended key the same one; wrapping at both ends.
int NextItem(const Key& key, int item, int count);

// Writes the first `width` characters of text (blank-padded if shorter) in 0Fh.
void DisplayField(Screen& screen, int row, int column, const std::string& text, int width);
// Writes the number right-aligned in width cells (its first width characters).
void DisplayNumber(Screen& screen, int row, int column, std::int16_t number, int width);

}  // namespace qf
