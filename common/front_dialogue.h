#pragma once
// The dialogue of a front screen: entries at fixed places, each edited with the line
// editor until F1 (go) or F10 (quit) ends the dialogue from any entry.
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "common/platform/key.h"
#include "common/screen.h"

namespace qf {

// One entry of a front screen: where its value stands, how wide it is edited (with a
// picture of as many "U") and shown.
struct FrontEntry {
    int row;
    int column;
    int editWidth;
    int shownWidth;
};

enum class FrontChoice { Go, Quit };  // F1, F10

// Shows every value, blank-padded to its shown width, then edits the entries from the
// first on: `editEntry(index, key)` edits one (it may edit again while the value is
// refused) and gives back the key that ended it. F1 and F10 end the dialogue; any other
// key moves as `NextItem` says (Up, Down, a plain key to the next, wrapping).
FrontChoice RunFrontDialogue(Screen& screen, std::span<const FrontEntry> entries,
                             std::span<const std::string> values,
                             const std::function<void(int index, Key& key)>& editEntry);

// Edits one entry's value in place, the cursor at its first position.
void EditFrontEntry(Screen& screen, const FrontEntry& entry, std::string& value, Key& key);

// The checks of the entries of a front screen whose values may be refused.
struct EntryChecks {
    // Why the entry's value is refused, or nothing when it is taken.
    std::function<std::optional<std::string>(int index)> refusal;
    // Whether F10 must not leave the entry refused as it is; when not given, F10 leaves
    // whatever the entries hold.
    std::function<bool(int index)> keptFromQuit;
    // Shows a refusal, and nothing once the entry is left.
    std::function<void(const std::optional<std::string>& refusal)> show;
};

// Edits entry `index` (EditFrontEntry) again and again while its value is refused; F1
// also needs every other entry taken, and edits the first that is not.
void EditCheckedEntry(Screen& screen, std::span<const FrontEntry> entries, std::span<std::string> values, int index,
                      Key& key, const EntryChecks& checks);

}  // namespace qf
