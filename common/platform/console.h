#pragma once
// The one interface between a program and its environment: the video buffer it draws
// into, the keys it reads, the clock, the bell and child programs. A terminal backend
// (ncursesw) and a scripted backend (tests) implement it.
#include <ctime>
#include <string>
#include <vector>

#include "common/platform/key.h"
#include "common/platform/terminal_text.h"
#include "common/platform/video_buffer.h"

namespace qf {

// What the display check finds: the BIOS display types 0-3 as the programs know them.
enum class DisplayType { Unknown = 0, Colour40 = 1, Colour80 = 2, Mono80 = 3 };

struct DisplayCheck {
    DisplayType type = DisplayType::Colour80;
    int rows = 25;     // size found; below 80 x 25 the program must stop
    int columns = 80;
    bool inputIsTerminal = true;
    bool outputIsTerminal = true;
    std::string terminalName;  // TERM, for saying which terminal cannot be driven
    bool isTerminal() const { return inputIsTerminal && outputIsTerminal; }
};

// The host's local date and time now: what the terminal backend's clock says.
inline std::tm HostLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

class Console {
public:
    virtual ~Console() = default;

    VideoBuffer& video() { return video_; }
    const VideoBuffer& video() const { return video_; }

    // Looks at the display without taking it over (nothing is drawn yet).
    virtual DisplayCheck checkDisplay() = 0;

    // Shows the buffer's changed cells and the cursor. Backends call it themselves
    // before every wait; programs need it only before handing the terminal away.
    virtual void present() = 0;

    // Waits for the next key (presenting first).
    virtual Key readKey() = 0;
    // True when a key is waiting; does not wait.
    virtual bool keyWaiting() = 0;
    // Waits the given milliseconds (presenting first); the scripted backend only
    // advances its virtual clock.
    virtual void sleepMs(int milliseconds) = 0;
    // Local date and time.
    virtual std::tm localTime() = 0;

    // Rings the bell without blocking.
    virtual void bell() = 0;

    // Runs a program with the terminal handed over and restored afterwards, then
    // redraws everything. argv[0] is the host path of the executable. A notice, when
    // given, is written as the first line of the cleared screen the child gets (the
    // terminal's own screen, not the program's), so that a shell starts below it. Returns the exit status, or -1
    // when the program could not be started.
    virtual int runChild(const std::vector<std::string>& argv, const std::string& notice = {}) = 0;

    // Writes CP437 text to the real output once the program has left the screen
    // (run-time error reports, the display check's messages), as TerminalText: glyphs in
    // the terminal's encoding, no byte of it a control byte but the line end "\n".
    void writeOutsideScreen(const std::string& text) { writeOutsideBytes(TerminalText(text)); }

    // Leaves full-screen mode and restores the terminal; safe to call twice.
    virtual void shutdown() = 0;

protected:
    // Writes these bytes as they are outside the screen.
    virtual void writeOutsideBytes(const std::string& bytes) = 0;

private:
    VideoBuffer video_;
};

}  // namespace qf
