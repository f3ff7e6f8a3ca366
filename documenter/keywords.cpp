#include "documenter/keywords.h"

#include <set>
#include <string_view>

#include "common/text_util.h"

namespace qf {

namespace {

constexpr std::size_t kLineLength = 80;
constexpr std::string_view kMarker = "%%";
// The characters that end a keyword; a period among them is consumed with the keyword.
constexpr std::string_view kKeywordDelimiters = " \",'+/?.<>\\!^&*;:~";

std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

KeywordTable BuildKeywordTable(const SystemDef& system, const std::tm& today) {
    KeywordTable table;
    auto add = [&table](const std::string& keyword, const std::string& value) {
        table.entries[table.count++] = {keyword, Trim(value)};
    };
    add("SNAME", system.systemName);
    add("CDATE", system.copyrightDate);
    add("PNAME", system.programmerName);
    add("CNAME", system.copyrightHolder);
    add("SDESC", system.systemDescription);
    add("DATE", TodayText(today));
    const std::string slotLetters = "ABCDEFGH";
    for (std::size_t slot = 0; slot < system.files.size(); ++slot)
        add("FILE" + slotLetters.substr(slot, 1), system.files[slot].databaseName);
    for (std::size_t slot = 0; slot < system.files.size(); ++slot)
        add("INDEX" + slotLetters.substr(slot, 1), system.files[slot].indexName);
    for (std::size_t slot = 0; slot < system.files.size(); ++slot)
        add("FILEDESC" + slotLetters.substr(slot, 1), system.files[slot].fileNoun);
    for (std::size_t slot = 0; slot < system.files.size(); ++slot)
        add("RECDESC" + slotLetters.substr(slot, 1), system.files[slot].recordNoun);
    return table;
}

std::string LookupKeyword(const KeywordTable& table, const std::string& keyword) {
    for (std::size_t i = 0; i < table.count; ++i)
        if (table.entries[i].keyword == keyword) return table.entries[i].value;
    return "??" + keyword;
}

void SubstituteKeywords(std::string& line, const KeywordTable& table) {
    // Each round searches the line again, so a marker inside an inserted value is
    // replaced by a later round. A value that brings its own marker back would go on for
    // ever: the rounds then come back to a line they have already made. That marker is
    // left as text and the search goes on after it.
    std::size_t searchFrom = 0;
    std::set<std::string> linesMade;
    for (std::size_t p = line.find(kMarker); p != std::string::npos; p = line.find(kMarker, searchFrom)) {
        if (!linesMade.insert(line).second) {
            searchFrom = p + kMarker.size();
            linesMade.clear();
            continue;
        }
        line.erase(p, kMarker.size());
        std::size_t end = line.find_first_of(kKeywordDelimiters, p);
        if (end == std::string::npos) end = line.size();
        if (end < line.size() && line[end] == '.') line.erase(end, 1);
        const std::string keyword = UpperAscii(line.substr(p, end - p));
        line.erase(p, end - p);
        line.insert(p, LookupKeyword(table, keyword));
        if (line.size() > kLineLength) line.resize(kLineLength);
    }
}

}  // namespace qf
