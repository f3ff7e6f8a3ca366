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

void EditCheckedEntry(Screen& screen, std::span<const FrontEntry> entries, std::span<std::string> values, int index,
                      Key& key, const EntryChecks& checks) {
    const int count = static_cast<int>(entries.size());
    for (;;) {
        EditFrontEntry(screen, entries[static_cast<std::size_t>(index)], values[static_cast<std::size_t>(index)], key);
        std::optional<std::string> refusal = checks.refusal(index);
        if (key.is(kF10) && !(checks.keptFromQuit && checks.keptFromQuit(index))) refusal.reset();
        if (!refusal && key.is(kF1))
            for (int other = 0; other < count && !refusal; ++other)
                if ((refusal = checks.refusal(other))) index = other;
        checks.show(refusal);
        if (!refusal) return;
    }
}

}  // namespace qf
