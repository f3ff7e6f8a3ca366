/*
 * Feeds made-up terminal input to the key decoder and compares the keys that come out. Tests of
 * whole sequences write their input as steps, which DecodeAll loads into a FakeInput and decodes
 * until nothing is left, so one case can show both how keys are grouped and what follows them.
 * Tests of single curses codes skip the source and call KeyFromCursesCode with a key map. No state
 * passes from one case to the next.
 */
#include "common/platform/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace qf {
namespace {

// Terminal input as a test writes it: characters, curses codes, and pauses after which
// the following input has not arrived yet.
struct Step {
    // For a Pause the input member is never looked at; get drops the whole step.
    enum class Kind { Input, Pause } kind = Kind::Input;
    TerminalInput input;
};
Step C(int c) { return {Step::Kind::Input, TerminalInput::Char(c)}; }
Step Code(int code) { return {Step::Kind::Input, TerminalInput::Code(code)}; }
const Step kPause{Step::Kind::Pause, {}};

// The loop variable is unsigned so that bytes from 80h up would become 128 to 255, not negative
// numbers where char is signed.
std::vector<Step> Bytes(const std::string& text) {
    std::vector<Step> steps;
    for (unsigned char c : text) steps.push_back(C(c));
    return steps;
}

class FakeInput : public TerminalInputSource {
public:
    explicit FakeInput(std::vector<Step> steps, KeyModifiers held = {}) : steps_(steps.begin(), steps.end()), held_(held) {}
    // Put-back input comes first, even ahead of a pause. A read that does not wait stops at a
    // pause and leaves it in place; only a waiting read removes it. With Esc, pause, x, a
    // non-waiting read after Esc finds nothing, so Esc stands alone, and the next waiting read
    // gets x.
    std::optional<TerminalInput> get(bool wait) override {
        if (!putBack_.empty()) {
            TerminalInput input = putBack_.front();
            putBack_.pop_front();
            return input;
        }
        while (!steps_.empty() && steps_.front().kind == Step::Kind::Pause) {
            if (!wait) return std::nullopt;
            steps_.pop_front();
        }
        // Even a waiting read returns nothing once the steps run out, so a decoder that asks for
        // too much cannot hang the test.
        if (steps_.empty()) return std::nullopt;
        TerminalInput input = steps_.front().input;
        steps_.pop_front();
        return input;
    }
    // The last input put back is the first one read again, so several inputs must be put back in
    // reverse order.
    void unget(const TerminalInput& input) override { putBack_.push_front(input); }
    KeyModifiers heldModifiers() override { return held_; }
    bool empty() const { return steps_.empty() && putBack_.empty(); }

private:
    std::deque<Step> steps_;
    std::deque<TerminalInput> putBack_;
    KeyModifiers held_;
};

// A call that yields no key, as for a resize, is skipped and the loop goes on. It ends only
// because DecodeKey takes input on each call; a decoder that put everything back would loop
// forever.
std::vector<Key> DecodeAll(std::vector<Step> steps, const TerminalKeyMap& map = {}, KeyModifiers held = {}) {
    FakeInput input(std::move(steps), held);
    std::vector<Key> keys;
    while (!input.empty())
        if (std::optional<Key> key = DecodeKey(input, map)) keys.push_back(*key);
    return keys;
}

std::string Describe(const std::vector<Key>& keys) {
    std::string text;
    for (const Key& key : keys) text += (text.empty() ? "" : " ") + DescribeKey(key);
    return text;
}

struct DecodeCase {
    const char* what;
    std::vector<Step> input;
    std::vector<Key> keys;
};

TEST(KeyDecoder, CharactersAndEscapeSequences) {
    // The Alt+1 literal is split in two because a hex escape takes all hex digits that follow, so
    // the 1 would become part of it. The z after the unknown sequences shows where each one ends:
    // it must come out as a key of its own.
    const DecodeCase cases[] = {
        {"plain letters typed ahead stay separate keys", Bytes("ab"), {Key::Plain('a'), Key::Plain('b')}},
        {"Enter, Tab and control keys", Bytes("\r\t\x03\x12"),
         {Key::Plain(0x0D), Key::Plain(0x09), Key::Plain(0x03), Key::Plain(0x12)}},
        {"Backspace as 7Fh", Bytes("\x7F"), {Key::Plain(0x08)}},
        {"Backspace as 08h", Bytes("\x08"), {Key::Plain(0x08)}},
        {"Esc alone", Bytes("\x1B"), {Key::Plain(0x1B)}},
        {"Esc, then a letter typed later", {C(0x1B), kPause, C('x')}, {Key::Plain(0x1B), Key::Plain('x')}},
        {"Alt+X: Esc with x already waiting", Bytes("\x1Bx"), {Key::Unknown(0x2D)}},
        {"Alt+Shift+Q", Bytes("\x1BQ"), {Key::Unknown(0x10)}},
        {"Alt+1", Bytes("\x1B" "1"), {Key::Unknown(0x78)}},
        {"Alt+Backspace", Bytes("\x1B\x7F"), {Key::Unknown(0x0E)}},
        {"Alt with a key that has no scan code", Bytes("\x1B!"), {Key::Unknown(0)}},
        {"Esc twice", Bytes("\x1B\x1B"), {Key::Plain(0x1B), Key::Plain(0x1B)}},
        {"Esc, then a special key", {C(0x1B), Code(KEY_F(1))}, {Key::Plain(0x1B), Key::Extended(kF1)}},
        {"Alt+[ alone", Bytes("\x1B["), {Key::Unknown(0x1A)}},
        {"an unknown CSI sequence is one key", Bytes("\x1B[1;3Pz"), {Key::Unknown(0), Key::Plain('z')}},
        {"an unknown SS3 sequence is one key", Bytes("\x1BOXz"), {Key::Unknown(0), Key::Plain('z')}},
        {"a typed glyph becomes its CP437 byte", {C(0xE9), C(0x2592)}, {Key::Plain(0x82), Key::Plain(0xB1)}},
        {"a character CP437 lacks", {C(0x20AC)}, {Key::Unknown(0)}},
        {"resize and mouse events are no keys", {Code(KEY_RESIZE), Code(KEY_MOUSE), C('a')}, {Key::Plain('a')}},
    };
    for (const DecodeCase& c : cases) {
        std::vector<Key> got = DecodeAll(c.input);
        EXPECT_EQ(got, c.keys) << c.what << ": got " << Describe(got) << ", expected " << Describe(c.keys);
    }
}

struct CodeCase {
    int code;
    Key key;
};

TEST(KeyDecoder, CursesKeyCodes) {
    // Codes from KEY_F(13) on are groups of twelve: 13 is 12 + 1, Shift+F1; 25 is 24 + 1, Ctrl+F1;
    // 60 is 48 + 12, Alt+F12. Keys without a key code of their own still give an Unknown key with
    // their scan code, or with 0 as for KEY_HELP.
    const CodeCase cases[] = {
        {KEY_F(1), Key::Extended(kF1)},       {KEY_F(10), Key::Extended(kF10)},
        {KEY_HOME, Key::Extended(kHome)},     {KEY_PPAGE, Key::Extended(kPgUp)},
        {KEY_NPAGE, Key::Extended(kPgDn)},    {KEY_END, Key::Extended(kEnd)},
        {KEY_RIGHT, Key::Extended(kRight)},   {KEY_LEFT, Key::Extended(kLeft)},
        {KEY_UP, Key::Extended(kUp)},         {KEY_DOWN, Key::Extended(kDown)},
        {KEY_IC, Key::Extended(kIns)},        {KEY_DC, Key::Extended(kDel)},
        {KEY_BTAB, Key::Extended(kShiftTab)}, {KEY_BACKSPACE, Key::Plain(0x08)},
        {KEY_ENTER, Key::Plain(0x0D)},        {KEY_SUSPEND, Key::Plain(0x1A)},
        {KEY_F(11), Key::Unknown(0x85)},      {KEY_F(12), Key::Unknown(0x86)},
        {KEY_F(13), Key::Unknown(0x54)},  // Shift+F1
        {KEY_F(25), Key::Unknown(0x5E)},  // Ctrl+F1
        {KEY_F(49), Key::Unknown(0x68)},  // Alt+F1
        {KEY_F(60), Key::Unknown(0x8C)},  // Alt+F12
        {KEY_SRIGHT, Key::Extended(kRight)},  // Shift leaves a cursor key as it is
        {KEY_SHOME, Key::Extended(kHome)},
        {KEY_HELP, Key::Unknown(0)},
    };
    for (const CodeCase& c : cases) {
        std::optional<Key> got = KeyFromCursesCode(c.code, {});
        // ASSERT leaves the test here, before the next line would read an empty optional.
        ASSERT_TRUE(got.has_value()) << "code " << c.code;
        EXPECT_EQ(*got, c.key) << "code " << c.code << ": got " << DescribeKey(*got);
    }
}

TEST(KeyDecoder, CodesFoundAtStartUp) {
    TerminalKeyMap map;
    // The members stand in the order shift, ctrl, alt.
    const KeyModifiers ctrl{false, true, false}, alt{false, false, true}, shift{true, false, false};
    // Ctrl+Right and Ctrl+PgUp have key codes of their own, Ctrl+Home and Alt+Left come out as
    // Unknown with a scan code, and Shift+Up is plain Up.
    map.modified[568] = {ModifiedKey::Kind::Cursor, CursorKey::Right, 0, ctrl};
    map.modified[4000] = {ModifiedKey::Kind::Cursor, CursorKey::PgUp, 0, ctrl};
    map.modified[4001] = {ModifiedKey::Kind::Cursor, CursorKey::Home, 0, ctrl};
    map.modified[4002] = {ModifiedKey::Kind::Cursor, CursorKey::Left, 0, alt};
    map.modified[4003] = {ModifiedKey::Kind::Cursor, CursorKey::Up, 0, shift};
    // For a function key the CursorKey member is only a filler and the 3 counts: Ctrl+F3 is 5Eh +
    // 2 = 60h.
    map.modified[4004] = {ModifiedKey::Kind::Function, CursorKey::Home, 3, ctrl};
    // An alias leads to another curses code, which is then translated in the usual way. Code 4999
    // is in neither map and gives Unknown(0).
    map.aliases[KEY_FIND] = KEY_HOME;
    map.aliases[600] = KEY_BTAB;
    const CodeCase cases[] = {
        {568, Key::Extended(kCtrlRight)}, {4000, Key::Extended(kCtrlPgUp)}, {4001, Key::Unknown(0x77)},
        {4002, Key::Unknown(0x9B)},       {4003, Key::Extended(kUp)},       {4004, Key::Unknown(0x60)},
        {KEY_FIND, Key::Extended(kHome)}, {600, Key::Extended(kShiftTab)},  {4999, Key::Unknown(0)},
    };
    // An optional without a value is unequal to every key, so a missing key fails here without
    // being read.
    for (const CodeCase& c : cases) EXPECT_EQ(KeyFromCursesCode(c.code, map), c.key) << "code " << c.code;
}

TEST(KeyDecoder, ModifiersHeldOnTheLinuxConsole) {
    const KeyModifiers ctrl{false, true, false};
    // FakeInput reports Ctrl as held for the whole run, and the map is empty, so the change to the
    // Ctrl keys can come only from heldModifiers.
    EXPECT_EQ(DecodeAll({Code(KEY_RIGHT), Code(KEY_LEFT), Code(KEY_PPAGE), Code(KEY_NPAGE)}, {}, ctrl),
              (std::vector<Key>{Key::Extended(kCtrlRight), Key::Extended(kCtrlLeft), Key::Extended(kCtrlPgUp),
                                Key::Extended(kCtrlPgDn)}));
    // Function keys and characters do not look at the held modifiers.
    EXPECT_EQ(DecodeAll({Code(KEY_F(2)), C('a')}, {}, ctrl), (std::vector<Key>{Key::Extended(kF2), Key::Plain('a')}));
}

}  // namespace
}  // namespace qf
