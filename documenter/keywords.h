#pragma once
// The template's keywords: %%NAME in a template line stands for a value of the
// definition (system name, programmer, file names, nouns, today's date).
#include <array>
#include <ctime>
#include <string>

#include "common/defstore.h"

namespace qf {

struct KeywordEntry {
    std::string keyword;  // upper case, at most 10 characters
    std::string value;    // trimmed, at most 80 characters
};

struct KeywordTable {
    static constexpr std::size_t kRoom = 40;
    std::array<KeywordEntry, kRoom> entries;
    std::size_t count = 0;
};

// The 38 entries: SNAME CDATE PNAME CNAME SDESC DATE, then FILEx, INDEXx, FILEDESCx and
// RECDESCx for the file slots A to H.
KeywordTable BuildKeywordTable(const SystemDef& system, const std::tm& today);

// The value of the first entry equal to `keyword`, else "??" + keyword.
std::string LookupKeyword(const KeywordTable& table, const std::string& keyword);

// Replaces every %%keyword of the line in place; the line stays within 80 characters.
void SubstituteKeywords(std::string& line, const KeywordTable& table);

}  // namespace qf
