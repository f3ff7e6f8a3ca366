#include "common/text_editor.h"

#include <algorithm>
#include <vector>

#include "common/platform/dos_keys.h"

namespace qf {

namespace {

constexpr int kFirstTextRow = 2;
constexpr int kTextRows = kScreenRows - 1;
constexpr int kInsertColumn = 61;

std::vector<std::string> Paragraphs(const std::string& text) {
    std::vector<std::string> paragraphs(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\x8D' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;  // a soft return only wrapped the line
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            paragraphs.emplace_back();
        } else {
            paragraphs.back() += c;
        }
    }
    return paragraphs;
}

// One screen line: characters [start, end) of a paragraph.
struct Line {
    std::size_t paragraph;
    std::size_t start;
    std::size_t end;
};

enum class Action {
    None, Type, Left, Right, Up, Down, WordLeft, WordRight, LineStart, LineEnd, PageUp, PageDown,
    Enter, NewLine, Insert, Delete, Backspace, DeleteWord, DeleteLine, Save, Abandon,
};

Action ActionOf(const Key& key) {
    if (key.extended) {
        switch (key.code) {
            case kLeft: return Action::Left;
            case kRight: return Action::Right;
            case kUp: return Action::Up;
            case kDown: return Action::Down;
            case kHome: return Action::WordLeft;
            case kEnd: return Action::WordRight;
            case kCtrlLeft: return Action::LineStart;
            case kCtrlRight: return Action::LineEnd;
            case kPgUp: return Action::PageUp;
            case kPgDn: return Action::PageDown;
            case kIns: return Action::Insert;
            case kDel: return Action::Delete;
            default: return key == CtrlEndKey() ? Action::Save : Action::None;
        }
    }
    switch (key.character) {
        case 0x01: return Action::WordLeft;    // Ctrl+A
        case 0x02: return Action::LineEnd;     // Ctrl+B
        case 0x03: return Action::PageDown;    // Ctrl+C
        case 0x04: return Action::Right;       // Ctrl+D
        case 0x05: return Action::Up;          // Ctrl+E
        case 0x06: return Action::WordRight;   // Ctrl+F
        case 0x07: return Action::Delete;      // Ctrl+G
        case kBackspaceKey: return Action::Backspace;
        case kEnterKey: return Action::Enter;
        case 0x0E: return Action::NewLine;     // Ctrl+N
        case 0x11: return Action::Abandon;     // Ctrl+Q
        case 0x12: return Action::PageUp;      // Ctrl+R
        case 0x13: return Action::Left;        // Ctrl+S
        case 0x14: return Action::DeleteWord;  // Ctrl+T
        case 0x16: return Action::Insert;      // Ctrl+V
        case 0x17: return Action::Save;        // Ctrl+W
        case 0x18: return Action::Down;        // Ctrl+X
        case 0x19: return Action::DeleteLine;  // Ctrl+Y
        case 0x1A: return Action::LineStart;   // Ctrl+Z
        case kEscKey: return Action::Abandon;
        case 0x7F: return Action::Backspace;
        default: return key.character >= 0x20 && key.character != 0xFF ? Action::Type : Action::None;
    }
}

class Editor {
public:
    Editor(Screen& screen, const std::string& text, const TextEditorSettings& settings, bool& insert)
        : screen_(screen), settings_(settings), insert_(insert), paragraphs_(Paragraphs(text)),
          width_(std::max(settings.lineWidth, 1)) {}

    std::optional<std::string> Run() {
        for (;;) {
            Layout();
            Draw();
            switch (const Key key = screen_.GetKey(); ActionOf(key)) {
                case Action::Save: return Text();
                case Action::Abandon: return std::nullopt;
                case Action::Type: Type(static_cast<char>(key.character)); break;
                case Action::Left: Left(); break;
                case Action::Right: Right(); break;
                case Action::Up: ToLine(currentLine() - 1); break;
                case Action::Down: ToLine(currentLine() + 1); break;
                case Action::WordLeft: WordLeft(); break;
                case Action::WordRight: WordRight(); break;
                case Action::LineStart: ToColumn(0); break;
                case Action::LineEnd: ToColumn(LineLength(currentLine())); break;
                case Action::PageUp: Page(-1); break;
                case Action::PageDown: Page(+1); break;
                case Action::Enter: Enter(); break;
                case Action::NewLine: NewLine(false); break;
                case Action::Insert: insert_ = !insert_; break;
                case Action::Delete: Delete(); break;
                case Action::Backspace:
                    if (offset_ == 0 && paragraph_ == 0) break;
                    Left();
                    Delete();
                    break;
                case Action::DeleteWord: DeleteWord(); break;
                case Action::DeleteLine: DeleteLine(); break;
                case Action::None: break;
            }
        }
    }

private:
    std::string& paragraph() { return paragraphs_[paragraph_]; }

    std::size_t Size() const {
        std::size_t size = 2 * (paragraphs_.size() - 1);
        for (const std::string& p : paragraphs_) size += p.size();
        return size;
    }

    bool Room(std::size_t more) {
        if (Size() + more <= settings_.limit) return true;
        Refuse();
        return false;
    }

    void Refuse() {
        if (settings_.bell) screen_.Beep();
    }

    std::string Text() const {
        std::size_t count = paragraphs_.size();
        const auto blank = [](const std::string& p) { return p.find_first_not_of(' ') == std::string::npos; };
        while (count > 0 && blank(paragraphs_[count - 1])) --count;
        std::string text;
        for (std::size_t i = 0; i < count; ++i) text += (i ? "\r\n" : "") + paragraphs_[i];
        return text;
    }

    // Word wrap: a line breaks after its last blank within the width (a blank may stand
    // just past it), or at the width in a word longer than the line.
    void Layout() {
        lines_.clear();
        for (std::size_t p = 0; p < paragraphs_.size(); ++p) {
            const std::string& text = paragraphs_[p];
            const std::size_t width = static_cast<std::size_t>(width_);
            std::size_t start = 0;
            while (text.size() - start > width) {
                std::size_t end = start + width;
                const std::size_t blank = text.rfind(' ', start + width);
                if (blank != std::string::npos && blank > start) end = blank + 1;
                lines_.push_back({p, start, end});
                start = end;
            }
            lines_.push_back({p, start, text.size()});
        }
    }

    // The line the cursor is on: an offset at the end of a wrapped line is the start of
    // the next one.
    int currentLine() const {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const Line& line = lines_[i];
            if (line.paragraph != paragraph_) continue;
            const bool last = i + 1 == lines_.size() || lines_[i + 1].paragraph != paragraph_;
            if (offset_ < line.end || (last && offset_ == line.end)) return static_cast<int>(i);
        }
        return 0;
    }
    int LineLength(int index) const {
        const Line& line = lines_[static_cast<std::size_t>(index)];
        return static_cast<int>(line.end - line.start);
    }
    bool LastOfParagraph(int index) const {
        const std::size_t i = static_cast<std::size_t>(index);
        return i + 1 == lines_.size() || lines_[i + 1].paragraph != lines_[i].paragraph;
    }

    // The cursor to a column of the line it is on (within the line: a wrapped line's end
    // is the next one's start).
    void ToColumn(int column) {
        const int index = currentLine();
        const Line& line = lines_[static_cast<std::size_t>(index)];
        int most = LineLength(index);
        if (!LastOfParagraph(index) && most > 0) --most;
        offset_ = line.start + static_cast<std::size_t>(std::clamp(column, 0, most));
        wanted_ = std::clamp(column, 0, most);
    }

    void ToLine(int index) {
        if (index < 0 || index >= static_cast<int>(lines_.size())) return;
        const int column = wanted_;
        paragraph_ = lines_[static_cast<std::size_t>(index)].paragraph;
        offset_ = lines_[static_cast<std::size_t>(index)].start;
        ToColumn(column);
        wanted_ = column;
    }

    void Page(int step) {
        const int last = static_cast<int>(lines_.size()) - 1;
        const int target = std::clamp(currentLine() + step * kTextRows, 0, last);
        top_ = std::clamp(top_ + step * kTextRows, 0, std::max(last - kTextRows + 1, 0));
        ToLine(target);
    }

    void Left() {
        if (offset_ > 0) --offset_;
        else if (paragraph_ > 0) offset_ = paragraphs_[--paragraph_].size();
        KeepColumn();
    }
    void Right() {
        if (offset_ < paragraph().size()) ++offset_;
        else if (paragraph_ + 1 < paragraphs_.size()) ++paragraph_, offset_ = 0;
        KeepColumn();
    }
    void KeepColumn() {
        Layout();
        wanted_ = static_cast<int>(offset_ - lines_[static_cast<std::size_t>(currentLine())].start);
    }

    static bool IsBlank(char c) { return c == ' '; }
    void WordLeft() {
        if (offset_ == 0) return Left();
        const std::string& text = paragraph();
        while (offset_ > 0 && IsBlank(text[offset_ - 1])) --offset_;
        while (offset_ > 0 && !IsBlank(text[offset_ - 1])) --offset_;
        KeepColumn();
    }
    void WordRight() {
        const std::string& text = paragraph();
        if (offset_ >= text.size()) return Right();
        while (offset_ < text.size() && !IsBlank(text[offset_])) ++offset_;
        while (offset_ < text.size() && IsBlank(text[offset_])) ++offset_;
        KeepColumn();
    }

    void Type(char c) {
        std::string& text = paragraph();
        if (insert_ || offset_ == text.size()) {
            if (!Room(1)) return;
            text.insert(offset_, 1, c);
        } else {
            text[offset_] = c;
        }
        ++offset_;
        KeepColumn();
    }

    // Breaks the paragraph at the cursor; the cursor goes on to the new line or stays.
    void NewLine(bool follow) {
        if (!Room(2)) return;
        std::string rest = paragraph().substr(offset_);
        paragraph().erase(offset_);
        paragraphs_.insert(paragraphs_.begin() + static_cast<std::ptrdiff_t>(paragraph_) + 1, std::move(rest));
        if (follow) ++paragraph_, offset_ = 0;
        KeepColumn();
    }

    void Enter() {
        if (insert_) return NewLine(true);
        // Overwriting, Enter only moves on; past the last line a new one is started.
        const int next = currentLine() + 1;
        if (next < static_cast<int>(lines_.size())) {
            wanted_ = 0;
            ToLine(next);
            return;
        }
        if (!Room(2)) return;
        paragraphs_.emplace_back();
        paragraph_ = paragraphs_.size() - 1;
        offset_ = 0;
        wanted_ = 0;
    }

    void Delete() {
        std::string& text = paragraph();
        if (offset_ < text.size()) {
            text.erase(offset_, 1);
        } else if (paragraph_ + 1 < paragraphs_.size()) {
            text += paragraphs_[paragraph_ + 1];
            paragraphs_.erase(paragraphs_.begin() + static_cast<std::ptrdiff_t>(paragraph_) + 1);
        }
        KeepColumn();
    }

    void DeleteWord() {
        std::string& text = paragraph();
        if (offset_ >= text.size()) return Delete();
        std::size_t end = offset_;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        while (end < text.size() && IsBlank(text[end])) ++end;
        text.erase(offset_, end - offset_);
        KeepColumn();
    }

    // The line goes, and with it its paragraph's end when nothing else is left of it.
    void DeleteLine() {
        const Line line = lines_[static_cast<std::size_t>(currentLine())];
        std::string& text = paragraph();
        text.erase(line.start, line.end - line.start);
        if (text.empty() && paragraphs_.size() > 1) {
            paragraphs_.erase(paragraphs_.begin() + static_cast<std::ptrdiff_t>(paragraph_));
            if (paragraph_ >= paragraphs_.size()) paragraph_ = paragraphs_.size() - 1;
            offset_ = 0;
        } else {
            offset_ = std::min(line.start, text.size());
        }
        Layout();
        ToColumn(wanted_);
    }

    void Draw() {
        const int line = currentLine();
        if (line < top_) top_ = line;
        if (line >= top_ + kTextRows) top_ = line - kTextRows + 1;
        const std::uint8_t attribute = settings_.attribute;
        std::string status = settings_.title;
        status.resize(kScreenColumns, ' ');
        if (insert_) status.replace(kInsertColumn - 1, 3, "Ins");
        for (int c = 0; c < kScreenColumns; ++c)
            screen_.WriteCell(1, c + 1, static_cast<std::uint8_t>(status[static_cast<std::size_t>(c)]), attribute);
        for (int row = 0; row < kTextRows; ++row) {
            const std::size_t index = static_cast<std::size_t>(top_ + row);
            std::string shown;
            if (index < lines_.size()) {
                const Line& l = lines_[index];
                shown = paragraphs_[l.paragraph].substr(l.start, l.end - l.start);
            }
            shown.resize(kScreenColumns, ' ');
            for (int c = 0; c < kScreenColumns; ++c)
                screen_.WriteCell(kFirstTextRow + row, c + 1, static_cast<std::uint8_t>(shown[static_cast<std::size_t>(c)]),
                                  attribute);
        }
        const int column = static_cast<int>(offset_ - lines_[static_cast<std::size_t>(line)].start);
        screen_.SetCursor(kFirstTextRow + line - top_, std::min(column + 1, kScreenColumns));
    }

    Screen& screen_;
    const TextEditorSettings& settings_;
    bool& insert_;
    std::vector<std::string> paragraphs_;
    int width_;
    std::vector<Line> lines_;
    std::size_t paragraph_ = 0;
    std::size_t offset_ = 0;
    int wanted_ = 0;  // the column Up and Down keep to
    int top_ = 0;     // the first line shown
};

}  // namespace

std::optional<std::string> EditText(Screen& screen, const std::string& text, const TextEditorSettings& settings,
                                    bool& insert) {
    const Screen::SavedRows saved = screen.SaveRows(1, kScreenRows);
    try {
        std::optional<std::string> kept = Editor(screen, text, settings, insert).Run();
        screen.RestoreRows(saved);
        return kept;
    } catch (...) {
        screen.RestoreRows(saved);
        throw;
    }
}

}  // namespace qf
