/*
 * Plays the keyboard, the clock and child programs from memory, so that a program can run without
 * a terminal. A script string is parsed into keys with delays, which wait in a queue. readKey
 * takes them off the front and moves the virtual clock forward when a key is not yet due, while
 * keyWaiting only compares the clock with the arrival time. Both rely on scheduleFront to fix that
 * time first.
 */
#include "common/platform/scripted_console.h"

#include <cctype>
#include <map>

#include "common/platform/dos_keys.h"

namespace qf {

namespace {

const std::map<std::string, Key>& NamedKeys() {
    static const std::map<std::string, Key> names = [] {
        std::map<std::string, Key> m;
        for (int f = 1; f <= 10; ++f) m["F" + std::to_string(f)] = Key::Extended(static_cast<KeyCode>(f));
        m["Home"] = Key::Extended(kHome);
        m["PgUp"] = Key::Extended(kPgUp);
        m["PgDn"] = Key::Extended(kPgDn);
        m["End"] = Key::Extended(kEnd);
        m["Right"] = Key::Extended(kRight);
        m["Left"] = Key::Extended(kLeft);
        m["Up"] = Key::Extended(kUp);
        m["Down"] = Key::Extended(kDown);
        m["Ins"] = Key::Extended(kIns);
        m["Del"] = Key::Extended(kDel);
        m["C-PgUp"] = Key::Extended(kCtrlPgUp);
        m["C-PgDn"] = Key::Extended(kCtrlPgDn);
        m["C-Right"] = Key::Extended(kCtrlRight);
        m["C-Left"] = Key::Extended(kCtrlLeft);
        m["BTab"] = Key::Extended(kShiftTab);
        m["Enter"] = Key::Plain(kEnterKey);
        m["Esc"] = Key::Plain(kEscKey);
        m["Tab"] = Key::Plain(kTabKey);
        m["BS"] = Key::Plain(kBackspaceKey);
        return m;
    }();
    return names;
}

Key ParseNamedKey(const std::string& name) {
    auto found = NamedKeys().find(name);
    if (found != NamedKeys().end()) return found->second;
    // A control character is the letter's distance from '@': {C-a} and {C-A} both give 65 - 64 =
    // 1, and {C-z} gives 26.
    if (name.size() == 3 && name.compare(0, 2, "C-") == 0 && std::isalpha(static_cast<unsigned char>(name[2])))
        return Key::Plain(static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(name[2])) - '@'));
    if (name.size() == 5 && name.compare(0, 4, "Alt-") == 0)
        return Key::Unknown(AltScanCode(name[4]));
    if (name.size() == 3 && name[0] == 'x' && std::isxdigit(static_cast<unsigned char>(name[1])) &&
        std::isxdigit(static_cast<unsigned char>(name[2])))
        return Key::Plain(static_cast<std::uint8_t>(std::stoi(name.substr(1), nullptr, 16)));
    throw std::invalid_argument("unknown key name in script: {" + name + "}");
}

}  // namespace

std::vector<ScriptedKey> ParseKeyScript(const std::string& script) {
    std::vector<ScriptedKey> keys;
    long pendingDelay = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
        char c = script[i];
        if (c != '{') {
            keys.push_back({Key::Plain(static_cast<std::uint8_t>(c)), pendingDelay});
            pendingDelay = 0;
            continue;
        }
        // The doubled brace is tested before the search for '}', or {{ would be taken as the start
        // of a key name.
        if (i + 1 < script.size() && script[i + 1] == '{') {
            keys.push_back({Key::Plain('{'), pendingDelay});
            pendingDelay = 0;
            ++i;
            continue;
        }
        std::size_t close = script.find('}', i);
        if (close == std::string::npos) throw std::invalid_argument("unclosed { in key script");
        std::string name = script.substr(i + 1, close - i - 1);
        i = close;
        // Waits add up until a key takes them: {wait 5}{wait 10}a gives a a delay of 15. A wait
        // with no key after it has no effect.
        if (name.compare(0, 5, "wait ") == 0) {
            const std::string digits = name.substr(5);
            // Nine digits at most fit in a 32-bit long, so stol cannot overflow.
            if (digits.empty() || digits.size() > 9 ||
                digits.find_first_not_of("0123456789") != std::string::npos)
                throw std::invalid_argument("bad wait in key script: {" + name + "}");
            pendingDelay += std::stol(digits);
            continue;
        }
        keys.push_back({ParseNamedKey(name), pendingDelay});
        pendingDelay = 0;
    }
    return keys;
}

ScriptedConsole::ScriptedConsole(const std::string& script) {
    date.tm_year = 87;
    date.tm_mon = 0;
    date.tm_mday = 1;
    addKeys(script);
}

void ScriptedConsole::addKeys(const std::string& script) {
    // The whole script is parsed before the first key is queued, so a malformed one adds nothing.
    for (const ScriptedKey& k : ParseKeyScript(script)) keys_.push_back(k);
}

void ScriptedConsole::addKey(const Key& key) { keys_.push_back({key, 0}); }

// A negative due time means that the front key has no arrival time yet. A time once set is left
// alone, so polling does not push the key further away. With {wait 100}a first polled at 50, the
// key is due at 150.
void ScriptedConsole::scheduleFront() {
    if (nextKeyDueMs_ < 0 && !keys_.empty()) nextKeyDueMs_ = nowMs + keys_.front().delayMs;
}

Key ScriptedConsole::readKey() {
    present();
    scheduleFront();
    if (keys_.empty()) throw ScriptExhausted();
    // No real time passes here: the clock jumps to the arrival time, and stays put when the key is
    // already due.
    if (nowMs < nextKeyDueMs_) nowMs = nextKeyDueMs_;
    Key key = keys_.front().key;
    keys_.pop_front();
    nextKeyDueMs_ = -1;
    return key;
}

bool ScriptedConsole::keyWaiting() {
    scheduleFront();
    return !keys_.empty() && nowMs >= nextKeyDueMs_;
}

int ScriptedConsole::runChild(const std::vector<std::string>& argv, const std::string& notice) {
    present();
    if (!notice.empty()) outsideText += notice + "\n";
    children.push_back(argv);
    return childHandler ? childHandler(argv) : 0;
}

std::string RowText(const VideoBuffer& video, int row, int fromColumn, int toColumn) {
    std::string text;
    for (int column = fromColumn; column <= toColumn; ++column)
        text += static_cast<char>(video.at(row, column).character);
    return text;
}

}  // namespace qf
