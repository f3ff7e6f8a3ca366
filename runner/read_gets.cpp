#include "runner/read_gets.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "common/text_editor.h"
#include "common/text_util.h"

namespace qf::runner {

namespace {

// The row-0 notes of a READ (the scoreboard): "Ins" at column 60, a message from column
// 60 or as far left of it as its length needs.
constexpr int kInsertColumn = 60;
constexpr int kMessageColumn = 60;

int MessageColumn(const std::string& text) {
    return std::min(kMessageColumn, kScreenColumns - 1 - static_cast<int>(text.size()));
}

enum class Action {
    None, Type, Left, Right, Home, End, Up, Down, Enter, PgUp, PgDn, Escape, Save,
    Insert, Delete, Backspace, DeleteWord, ClearToEnd, OpenMemo,
};

// The cursor keys of the PC and their control-key twins.
Action ActionOf(const Key& key) {
    if (key.extended) {
        switch (key.code) {
            case kLeft: return Action::Left;
            case kRight: return Action::Right;
            case kHome: return Action::Home;
            case kEnd: return Action::End;
            case kUp: return Action::Up;
            case kDown: return Action::Down;
            case kPgUp: return Action::PgUp;
            case kPgDn: return Action::PgDn;
            case kIns: return Action::Insert;
            case kDel: return Action::Delete;
            case kCtrlPgDn: return Action::OpenMemo;
            default:
                if (key == CtrlEndKey()) return Action::Save;
                return key == CtrlHomeKey() ? Action::OpenMemo : Action::None;
        }
    }
    switch (key.character) {
        case 0x01: return Action::Home;        // Ctrl+A
        case 0x03: return Action::PgDn;        // Ctrl+C
        case 0x04: return Action::Right;       // Ctrl+D
        case 0x05: return Action::Up;          // Ctrl+E
        case 0x06: return Action::End;         // Ctrl+F
        case 0x07: return Action::Delete;      // Ctrl+G
        case kBackspaceKey: return Action::Backspace;
        case kEnterKey: return Action::Enter;
        case 0x11: return Action::Escape;      // Ctrl+Q
        case 0x12: return Action::PgUp;        // Ctrl+R
        case 0x13: return Action::Left;        // Ctrl+S
        case 0x14: return Action::DeleteWord;  // Ctrl+T
        case 0x16: return Action::Insert;      // Ctrl+V
        case 0x17: return Action::Save;        // Ctrl+W
        case 0x18: return Action::Down;        // Ctrl+X
        case 0x19: return Action::ClearToEnd;  // Ctrl+Y
        case kEscKey: return Action::Escape;
        case 0x7F: return Action::Backspace;
        default: return key.character >= 0x20 ? Action::Type : Action::None;
    }
}

// <0, 0, >0 as the value lies before, on or after the bound; nothing when the two are
// of kinds RANGE does not compare.
std::optional<int> Compare(const GetValue& value, const GetValue& bound) {
    using Kind = GetValue::Kind;
    if (value.kind == Kind::Numeric && bound.kind == Kind::Numeric)
        return value.number < bound.number ? -1 : value.number > bound.number ? 1 : 0;
    if (value.kind == Kind::Date && bound.kind == Kind::Date) {
        const auto key = [](const GetDate& d) { return std::tuple(d.year, d.month, d.day); };
        const auto a = key(value.date), b = key(bound.date);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    if (value.kind == Kind::Character && bound.kind == Kind::Character) return value.text.compare(bound.text);
    return std::nullopt;
}

// A bound as the range message shows it: a number with its own decimals, a date as
// DTOC gives it, a text without its blanks.
std::string BoundText(const GetValue& bound) { return Trim(FormatValue(bound, Picture{})); }

// Text written from a GET position on, carried on past column 79.
void WriteText(Screen& screen, int row, int column, const std::string& text, std::uint8_t attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const CellPosition cell = GetCell(row, column, static_cast<int>(i));
        screen.WriteCell(cell.row, cell.column, static_cast<std::uint8_t>(text[i]), attribute);
    }
}

// Row-0 text written over the screen and blanked again: what was under it is gone, as
// with any @ SAY over it.
class RowNote {
public:
    explicit RowNote(Screen& screen) : screen_(screen) {}
    void Show(int column, const std::string& text, std::uint8_t attribute) {
        Hide();
        Write(column, text, attribute);
        column_ = column;
        shown_ = text.size();
        attribute_ = attribute;
    }
    void Hide() {
        if (shown_ == 0) return;
        Write(column_, std::string(shown_, ' '), attribute_);
        shown_ = 0;
    }
    bool shown() const { return shown_ != 0; }
    // The cell after the note, where the cursor waits while it is shown.
    CellPosition after() const { return GetCell(0, column_, static_cast<int>(shown_)); }

private:
    void Write(int column, const std::string& text, std::uint8_t attribute) { WriteText(screen_, 0, column, text, attribute); }
    Screen& screen_;
    int column_ = 0;
    std::size_t shown_ = 0;
    std::uint8_t attribute_ = 0;
};

}  // namespace

CellPosition GetCell(int row, int column, int position) {
    const int offset = column + position;
    return {row + offset / kScreenColumns + 1, offset % kScreenColumns + 1};
}

void GetList::Show(int row, int column, const std::string& text, std::uint8_t attribute) {
    WriteText(screen_, row, column, text, attribute);
    const CellPosition after = GetCell(row, column, static_cast<int>(text.size()));
    screen_.SetCursor(after.row, after.column);
}

void GetList::Say(int row, int column, const GetValue& value, const std::string& picture) {
    Show(row, column, FormatValue(value, ParsePicture(picture)), settings.standard);
}

void GetList::Get(PendingGet get) {
    Show(get.row, get.column, FormatValue(get.value, ParsePicture(get.picture)),
         settings.intensity ? settings.enhanced : settings.standard);
    gets_.push_back(std::move(get));
}

// One READ: the GET the cursor is in, its text as typed, and the row-0 notes.
class GetList::Session {
public:
    Session(GetList& list)
        : list_(list), screen_(list.screen_), settings_(list.settings), gets_(list.gets_),
          insert_(list.insert_), message_(screen_) {
        for (const PendingGet& get : gets_) started_.push_back(get.value);
    }

    ReadResult Run() {
        if (!Enter(0, +1, false)) return Finish(kReadKeyEnter, 0);
        ShowInsertState();
        for (;;) {
            // While a message waits for a key the cursor stands after it.
            const CellPosition cell =
                message_.shown() ? message_.after() : GetCell(get().row, get().column, position_);
            screen_.SetCursor(cell.row, cell.column);
            const Key key = screen_.GetKey();
            if (message_.shown()) {
                // The blanks that take the message away also covered "Ins" and any GET
                // of row 0 under it.
                message_.Hide();
                ShowInsertState();
                Redraw();
            }
            if (std::optional<int> ended = Apply(key)) return Finish(*ended, InkeyCode(key));
        }
    }

private:
    PendingGet& get() { return gets_[current_]; }
    std::uint8_t getAttribute() const { return settings_.intensity ? settings_.enhanced : settings_.standard; }

    // Goes into GET `index`, or the nearest one from it in the direction `step` that takes
    // typing; the cursor at its first input position, or its last with `atEnd`. False
    // when there is none that way.
    bool Enter(int index, int step, bool atEnd) {
        for (; index >= 0 && index < static_cast<int>(gets_.size()); index += step) {
            EditLayout layout(gets_[static_cast<std::size_t>(index)].value,
                              ParsePicture(gets_[static_cast<std::size_t>(index)].picture));
            const int first = layout.inputFrom(0, +1);
            if (first < 0) continue;
            current_ = static_cast<std::size_t>(index);
            layout_.emplace(std::move(layout));
            TakeText(get().value);
            position_ = atEnd ? layout_->inputFrom(layout_->width() - 1, -1) : first;
            edited_ = false;
            clearOnType_ = layout_->isNumeric() && !atEnd;
            Redraw();
            return true;
        }
        return false;
    }

    // The text being edited becomes the value's, one character a position of the GET.
    void TakeText(const GetValue& value) {
        text_ = layout_->textOf(value);
        text_.resize(static_cast<std::size_t>(layout_->width()), ' ');
    }

    void Redraw() { list_.Show(get().row, get().column, text_, getAttribute()); }

    void Refuse() {
        if (settings_.bell) screen_.Beep();
    }

    void Message(const std::string& text) {
        // One too long for row 0 is cut to 79 characters, from column 0.
        const std::string shown = text.substr(0, kScreenColumns - 1);
        if (settings_.scoreboard) message_.Show(MessageColumn(shown), shown, settings_.standard);
        Refuse();
    }

    // Takes the typed text into the GET's value when it was changed; false, with the
    // message on row 0 and the cursor at the GET's start, when the text is refused.
    bool Leave() {
        if (!edited_) return true;
        const std::optional<GetValue> value = layout_->valueOf(text_, get().value);
        std::string fault;
        if (!value) {
            fault = "Invalid date";
        } else if (get().range) {
            const std::optional<int> low = Compare(*value, get().range->low);
            const std::optional<int> high = Compare(*value, get().range->high);
            if ((low && *low < 0) || (high && *high > 0))
                fault = "Range: " + BoundText(get().range->low) + " - " + BoundText(get().range->high);
        }
        if (!fault.empty()) {
            Message(fault);
            // A value out of its range is shown as its picture shows it, still to be edited;
            // an invalid date keeps the text typed.
            if (value) {
                TakeText(*value);
                Redraw();
            }
            position_ = layout_->inputFrom(0, +1);
            clearOnType_ = value && layout_->isNumeric();  // a number shown again starts afresh
            return false;
        }
        get().value = *value;
        TakeText(get().value);
        edited_ = false;
        Redraw();
        return true;
    }

    // Leaves the GET for the next one (step 1) or the one before (step -1); the READ ends
    // with `endCode` when there is none that way. Returns the READKEY code once it ends.
    std::optional<int> Move(int step, bool atEnd, int endCode) {
        if (!Leave()) return std::nullopt;
        const std::size_t from = current_;
        if (Enter(static_cast<int>(current_) + step, step, atEnd)) return std::nullopt;
        current_ = from;
        return endCode;
    }

    // Moves within the GET, or on to the neighbour; never ends the READ.
    void Step(int step) {
        clearOnType_ = false;
        const int next = layout_->inputFrom(position_ + step, step);
        if (next >= 0) {
            position_ = next;
            return;
        }
        const int neighbour = static_cast<int>(current_) + step;
        if (neighbour < 0 || neighbour >= static_cast<int>(gets_.size())) return;
        if (!Leave()) return;
        const std::size_t from = current_;
        if (!Enter(neighbour, step, step < 0)) current_ = from;
    }

    // The input positions from `position` to the end of its part of the GET: a number's
    // whole part ends at its decimal point.
    std::vector<int> InputsFrom(int position) const {
        const int point = layout_->decimalPoint();
        const int end = point >= 0 && position < point ? point : layout_->width();
        std::vector<int> inputs;
        for (int p = position; p < end; ++p)
            if (layout_->isInput(p)) inputs.push_back(p);
        return inputs;
    }
    char& at(int position) { return text_[static_cast<std::size_t>(position)]; }

    void DeleteAt(int position) {
        const std::vector<int> inputs = InputsFrom(position);
        if (inputs.empty()) return;
        for (std::size_t k = 0; k + 1 < inputs.size(); ++k) at(inputs[k]) = at(inputs[k + 1]);
        at(inputs.back()) = ' ';
        edited_ = true;
    }

    // A number's decimal point typed: the whole part typed so far right-aligned before
    // it, the cursor on the first decimal.
    void TypeDecimalPoint() {
        const int point = layout_->decimalPoint();
        std::string whole;
        std::vector<int> slots;
        for (int p = 0; p < point; ++p) {
            if (!layout_->isInput(p)) continue;
            slots.push_back(p);
            if (!clearOnType_ && at(p) != ' ') whole += at(p);
        }
        for (std::size_t k = slots.size(); k-- > 0;) {
            const std::size_t fromEnd = slots.size() - 1 - k;
            at(slots[k]) = fromEnd < whole.size() ? whole[whole.size() - 1 - fromEnd] : ' ';
        }
        if (clearOnType_)
            for (int p = point + 1; p < layout_->width(); ++p)
                if (layout_->isInput(p)) at(p) = ' ';
        clearOnType_ = false;
        edited_ = true;
        const int decimal = layout_->inputFrom(point + 1, +1);
        if (decimal >= 0) position_ = decimal;
        Redraw();
    }

    std::optional<int> Type(std::uint8_t typed) {
        if (layout_->isNumeric() && typed == '.' && layout_->decimalPoint() >= 0) {
            TypeDecimalPoint();
            return std::nullopt;
        }
        const std::optional<char> stored = layout_->accept(position_, typed);
        if (!stored) {
            Refuse();
            return std::nullopt;
        }
        if (clearOnType_) {
            for (int p = 0; p < layout_->width(); ++p)
                if (layout_->isInput(p)) at(p) = ' ';
            clearOnType_ = false;
        }
        if (insert_) {
            const std::vector<int> inputs = InputsFrom(position_);
            for (std::size_t k = inputs.size(); k-- > 1;) at(inputs[k]) = at(inputs[k - 1]);
        }
        at(position_) = *stored;
        edited_ = true;
        Redraw();
        const int next = layout_->inputFrom(position_ + 1, +1);
        if (next >= 0) {
            position_ = next;
            return std::nullopt;
        }
        if (settings_.bell) screen_.Beep();
        if (settings_.confirm) return std::nullopt;
        return Move(+1, false, kReadKeyEnter);
    }

    void ToggleInsert() {
        insert_ = !insert_;
        ShowInsertState();
    }

    // The insert mode stays from one READ to the next; its note is written as each READ
    // starts, blanks when it is off.
    void ShowInsertState() {
        if (!settings_.scoreboard) return;
        WriteText(screen_, 0, kInsertColumn, insert_ ? "Ins" : "   ", settings_.standard);
    }

    // The memo editor over the whole screen; the GET takes the text kept.
    void EditMemo() {
        TextEditorSettings editor;
        editor.title = "Edit: " + get().name;
        editor.attribute = settings_.standard;
        editor.bell = settings_.bell;
        if (std::optional<std::string> kept = EditText(screen_, get().value.text, editor, insert_)) {
            get().value.text = std::move(*kept);
            TakeText(get().value);
        }
        ShowInsertState();
        Redraw();
    }

    // A memo's GET takes no typing: only the keys that leave it and those that open
    // the memo editor.
    std::optional<int> ApplyOnMemo(Action action, const Key& key) {
        switch (action) {
            case Action::OpenMemo: EditMemo(); return std::nullopt;
            case Action::Type: case Action::Delete: case Action::Backspace: case Action::DeleteWord:
            case Action::ClearToEnd:
                Refuse();
                return std::nullopt;
            case Action::Home: case Action::End: return std::nullopt;
            default: return ApplyToGet(action, key);
        }
    }

    // What the key does; the READKEY code when it ends the READ.
    std::optional<int> Apply(const Key& key) {
        const Action action = ActionOf(key);
        return layout_->isMemo() ? ApplyOnMemo(action, key) : ApplyToGet(action, key);
    }

    std::optional<int> ApplyToGet(Action action, const Key& key) {
        switch (action) {
            case Action::Type: return Type(key.character);
            case Action::Left: Step(-1); break;
            case Action::Right: Step(+1); break;
            case Action::Home:
                clearOnType_ = false;
                position_ = layout_->inputFrom(0, +1);
                break;
            case Action::End: {
                clearOnType_ = false;
                int last = -1;
                for (int p = 0; p < layout_->width(); ++p)
                    if (layout_->isInput(p) && at(p) != ' ') last = p;
                const int after = layout_->inputFrom(last + 1, +1);
                position_ = after >= 0 ? after : layout_->inputFrom(layout_->width() - 1, -1);
                break;
            }
            case Action::Up: return Move(-1, false, kReadKeyUp);
            case Action::Down: return Move(+1, false, kReadKeyDown);
            case Action::Enter: return Move(+1, false, kReadKeyEnter);
            case Action::PgUp: return Leave() ? std::optional<int>(kReadKeyPgUp) : std::nullopt;
            case Action::PgDn: return Leave() ? std::optional<int>(kReadKeyPgDn) : std::nullopt;
            case Action::Save: return Leave() ? std::optional<int>(kReadKeySave) : std::nullopt;
            case Action::Escape:
                TakeText(get().value);
                Redraw();
                return kReadKeyEsc;
            case Action::Insert: ToggleInsert(); break;
            case Action::Delete:
                clearOnType_ = false;
                DeleteAt(position_);
                Redraw();
                break;
            case Action::Backspace: {
                clearOnType_ = false;
                const int before = layout_->inputFrom(position_ - 1, -1);
                if (before < 0) break;
                position_ = before;
                DeleteAt(position_);
                Redraw();
                break;
            }
            case Action::DeleteWord: {
                clearOnType_ = false;
                const std::vector<int> inputs = InputsFrom(position_);
                std::size_t count = 0;
                while (count < inputs.size() && at(inputs[count]) != ' ') ++count;
                while (count < inputs.size() && at(inputs[count]) == ' ') ++count;
                for (std::size_t k = 0; k < count; ++k) DeleteAt(position_);
                Redraw();
                break;
            }
            case Action::ClearToEnd:
                clearOnType_ = false;
                for (int p = position_; p < layout_->width(); ++p)
                    if (layout_->isInput(p)) at(p) = ' ';
                edited_ = true;
                Redraw();
                break;
            case Action::OpenMemo: case Action::None: break;
        }
        return std::nullopt;
    }

    ReadResult Finish(int code, int lastKey) {
        message_.Hide();
        ReadResult result;
        bool updated = false;
        for (std::size_t i = 0; i < gets_.size(); ++i)
            if (!(gets_[i].value == started_[i])) updated = true;
        result.readKey = code + (updated ? kReadKeyUpdated : 0);
        result.lastKey = lastKey;
        result.gets = gets_;
        return result;
    }

    GetList& list_;
    Screen& screen_;
    const ReadSettings& settings_;
    std::vector<PendingGet> gets_;
    std::vector<GetValue> started_;
    std::size_t current_ = 0;
    std::optional<EditLayout> layout_;
    std::string text_;
    int position_ = 0;
    bool edited_ = false;
    bool clearOnType_ = false;  // a number's first typed key starts it afresh
    bool& insert_;
    RowNote message_;
};

ReadResult GetList::Read(bool save) {
    if (gets_.empty()) return {};
    ReadResult result = Session(*this).Run();
    if (save)
        gets_ = result.gets;
    else
        gets_.clear();
    return result;
}

}  // namespace qf::runner
