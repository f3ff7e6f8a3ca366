#pragma once
// Small text routines shared by every program.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>
#include <string_view>

namespace qf {

// count (0-80) copies of c.
std::string Replicate(int count, char c);
// Decimal text of a 16-bit signed integer, "-" when negative, no padding.
std::string IntToStr(std::int16_t value);
// The text (cut to 80 characters) without leading and trailing blanks (20h only).
std::string Trim(const std::string& text);
// The text without the blanks (20h) it begins and ends with, however long it is.
std::string TrimBlanks(std::string_view text);
// How many blanks (20h) the text begins with, and ends with. Stored texts are padded
// with blanks, so these compare eight bytes at a time.
std::size_t LeadingBlanks(std::string_view text);
std::size_t TrailingBlanks(std::string_view text);
// Right-aligns in width (longer texts are kept whole), like Pascal's Str(n:width).
std::string PadLeft(const std::string& text, int width);
// Blank-pads or cuts to exactly width characters.
std::string PadRight(const std::string& text, int width);
// The parts with the separator between each two.
std::string Join(const std::vector<std::string>& parts, const std::string& separator);
// The text with its letters upper-cased, byte by byte.
std::string ToUpper(std::string text);
// "C": the host has one drive, shown as C.
std::string CurrentDrive();
// MM/DD/YY: month, day and the year within its century, two digits each, as dates show.
std::string TodayText(const std::tm& date);

}  // namespace qf
