#pragma once
// Code page 437: the byte every cell and file holds, and the glyph a terminal shows.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qf {

// The glyph a CP437 byte shows (00h shows as a blank).
char32_t Cp437ToUnicode(std::uint8_t byte);
// The CP437 byte showing this glyph (the blank maps to 20h, never 00h).
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);

// Appends the code point's UTF-8 bytes.
void AppendUtf8(std::string& out, char32_t codePoint);
// CP437 bytes as the UTF-8 text of their glyphs.
std::string Cp437ToUtf8(const std::string& bytes);
// The code points of UTF-8 text; throws std::invalid_argument when a sequence is cut off.
std::vector<char32_t> DecodeUtf8(const std::string& text);
// UTF-8 text written with CP437 glyphs (source files, scripts) to CP437 bytes; plain
// ASCII stays as it is. Throws std::invalid_argument for a glyph CP437 lacks.
std::string Utf8ToCp437(const std::string& text);

}  // namespace qf
