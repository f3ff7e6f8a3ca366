#include "common/platform/dos_keys.h"

#include <cctype>
#include <cstring>

namespace qf {

std::uint8_t AltScanCode(char c) {
    // The keyboard rows as the PC numbers them: QWERTYUIOP from 10h, ASDFGHJKL from
    // 1Eh, ZXCVBNM from 2Ch; Alt+1..Alt+0 are 78h..81h.
    static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const std::uint8_t starts[] = {0x10, 0x1E, 0x2C};
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int r = 0; r < 3; ++r)
        if (const char* at = std::strchr(rows[r], upper); at != nullptr && upper != '\0')
            return static_cast<std::uint8_t>(starts[r] + (at - rows[r]));
    if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(0x78 + (c - '1'));
    if (c == '0') return 0x81;
    return 0;
}

}  // namespace qf
