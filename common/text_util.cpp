#include "common/text_util.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace qf {

std::string Replicate(int count, char c) { return std::string(static_cast<std::size_t>(std::clamp(count, 0, 80)), c); }

std::string IntToStr(std::int16_t value) { return std::to_string(value); }

namespace {
constexpr std::uint64_t kEightBlanks = 0x2020202020202020u;

bool EightBlanksAt(std::string_view text, std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    return word == kEightBlanks;
}
}  // namespace

std::size_t LeadingBlanks(std::string_view text) {
    std::size_t n = 0;
    while (n + 8 <= text.size() && EightBlanksAt(text, n)) n += 8;
    while (n < text.size() && text[n] == ' ') ++n;
    return n;
}

std::size_t TrailingBlanks(std::string_view text) {
    std::size_t n = 0;
    while (n + 8 <= text.size() && EightBlanksAt(text, text.size() - n - 8)) n += 8;
    while (n < text.size() && text[text.size() - n - 1] == ' ') ++n;
    return n;
}

std::string Trim(const std::string& text) { return TrimBlanks(std::string_view(text).substr(0, 80)); }

std::string TrimBlanks(std::string_view text) {
    text.remove_prefix(LeadingBlanks(text));
    text.remove_suffix(TrailingBlanks(text));
    return std::string(text);
}

std::string PadLeft(const std::string& text, int width) {
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    return text.size() >= w ? text : std::string(w - text.size(), ' ') + text;
}

std::string PadRight(const std::string& text, int width) {
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    return text.size() >= w ? text.substr(0, w) : text + std::string(w - text.size(), ' ');
}

std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (std::size_t k = 0; k < parts.size(); ++k) text += (k == 0 ? "" : separator) + parts[k];
    return text;
}

std::string ToUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string CurrentDrive() { return "C"; }

std::string TodayText(const std::tm& date) {
    auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return two(date.tm_mon + 1) + "/" + two(date.tm_mday) + "/" + two((date.tm_year % 100 + 100) % 100);
}

}  // namespace qf
