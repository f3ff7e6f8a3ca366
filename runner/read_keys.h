#pragma once
// The numbers dBASE gives keys: INKEY() and LASTKEY() codes, and the READKEY() codes of
// the keys that end a READ.
#include "common/platform/dos_keys.h"

namespace qf::runner {

// INKEY() of a key: a plain key its character; Up 5, Down 24, Left 19, Right 4, Home 1,
// End 6, PgUp 18, PgDn 3, Ins 22, Del 7, Ctrl+End 23, Ctrl+Home 29, Ctrl+Left 26,
// Ctrl+Right 2, Ctrl+PgUp 31, Ctrl+PgDn 30, Shift+Tab 15, F1 28, F2-F10 -1 to -9; 0 for a
// key dBASE has no number for.
int InkeyCode(const Key& key);

// READKEY() after a READ: the key that ended it, 256 more when a value changed.
enum ReadKeyCode : int {
    kReadKeyNone = 0,      // no GET was pending
    kReadKeyUp = 4,        // Up from the first GET
    kReadKeyDown = 5,      // Down from the last GET
    kReadKeyPgUp = 6,
    kReadKeyPgDn = 7,
    kReadKeyEsc = 12,
    kReadKeySave = 14,     // Ctrl+W, Ctrl+End
    kReadKeyEnter = 15,    // Enter on the last GET, or typing past its end
    kReadKeyUpdated = 256,
};

}  // namespace qf::runner
