// The key decoder: the input is a run of terminal inputs (characters and curses key
// codes) decoded into keys until it is used up.
#include <cstdint>
#include <deque>
#include <optional>

#include "common/platform/key_decoder.h"
#include "fuzz_input.h"

namespace {

class BytesInput : public qf::TerminalInputSource {
public:
    BytesInput(const std::uint8_t* data, std::size_t size) {
        // A tag byte, then a key code (2 bytes) or a character (the tag's upper bits
        // and up to 2 bytes more: ASCII, CP437 and other Unicode characters).
        for (std::size_t at = 0; at < size;) {
            const std::uint8_t tag = data[at++];
            int value = 0;
            const std::size_t extra = (tag & 3) == 0 ? 0 : 2;
            for (std::size_t k = 0; k < extra && at < size; ++k) value = value << 8 | data[at++];
            switch (tag & 3) {
                case 0: inputs_.push_back(qf::TerminalInput::Char(tag >> 2)); break;  // ASCII 0-63
                case 1: inputs_.push_back(qf::TerminalInput::Code(value & 0x3FF)); break;
                case 2: inputs_.push_back(qf::TerminalInput::Char(value)); break;
                default: inputs_.push_back(qf::TerminalInput::Char((tag >> 2) << 16 | value)); break;
            }
        }
    }
    std::optional<qf::TerminalInput> get(bool) override {
        if (inputs_.empty()) return std::nullopt;
        const qf::TerminalInput input = inputs_.front();
        inputs_.pop_front();
        return input;
    }
    void unget(const qf::TerminalInput& input) override { inputs_.push_front(input); }
    qf::KeyModifiers heldModifiers() override { return {held_ % 2 == 1, held_ / 2 % 2 == 1, held_ / 4 % 2 == 1}; }
    bool empty() const { return inputs_.empty(); }
    unsigned held_ = 0;

private:
    std::deque<qf::TerminalInput> inputs_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qf::TerminalKeyMap map;
    map.aliases[0x222] = 0x105;  // a terminal's own code for a standard key
    map.modified[0x230] = {qf::ModifiedKey::Kind::Cursor, qf::CursorKey::Right, 0, {false, true, false}};
    map.modified[0x231] = {qf::ModifiedKey::Kind::Function, qf::CursorKey::Home, 12, {true, false, false}};
    BytesInput input(data, size);
    input.held_ = size > 0 ? data[0] : 0;
    // Every DecodeKey takes at least one input, so this ends.
    for (std::size_t steps = 0; !input.empty(); ++steps) {
        qf::fuzz::Check(steps <= size);
        qf::DecodeKey(input, map);
    }
    for (std::size_t at = 0; at + 1 < size; at += 2)
        qf::KeyFromCursesCode((data[at] << 8 | data[at + 1]) & 0x3FF, map, {data[at] % 2 == 1, false, false});
    return 0;
}
