#include "common/front_dialogue.h"

#include "common/line_editor.h"
#include "common/text_util.h"

namespace qf {

FrontChoice RunFrontDialogue(Screen& screen, std::span<const FrontEntry> entries,
                             std::span<const std::string> values,
                             const std::function<void(int index, Key& key)>& editEntry) {
    const int count = static_cast<int>(entries.size());
    for (int index = 0; index < count; ++index) {
        const FrontEntry& e = entries[static_cast<std::size_t>(index)];
        DisplayField(screen, e.row, e.column, PadRight(values[static_cast<std::size_t>(index)], e.shownWidth),
                     e.shownWidth);
    }
    int index = 0;
    for (;;) {
        Key key;
        editEntry(index, key);
        if (key.is(kF1)) return FrontChoice::Go;
        if (key.is(kF10)) return FrontChoice::Quit;
        index = NextItem(key, index + 1, count) - 1;  // entries count from 0
    }
}

void EditFrontEntry(Screen& screen, const FrontEntry& entry, std::string& value, Key& key) {
    EditField(screen, entry.row, entry.column, value, entry.editWidth, Replicate(entry.editWidth, 'U'), 1, key);
}

}  // namespace qf
