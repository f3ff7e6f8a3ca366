#include "runner/picture_template.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qf::runner {

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

bool IsTextSlot(char slot) {
    switch (slot) {
        case '9': case '#': case 'A': case 'N': case 'X': case 'L': case 'Y': case '!': return true;
        default: return false;
    }
}
bool IsDigitSlot(char slot) { return slot == '9' || slot == '#' || slot == '*' || slot == '$'; }

// The template a number takes without one: its width with the decimals after a point.
std::string NumberMask(int width, int decimals) {
    if (width <= 0) width = 10;
    if (decimals <= 0 || decimals >= width - 1) return std::string(static_cast<std::size_t>(width), '9');
    return std::string(static_cast<std::size_t>(width - decimals - 1), '9') + "." +
           std::string(static_cast<std::size_t>(decimals), '9');
}

std::string FormatNumber(double number, const std::string& mask, const Picture& picture) {
    const std::size_t point = mask.find('.');
    const std::size_t integerEnd = point == std::string::npos ? mask.size() : point;
    int integerSlots = 0, fractionSlots = 0;
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (IsDigitSlot(mask[i])) ++(i < integerEnd ? integerSlots : fractionSlots);
    if (picture.has('Z') && number == 0) return std::string(mask.size(), ' ');

    std::string digits;
    if (std::isfinite(number) && std::fabs(number) < 1e18) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%.*f", fractionSlots, std::fabs(number));
        digits = buffer;
    }
    const std::size_t dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : digits.substr(dot + 1);
    if (whole == "0" && integerSlots == 0) whole.clear();
    const bool negative = number < 0 && digits.find_first_of("123456789") != std::string::npos;
    if (digits.empty() || static_cast<int>(whole.size()) + (negative ? 1 : 0) > integerSlots) {
        std::string stars(mask.size(), '*');
        if (point != std::string::npos) stars[point] = '.';
        return stars;
    }

    std::string out = mask;
    std::size_t left = whole.size();  // digits of the whole part still to place
    bool signPlaced = !negative;
    char fill = ' ';
    for (std::size_t i = integerEnd; i-- > 0;) {
        const char slot = mask[i];
        if (IsDigitSlot(slot)) {
            if (left > 0) {
                out[i] = whole[--left];
            } else if (!signPlaced) {
                out[i] = '-';
                signPlaced = true;
            } else {
                fill = slot == '*' || slot == '$' ? slot : ' ';
                out[i] = fill;
            }
        } else if (slot == ',') {
            if (left == 0) out[i] = fill;
        }
    }
    std::size_t next = 0;
    for (std::size_t i = integerEnd + 1; i < mask.size(); ++i)
        if (IsDigitSlot(mask[i])) out[i] = next < fraction.size() ? fraction[next++] : '0';

    if (picture.has('B')) {
        const std::size_t first = out.find_first_not_of(' ');
        if (first != std::string::npos && first > 0) out = out.substr(first) + std::string(first, ' ');
    }
    return out;
}

char LogicalShown(bool logical, char slot) {
    if (slot == 'Y') return logical ? 'Y' : 'N';
    return logical ? 'T' : 'F';
}

char LogicalSlot(const Picture& picture) {
    return !picture.mask.empty() && Upper(static_cast<unsigned char>(picture.mask[0])) == 'Y' ? 'Y' : 'L';
}

std::string FormatText(const std::string& text, const Picture& picture) {
    const bool upper = picture.has('!');
    if (picture.mask.empty()) {
        std::string out = text;
        if (upper)
            for (char& c : out) c = Upper(static_cast<unsigned char>(c));
        return out;
    }
    std::string out = picture.mask;
    std::size_t next = 0;  // the text's next character under @R
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char slot = picture.mask[i];
        if (!IsTextSlot(slot)) continue;
        const std::size_t from = picture.has('R') ? next++ : i;
        const char c = from < text.size() ? text[from] : ' ';
        out[i] = upper || slot == '!' ? Upper(static_cast<unsigned char>(c)) : c;
    }
    // Without @R each position of the template is one of the text: a template longer than
    // the text stops where the text does.
    if (!picture.has('R') && out.size() > text.size()) out.resize(text.size());
    return out;
}

}  // namespace

GetValue SayValue(const Value& value, const std::string& picture) {
    const bool shownAsItsGet = value.type == 'L' || value.type == 'M';
    return picture.empty() && !shownAsItsGet ? GetValue::Character(DisplayText(value)) : ToGetValue(value);
}

std::string SayText(const Value& value, const std::string& picture) {
    return FormatValue(SayValue(value, picture), ParsePicture(picture));
}

Picture ParsePicture(const std::string& text) {
    Picture picture;
    if (text.empty() || text[0] != '@') {
        picture.mask = text;
        return picture;
    }
    const std::size_t blank = text.find(' ');
    for (std::size_t i = 1; i < std::min(blank, text.size()); ++i)
        picture.functions += Upper(static_cast<unsigned char>(text[i]));
    if (blank != std::string::npos) picture.mask = text.substr(blank + 1);
    return picture;
}

std::string FormatValue(const GetValue& value, const Picture& picture) {
    switch (value.kind) {
        case GetValue::Kind::Character: return FormatText(value.text, picture);
        case GetValue::Kind::Numeric:
            return FormatNumber(value.number, picture.mask.empty() ? NumberMask(value.width, value.decimals) : picture.mask,
                                picture);
        case GetValue::Kind::Date: return DateDisplay(value.date);
        case GetValue::Kind::Logical: return std::string(1, LogicalShown(value.logical, LogicalSlot(picture)));
        case GetValue::Kind::Memo: return value.text.empty() ? "memo" : "MEMO";
    }
    return "";
}

EditLayout::EditLayout(const GetValue& value, const Picture& picture) : kind_(value.kind), picture_(picture) {
    switch (kind_) {
        case GetValue::Kind::Character:
            slots_ = picture.mask.empty() ? std::string(value.text.size(), 'X') : picture.mask;
            if (!picture.has('R') && slots_.size() > value.text.size()) slots_.resize(value.text.size());
            break;
        case GetValue::Kind::Numeric: {
            if (picture_.mask.empty()) picture_.mask = NumberMask(value.width, value.decimals);
            slots_ = picture_.mask;
            const std::size_t point = slots_.find('.');
            point_ = point == std::string::npos ? -1 : static_cast<int>(point);
            break;
        }
        case GetValue::Kind::Date: slots_ = CurrentDateWindow().century ? "99/99/9999" : "99/99/99"; break;
        case GetValue::Kind::Logical: slots_ = std::string(1, LogicalSlot(picture)); break;
        case GetValue::Kind::Memo: slots_ = "mmmm"; break;  // shown, never typed into
    }
}

bool EditLayout::isInput(int position) const {
    if (position < 0 || position >= width()) return false;
    const char slot = slots_[static_cast<std::size_t>(position)];
    switch (kind_) {
        case GetValue::Kind::Character: return IsTextSlot(slot);
        case GetValue::Kind::Numeric: return IsDigitSlot(slot);
        case GetValue::Kind::Date: return slot == '9';
        case GetValue::Kind::Logical: return true;
        case GetValue::Kind::Memo: return position == 0;  // the cursor waits there for the memo editor
    }
    return false;
}

int EditLayout::inputFrom(int position, int step) const {
    for (int p = position; p >= 0 && p < width(); p += step)
        if (isInput(p)) return p;
    return -1;
}

std::optional<char> EditLayout::accept(int position, unsigned char typed) const {
    if (!isInput(position) || typed < 0x20 || typed == 0x7F || typed == 0xFF) return std::nullopt;
    const char slot = slots_[static_cast<std::size_t>(position)];
    const char upper = Upper(typed);
    switch (kind_) {
        case GetValue::Kind::Numeric:
            if (IsDigit(typed) || typed == '-' || typed == '+') return static_cast<char>(typed);
            if (typed == ' ' && slot == '#') return ' ';
            return std::nullopt;
        case GetValue::Kind::Date:
            if (IsDigit(typed)) return static_cast<char>(typed);
            return std::nullopt;
        case GetValue::Kind::Logical:
            if (upper == 'Y' || upper == 'N') return slot == 'Y' ? upper : (upper == 'Y' ? 'T' : 'F');
            if (slot == 'L' && (upper == 'T' || upper == 'F')) return upper;
            return std::nullopt;
        case GetValue::Kind::Memo: return std::nullopt;
        case GetValue::Kind::Character: break;
    }
    if (picture_.has('A') && !IsLetter(typed)) return std::nullopt;
    const char stored = picture_.has('!') ? upper : static_cast<char>(typed);
    switch (slot) {
        case '9': return IsDigit(typed) ? std::optional<char>(stored) : std::nullopt;
        case '#':
            if (IsDigit(typed) || typed == ' ' || typed == '+' || typed == '-' || typed == '.') return stored;
            return std::nullopt;
        case 'A': return IsLetter(typed) ? std::optional<char>(stored) : std::nullopt;
        case 'N': return IsLetter(typed) || IsDigit(typed) ? std::optional<char>(stored) : std::nullopt;
        case 'L':
            if (upper == 'T' || upper == 'F' || upper == 'Y' || upper == 'N') return upper;
            return std::nullopt;
        case 'Y': return upper == 'Y' || upper == 'N' ? std::optional<char>(upper) : std::nullopt;
        case '!': return upper;
        default: return stored;  // X
    }
}

std::optional<GetValue> EditLayout::valueOf(const std::string& text, const GetValue& original) const {
    auto at = [&](int position) { return position < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(position)] : ' '; };
    switch (kind_) {
        case GetValue::Kind::Character: {
            std::string stored;
            if (picture_.has('R') && !picture_.mask.empty()) {
                for (int p = 0; p < width(); ++p)
                    if (isInput(p)) stored += at(p);
            } else {
                stored = text.substr(0, static_cast<std::size_t>(width()));
            }
            // The variable keeps its length: a shorter template leaves its tail as it was.
            std::string result = original.text;
            for (std::size_t i = 0; i < result.size() && i < stored.size(); ++i) result[i] = stored[i];
            return GetValue::Character(result);
        }
        case GetValue::Kind::Numeric: {
            bool negative = false;
            double whole = 0, fraction = 0, scale = 1;
            for (int p = 0; p < width(); ++p) {
                if (!isInput(p)) continue;
                const unsigned char c = static_cast<unsigned char>(at(p));
                if (c == '-') negative = true;
                if (!IsDigit(c)) continue;
                if (point_ < 0 || p < point_) {
                    whole = whole * 10 + (c - '0');
                } else {
                    scale *= 10;
                    fraction = fraction * 10 + (c - '0');
                }
            }
            const double number = whole + fraction / scale;
            return GetValue::Number(negative ? -number : number, original.width, original.decimals);
        }
        case GetValue::Kind::Date: {
            if (text.find_first_not_of(" /") == std::string::npos) return GetValue::Date({});
            auto pair = [&](int position) {
                const unsigned char tens = static_cast<unsigned char>(at(position));
                const unsigned char ones = static_cast<unsigned char>(at(position + 1));
                return IsDigit(tens) && IsDigit(ones) ? (tens - '0') * 10 + (ones - '0') : -1;
            };
            const int month = pair(0), day = pair(3);
            // Two digits of year fall in the SET EPOCH window; under CENTURY four are taken as
            // typed, and two followed by blanks fall in the window too.
            const DateWindow& window = CurrentDateWindow();
            int year = pair(6);
            if (width() == 10) {
                const int low = pair(8);
                const bool shortYear = year >= 0 && at(8) == ' ' && at(9) == ' ';
                year = shortYear ? window.fullYear(year) : year >= 0 && low >= 0 ? year * 100 + low : -1;
            } else if (year >= 0) {
                year = window.fullYear(year);
            }
            if (month < 0 || day < 0 || year < 0 || year > 9999 || !IsCalendarDate(year, month, day)) return std::nullopt;
            return GetValue::Date({year, month, day});
        }
        case GetValue::Kind::Logical: {
            const char c = Upper(static_cast<unsigned char>(at(0)));
            return GetValue::Logical(c == 'T' || c == 'Y');
        }
        case GetValue::Kind::Memo: return original;
    }
    return original;
}

}  // namespace qf::runner
