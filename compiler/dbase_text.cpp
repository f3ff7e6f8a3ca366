#include "compiler/dbase_text.h"

namespace qf {

namespace {

constexpr char kEndOfFile = 0x1A;

std::string CharacterInDoubleQuotes(char c) {
    if (c == '"') return "\"+'\"'+\"";
    if (c == kEndOfFile) return "\"+CHR(26)+\"";
    return std::string(1, c);
}

}  // namespace

std::string InDoubleQuotes(const std::string& text) {
    std::string out;
    for (char c : text) out += CharacterInDoubleQuotes(c);
    return out;
}

std::string InDoubleQuotesWithin(const std::string& text, std::size_t room) {
    std::string out;
    for (char c : text) {
        const std::string piece = CharacterInDoubleQuotes(c);
        if (out.size() + piece.size() > room) break;
        out += piece;
    }
    return out;
}

std::string StringConstant(const std::string& text) {
    if (text.find(kEndOfFile) == std::string::npos) {
        if (text.find('"') == std::string::npos) return "\"" + text + "\"";
        if (text.find('\'') == std::string::npos) return "'" + text + "'";
        if (text.find(']') == std::string::npos) return "[" + text + "]";
    }
    return "\"" + InDoubleQuotes(text) + "\"";
}

}  // namespace qf
