#include "documenter/documenter.h"

#include "common/platform/runtime_error.h"
#include "common/text_util.h"
#include "documenter/printing.h"

namespace qf {

namespace {

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The screen's rows down to the last that holds text, as lines of CP437 text.
std::string ScreenText(const VideoBuffer& video) {
    std::string text;
    std::string blankRows;  // kept back until a row with text follows them
    for (int row = 1; row <= kScreenRows; ++row) {
        std::string bytes;
        for (int column = 1; column <= kScreenColumns; ++column)
            bytes += static_cast<char>(video.at(row, column).character);
        bytes.erase(bytes.find_last_not_of(' ') + 1);
        if (bytes.empty()) {
            blankRows += "\n";
            continue;
        }
        text += blankRows + bytes + "\n";
        blankRows.clear();
    }
    return text;
}

}  // namespace

Documenter::Documenter(Console& console) : screen_(console) {}

void Documenter::StartUp() {
    SetLimits(limits_);
    screen_.CheckDisplay();
    screen_.ShowScreen(DocumenterFrontScreen());
    values_[kDocSystemEntry] = ReadParams(params_);
    // The drive is the one current when the program starts.
    values_[kDocTemplateEntry] = CurrentDrive() + ":REZEZU.DAT" + Replicate(19, ' ');
    values_[kDocDeviceEntry] = "LPT1" + Replicate(26, ' ');
}

void Documenter::EditEntry(int entry, Key& key) {
    const FrontEntry& e = kDocEntries[static_cast<std::size_t>(entry)];
    std::string& value = values_[static_cast<std::size_t>(entry)];
    // A blank entry is edited again before anything else happens.
    do {
        if (entry == kDocSystemEntry) {
            std::string copy = value;
            EditFrontEntry(screen_, e, copy, key);
            value = copy.substr(0, kSystemEntryLength);
        } else {
            EditFrontEntry(screen_, e, value, key);
        }
    } while (IsBlank(value));
}

bool Documenter::RunFrontScreen() {
    return RunFrontDialogue(screen_, kDocEntries, values_,
                            [this](int entry, Key& key) { EditEntry(entry, key); }) == FrontChoice::Go;
}

void Documenter::Print() {
    const PrintChoices choices{entryValue(kDocSystemEntry), entryValue(kDocTemplateEntry),
                               entryValue(kDocDeviceEntry)};
    const PrintReport report{[this](const std::string& line) { screen_.ConsoleLine(line); },
                             [this](const std::string& text) { screen_.ConsoleWrite(text); }};
    switch (PrintManual(choices, screen_.console().localTime(), limits_.maxFields, report)) {
        case PrintEnd::OutputNotOpened:
            screen_.ConsoleLine(kCannotOpenOutput);
            screen_.PressAnyKey();
        case PrintEnd::TemplateNotFound:
            screen_.ConsoleLine(TemplateNotFoundLine(entryValue(kDocTemplateEntry)));
            screen_.PressAnyKey();
        case PrintEnd::Finished: break;
    }
    // The lines of the run stay on the terminal once it is given back, as they stayed on
    // the screen after a DOS program ended.
    screen_.console().writeOutsideScreen(ScreenText(screen_.console().video()));
    throw ProgramExit{0};
}

void Documenter::Run() {
    StartUp();
    const bool print = RunFrontScreen();
    screen_.ClearScreen(kNormalAttr);
    if (!print) throw ProgramExit{0};
    Print();
}

}  // namespace qf
