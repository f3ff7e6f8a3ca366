#pragma once
// The converter as a program: start-up, the one-entry front screen, one conversion shown
// on the screen, and the end. Runs on any Console.
#include <cstdint>
#include <functional>
#include <string>

#include "common/defstore.h"
#include "common/screen.h"

namespace qf {

// The character that stands for a field cell on the screen while the image is scanned.
inline constexpr std::uint8_t kConvertedFieldMarker = 0xFE;

class Converter {
public:
    // The lifetime of `console` must exceed that of the Converter.
    explicit Converter(Console& console);

    // The whole program; always ends by throwing ProgramExit (code 0).
    [[noreturn]] void Run();

    // The steps of Run, for tests.
    // Limits, the display check, the front screen, QF.PRM and the entry's start value.
    void StartUp();
    // Runs the front-screen dialogue; true when F1 ended it, false for F10.
    bool RunFrontScreen();
    // Converts the screen the entry names, with the run on the screen; ends the program.
    [[noreturn]] void Convert();

    // The Screen entry: at most 10 characters.
    const std::string& screenEntry() const { return screenEntry_; }

    // Called once the definition is written, before the image is saved (tests look at
    // the screen of the run there).
    std::function<void()> definitionWritten;

private:
    void EditScreenEntry(Key& key);

    Screen screen_;
    Limits limits_;
    ParamRecord params_;
    std::string screenEntry_;
};

}  // namespace qf
