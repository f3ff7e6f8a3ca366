#include "runner/read_keys.h"

#include "common/platform/dos_keys.h"

namespace qf::runner {

int InkeyCode(const Key& key) {
    if (!key.extended) return key.character;
    switch (key.code) {
        case kF1: return 28;
        case kF2: case kF3: case kF4: case kF5: case kF6: case kF7: case kF8: case kF9: case kF10:
            return -(key.code - kF1);
        case kHome: return 1;
        case kEnd: return 6;
        case kPgUp: return 18;
        case kPgDn: return 3;
        case kRight: return 4;
        case kLeft: return 19;
        case kUp: return 5;
        case kDown: return 24;
        case kIns: return 22;
        case kDel: return 7;
        case kCtrlPgUp: return 31;
        case kCtrlPgDn: return 30;
        case kCtrlRight: return 2;
        case kCtrlLeft: return 26;
        case kShiftTab: return 15;
        default: break;
    }
    if (key == CtrlEndKey()) return 23;
    if (key == CtrlHomeKey()) return 29;
    return 0;
}

}  // namespace qf::runner
