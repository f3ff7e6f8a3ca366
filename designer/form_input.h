#pragma once
// Helpers shared by the designer's forms and status-line dialogues.
#include <string>

#include "common/line_editor.h"
#include "common/text_util.h"
#include "designer/designer.h"

namespace qf {

// The line editor places the cursor on its fields; the designer's cursor is the cell
// being edited on the canvas. This puts it back when a form or dialogue ends.
class KeepCursor {
public:
    explicit KeepCursor(Designer& designer)
        : d_(designer), row_(designer.cursorRow()), column_(designer.cursorColumn()) {}
    ~KeepCursor() { d_.SetCursor(row_, column_); }
    KeepCursor(const KeepCursor&) = delete;
    KeepCursor& operator=(const KeepCursor&) = delete;

private:
    Designer& d_;
    int row_;
    int column_;
};

// A text input of a record member; the member is left exactly `width` characters wide.
// The key that ended the input is in currentKey.
template <std::size_t N>
void EditMember(Designer& d, CountedString<N>& member, int row, int column, int width, const std::string& picture) {
    std::string value = member.str();
    EditField(d.screen, row, column, value, width, picture, 1, d.currentKey);
    member = PadRight(value, width);
}

// PgUp and PgDn page `current` between 1 and last, beeping at the ends. False for any
// other key.
inline bool PageStep(Designer& d, const Key& key, int& current, int last) {
    if (!key.is(kPgUp) && !key.is(kPgDn)) return false;
    const bool up = key.is(kPgUp);
    if (current == (up ? 1 : last))
        d.Beep();
    else
        current += up ? -1 : 1;
    return true;
}

// A form's loop: edits item after item until one ends on a key with the Esc character.
template <typename EditItem>
void EditUntilEsc(const Designer& d, EditItem editItem) {
    do editItem();
    while (d.currentKey.character != kEscKey);
}

inline bool IsBlank(const std::string& text) { return Trim(text).empty(); }

// Runs `edit` until `fault` finds nothing wrong (it returns ""), showing each fault it
// finds as an error; the last one goes once the value is taken.
template <typename Edit, typename Fault>
void EditUntilNoFault(Designer& d, Edit edit, Fault fault) {
    bool refused = false;
    for (;;) {
        edit();
        const std::string text = fault();
        if (text.empty()) break;
        d.ShowError(text);
        refused = true;
    }
    if (refused) d.ClearMessage();
}

}  // namespace qf
