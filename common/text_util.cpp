#include "common/text_util.h"

#include <algorithm>
#include <cctype>

namespace qf {

std::string Replicate(int count, char c) { return std::string(static_cast<std::size_t>(std::clamp(count, 0, 80)), c); }

std::string IntToStr(std::int16_t value) { return std::to_string(value); }

std::string Trim(const std::string& text) {
    std::string cut = text.substr(0, 80);
    const std::size_t first = cut.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    const std::size_t last = cut.find_last_not_of(' ');
    return cut.substr(first, last - first + 1);
}

std::string PadLeft(const std::string& text, int width) {
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    return text.size() >= w ? text : std::string(w - text.size(), ' ') + text;
}

std::string PadRight(const std::string& text, int width) {
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    return text.size() >= w ? text.substr(0, w) : text + std::string(w - text.size(), ' ');
}

std::string ToUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string CurrentDrive() { return "C"; }

std::string TodayText(const std::tm& date) {
    auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    std::string text = two(date.tm_mon + 1) + "/" + two(date.tm_mday) + "/" + std::to_string(date.tm_year);
    return text.substr(0, 8);
}

}  // namespace qf
