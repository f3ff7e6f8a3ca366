#pragma once
// A calendar date as the programs receive today's date.
#include <ctime>

namespace qf::testing {

// Midnight of the day; the other std::tm members are zero.
inline std::tm Date(int year, int month, int day) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    return date;
}

}  // namespace qf::testing
