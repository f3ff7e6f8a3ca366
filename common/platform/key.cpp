/*
 * Turns key codes and key triples into short readable text; DescribeKey gets the names of known
 * extended keys through KeyName and formats other keys itself.
 */
#include "common/platform/key.h"

#include <cstdio>

namespace qf {

namespace {
constexpr const char* kKeyNames[26] = {
    "BadK", "F1",   "F2",   "F3",   "F4",   "F5",   "F6",   "F7",   "F8",
    "F9",   "F10",  "Home", "PgUp", "PgDn", "End",  "R.A.", "L.A.", "U.A.",
    "D.A.", "Ins",  "Del",  "^Pup", "^Pdn", "^RA",  "^LA",  "Btab",
};
}  // namespace

// Codes from 26 up share the name of code 0, so the table is never read past its end.
const char* KeyName(std::uint8_t code) { return code < 26 ? kKeyNames[code] : "BadK"; }

std::string DescribeKey(const Key& key) {
    char text[32];
    if (key.extended && key.code != kBadKey)
        std::snprintf(text, sizeof text, "%s", KeyName(key.code));
    else if (key.extended)
        std::snprintf(text, sizeof text, "Ext(%02Xh)", key.character);
    else if (key.character >= 0x20 && key.character < 0x7F)
        std::snprintf(text, sizeof text, "'%c'", key.character);
    else
        std::snprintf(text, sizeof text, "%02Xh", key.character);
    return text;
}

}  // namespace qf
