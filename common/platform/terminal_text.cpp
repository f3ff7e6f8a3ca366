#include "common/platform/terminal_text.h"

#include <cstdint>

#include "common/platform/cp437.h"

namespace qf {

std::string TerminalText(const std::string& cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (char c : cp437) {
        if (c == '\n') out += c;
        else AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(c)));
    }
    return out;
}

TerminalTextBuffer::int_type TerminalTextBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize TerminalTextBuffer::xsputn(const char* text, std::streamsize count) {
    if (target_ == nullptr) return 0;
    const std::string shown = TerminalText(std::string(text, static_cast<std::size_t>(count)));
    const auto length = static_cast<std::streamsize>(shown.size());
    return target_->sputn(shown.data(), length) == length ? count : 0;
}

int TerminalTextBuffer::sync() { return target_ == nullptr ? -1 : target_->pubsync(); }

TerminalTextStream::TerminalTextStream(std::ostream& target) : std::ostream(nullptr), buffer_(target.rdbuf()) {
    rdbuf(&buffer_);
}

}  // namespace qf
