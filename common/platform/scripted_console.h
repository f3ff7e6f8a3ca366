#pragma once
// The test backend: keys come from a script, time is virtual, and the bell, child
// starts and text written outside the screen are recorded for the test to read.
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/platform/console.h"

namespace qf {

// Thrown by readKey when the script has no key left: a test drives a program to the
// end of its script and then inspects the buffer and the files.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

// Parses a key script. Plain characters stand for themselves; braces name other keys:
//   {F1}..{F10} {Home} {End} {PgUp} {PgDn} {Right} {Left} {Up} {Down} {Ins} {Del}
//   {C-PgUp} {C-PgDn} {C-Right} {C-Left} {BTab} {Enter} {Esc} {Tab} {BS}
//   {C-a}..{C-z} (control characters)  {Alt-x} (unknown extended key with x's scan code)
//   {xNN} (plain byte NN in hex)  {{ (a literal brace)
//   {wait N} (the keys after it arrive N virtual milliseconds later)
// A malformed script throws std::invalid_argument.
struct ScriptedKey {
    Key key;
    long delayMs = 0;  // virtual time that passes before this key arrives
};
std::vector<ScriptedKey> ParseKeyScript(const std::string& script);

class ScriptedConsole : public Console {
public:
    explicit ScriptedConsole(const std::string& script = "");

    // Adds more keys to the end of the script.
    void addKeys(const std::string& script);
    void addKey(const Key& key);

    DisplayCheck checkDisplay() override { return display; }
    void present() override {
        ++presents;
        shown = video();
    }
    Key readKey() override;
    bool keyWaiting() override;
    void sleepMs(int milliseconds) override { nowMs += milliseconds; }
    std::tm localTime() override { return date; }
    void bell() override { bells.push_back(nowMs); }
    // A child's notice is recorded with the text written outside the screen.
    int runChild(const std::vector<std::string>& argv, const std::string& notice = {}) override;
    void shutdown() override { ++shutdowns; }

    std::size_t keysLeft() const { return keys_.size(); }

    // Settings a test may change.
    DisplayCheck display;
    std::tm date{};  // 1 January 1987 unless set
    // Called for every child start; its result is the child's exit status.
    std::function<int(const std::vector<std::string>&)> childHandler;

    // Recordings.
    long nowMs = 0;
    std::vector<long> bells;  // virtual time of every bell
    std::vector<std::vector<std::string>> children;
    std::string outsideText;
    int presents = 0;
    VideoBuffer shown;  // the buffer as the last present left it: what a terminal shows
    int shutdowns = 0;

protected:
    // What a terminal would receive outside the screen is recorded in outsideText.
    void writeOutsideBytes(const std::string& bytes) override { outsideText += bytes; }

private:
    std::deque<ScriptedKey> keys_;
    long nextKeyDueMs_ = -1;  // arrival time of keys_.front(), once it is the next key
    void scheduleFront();
};

// Renders rows of the buffer as text (CP437 bytes as they are), for assertions.
std::string RowText(const VideoBuffer& video, int row, int fromColumn = 1, int toColumn = 80);

}  // namespace qf
