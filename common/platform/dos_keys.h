#pragma once
// DOS scan codes of keys the key table does not know, for extended keys with code 0.
#include <cstdint>

namespace qf {

// Scan code of Alt + a letter or digit (Alt+X gives 2Dh); 0 where there is none.
std::uint8_t AltScanCode(char c);

}  // namespace qf
