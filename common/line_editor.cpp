#include "common/line_editor.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "common/text_util.h"

namespace qf {

namespace {

constexpr int kMaxFieldWidth = 80;
constexpr int kMaxNumberWidth = 16;

bool IsInputPosition(char pictureChar) {
    switch (pictureChar) {
        case 'X': case 'A': case 'U': case 'L': case '9': case '8': case '#': return true;
        default: return false;
    }
}

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool IsLower(std::uint8_t c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(std::uint8_t c) { return c >= 'A' && c <= 'Z'; }

// The character a picture position stores for a typed character, or nothing when the
// position refuses it. Only printable ASCII (20h-7Eh) is ever accepted.
std::optional<char> Accept(char pictureChar, std::uint8_t c) {
    if (c < 0x20 || c > 0x7E) return std::nullopt;
    switch (pictureChar) {
        case 'X': return static_cast<char>(c);
        case 'A':
            if (IsUpper(c) || IsLower(c)) return static_cast<char>(c);
            return std::nullopt;
        case 'U': return static_cast<char>(IsLower(c) ? c - 'a' + 'A' : c);
        case 'L': return static_cast<char>(IsUpper(c) ? c - 'A' + 'a' : c);
        case '9':
            if (IsDigit(c) || c == ' ') return static_cast<char>(c);
            return std::nullopt;
        case '8':
            if (IsDigit(c)) return static_cast<char>(c);
            return std::nullopt;
        case '#':
            if (IsDigit(c) || c == ' ' || c == '.' || c == '-' || c == '+') return static_cast<char>(c);
            return std::nullopt;
        default: return std::nullopt;  // a literal position
    }
}

// The picture cut or extended with "X" to the width.
std::string WidenPicture(const std::string& picture, int width) {
    std::string widened = picture.substr(0, static_cast<std::size_t>(width));
    widened.resize(static_cast<std::size_t>(width), 'X');
    return widened;
}

// The screen cell of a field position (1-based), wrapping the way WriteAt does: past
// column 80 to the next row, past row 25 to row 1.
CellPosition FieldCell(int row, int column, int position) {
    const int offset = (column - 1) + (position - 1);
    int cellRow = row + offset / kScreenColumns;
    cellRow = (cellRow - 1) % kScreenRows + 1;
    return {cellRow, offset % kScreenColumns + 1};
}

// Strict decimal conversion of a trimmed text: an optional sign and digits. Empty,
// malformed and out-of-range texts give nothing.
std::optional<std::int16_t> ParseInteger(const std::string& text) {
    std::size_t start = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        start = 1;
    }
    if (start == text.size()) return std::nullopt;
    long value = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (!IsDigit(static_cast<std::uint8_t>(text[i]))) return std::nullopt;
        value = value * 10 + (text[i] - '0');
        if (value > 32768) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

}  // namespace

void EditField(Screen& screen, int row, int column, std::string& value, int width,
               const std::string& picture, int startPosition, Key& key) {
    width = std::clamp(width, 0, kMaxFieldWidth);
    value.resize(static_cast<std::size_t>(width), ' ');
    const std::string pattern = WidenPicture(picture, width);
    bool anyInput = false;
    for (int i = 0; i < width; ++i) {
        if (IsInputPosition(pattern[static_cast<std::size_t>(i)]))
            anyInput = true;
        else
            value[static_cast<std::size_t>(i)] = pattern[static_cast<std::size_t>(i)];
    }
    if (!anyInput) return;

    auto isInput = [&](int position) { return IsInputPosition(pattern[static_cast<std::size_t>(position - 1)]); };
    auto writeFrom = [&](int position) {
        const CellPosition cell = FieldCell(row, column, position);
        screen.WriteAt(cell.row, cell.column, value.substr(static_cast<std::size_t>(position - 1)), kNormalAttr);
    };
    // The nearest input position strictly after (step +1) or before (step -1) the given
    // one, wrapping round the field; the position itself when it is the only one.
    auto nextInput = [&](int position, int step) {
        int p = position;
        do {
            p += step;
            if (p > width) p = 1;
            if (p < 1) p = width;
        } while (!isInput(p));
        return p;
    };

    writeFrom(1);
    int position = std::max(startPosition, 1);
    while (position <= width) {
        const CellPosition cell = FieldCell(row, column, position);
        screen.SetCursor(cell.row, cell.column);
        if (!isInput(position)) {
            ++position;
            continue;
        }
        const Key typed = screen.GetKey();
        if (!typed.extended) {
            if (typed.character == kBackspaceKey) {
                if (position == 1) {
                    screen.Beep();
                    continue;
                }
                // Nearest input position to the left; with none left of it, the search
                // continues from the field's last position.
                int target = position - 1;
                while (target >= 1 && !isInput(target)) --target;
                if (target < 1) {
                    target = width;
                    while (!isInput(target)) --target;
                }
                position = target;
                value[static_cast<std::size_t>(position - 1)] = ' ';
                const CellPosition blank = FieldCell(row, column, position);
                screen.WriteCell(blank.row, blank.column, ' ', kNormalAttr);
            } else if (typed.character >= 0x20 && typed.character <= 0x7E) {
                const std::optional<char> stored = Accept(pattern[static_cast<std::size_t>(position - 1)], typed.character);
                if (!stored) {
                    screen.Beep();
                    continue;
                }
                value[static_cast<std::size_t>(position - 1)] = *stored;
                screen.WriteCell(cell.row, cell.column, static_cast<std::uint8_t>(*stored), kNormalAttr);
                ++position;
            } else {
                key = typed;
                return;
            }
            continue;
        }
        switch (typed.code) {
            case kRight: position = nextInput(position, +1); break;
            case kLeft: position = nextInput(position, -1); break;
            case kDel:
                value.erase(static_cast<std::size_t>(position - 1), 1);
                value.push_back(' ');
                writeFrom(position);
                break;
            default:
                key = typed;
                return;
        }
    }
    // Running off the end counts as Enter.
    key = Key::Plain(kEnterKey);
}

void EditNumber(Screen& screen, int row, int column, std::int16_t& number, int width,
                const std::string& picture, Key& key) {
    width = std::clamp(width, 1, kMaxNumberWidth);
    DisplayNumber(screen, row, column, number, width);
    screen.SetCursor(row, column);

    const Key first = screen.GetKey();
    if (first.extended || first.character == kEnterKey || first.character == kTabKey || first.character == kEscKey) {
        key = first;
        return;
    }
    const std::optional<char> stored = Accept(WidenPicture(picture, width)[0], first.character);
    if (!stored) {
        screen.Beep();
        key = first;
        return;
    }
    std::string text(1, *stored);
    EditField(screen, row, column, text, width, picture, 2, key);
    number = ParseInteger(Trim(text)).value_or(0);
}

int NextItem(const Key& key, int item, int count) {
    if (!key.extended || key.is(kDown)) ++item;
    else if (key.is(kUp)) --item;
    if (item < 1) return count;
    if (item > count) return 1;
    return item;
}

void DisplayField(Screen& screen, int row, int column, const std::string& text, int width) {
    screen.WriteAt(row, column, PadRight(text, std::clamp(width, 0, kMaxFieldWidth)), kNormalAttr);
}

void DisplayNumber(Screen& screen, int row, int column, std::int16_t number, int width) {
    DisplayField(screen, row, column, PadLeft(IntToStr(number), width), width);
}

}  // namespace qf
