#include "converter/converter.h"

#include "common/front_dialogue.h"
#include "common/platform/runtime_error.h"
#include "common/text_util.h"
#include "converter/conversion.h"
#include "converter/front_screen.h"

namespace qf {

namespace {

// The message area of row 25 that the "Converting" line takes.
constexpr int kMessageRow = 25;
constexpr int kMessageColumn = 16;
constexpr int kMessageWidth = 44;

}  // namespace

Converter::Converter(Console& console) : screen_(console) {}

void Converter::StartUp() {
    SetLimits(limits_);
    screen_.CheckDisplay();
    screen_.ClearScreen(kNormalAttr);
    screen_.ShowScreen(ConverterFrontScreen());
    screenEntry_ = ReadParams(params_);
    UseParamDefaultsAsCurrentDirectory(params_);
}

void Converter::EditScreenEntry(Key& key) {
    // A blank entry is edited again before anything else happens.
    do {
        std::string copy = screenEntry_;
        EditFrontEntry(screen_, kScreenEntry, copy, key);
        screenEntry_ = copy.substr(0, kScreenEntryLength);
    } while (Trim(screenEntry_).empty());
}

bool Converter::RunFrontScreen() {
    const FrontEntry entries[] = {kScreenEntry};
    const std::string values[] = {screenEntry_};
    // With one entry every key but F1 and F10 comes back to it.
    return RunFrontDialogue(screen_, entries, values, [this](int, Key& key) { EditScreenEntry(key); }) ==
           FrontChoice::Go;
}

void Converter::Convert() {
    ConversionReport report;
    report.converting = [this](const std::string& imageName) {
        screen_.WriteAt(kMessageRow, kMessageColumn, Replicate(kMessageWidth, ' '), kNormalAttr);
        screen_.WriteAt(kMessageRow, kMessageColumn, ConvertingLine(imageName), kNormalAttr | kBlinkBit);
    };
    report.loaded = [this](const ScreenImage& image) { screen_.ShowScreen(image); };
    report.marked = [this](int row, int column) {
        // The marker is written as text at the cell, in the normal colour; the cursor
        // moves on past it.
        screen_.SetCursor(row, column);
        screen_.ConsoleWrite(std::string(1, static_cast<char>(kConvertedFieldMarker)), kNormalAttr);
    };
    report.written = definitionWritten;
    const ConversionResult result = ConvertScreen(screenEntry_, params_, limits_.maxFields, report);
    const ConversionNames names = ConversionNamesOf(screenEntry_);
    const std::string& imageName = names.imageName;
    switch (result.end) {
        case ConversionEnd::BadName:
            screen_.ConsoleLine(SystemNameFault(names));
            screen_.PressAnyKey();
        case ConversionEnd::ImageNotFound:
            screen_.ConsoleLine(ImageNotFoundLine(imageName));
            screen_.PressAnyKey();
        case ConversionEnd::TooManyFields:
            screen_.ConsoleLine(TooManyFieldsLine(imageName, result.fieldCount, limits_.maxFields));
            screen_.PressAnyKey();
        case ConversionEnd::ImageNotSaved:
            screen_.ConsoleLine(result.unsavedImage == imageName ? std::string(kImageNotSavedLine)
                                                                 : std::string(kImageNotSavedLine) + " as " +
                                                                       result.unsavedImage);
            screen_.PressAnyKey();
        case ConversionEnd::Converted: break;
    }
    // The image stays up with its fields marked while the count is read.
    screen_.WriteAt(kMessageRow, kMessageColumn, Replicate(kScreenColumns - kMessageColumn + 1, ' '), kNormalAttr);
    screen_.WriteAt(kMessageRow, kMessageColumn, ConvertedLine(result.fieldCount, names.prefix), kNormalAttr);
    screen_.GetKey();
    screen_.ClearScreen(kNormalAttr);
    throw ProgramExit{0};
}

void Converter::Run() {
    StartUp();
    if (!RunFrontScreen()) {
        screen_.ClearScreen(kNormalAttr);
        throw ProgramExit{0};
    }
    Convert();
}

}  // namespace qf
