#pragma once
// Helpers of the converter tests: captured screen images painted from a few runs of
// text, the files a conversion leaves, and runs of the program on a key script.
#include <string>
#include <vector>

#include "common/defstore.h"
#include "common/platform/runtime_error.h"
#include "common/platform/scripted_console.h"
#include "common/screen.h"
#include "converter/converter.h"
#include "tests/support/scratch_dir.h"

namespace qf::testing {

// Text at a place of a captured screen, in an attribute.
struct Painted {
    int row;
    int column;
    std::string text;
    std::uint8_t attribute = 0x71;  // a field of the captured form unless told
};

// A captured form: blank cells in grey on black, a label in cyan, then the runs given.
inline ScreenImage CapturedImage(const std::vector<Painted>& runs) {
    ScreenImage image;
    for (int row = 1; row <= 24; ++row)
        for (int column = 1; column <= 80; ++column) {
            image.character(row, column) = ' ';
            image.attribute(row, column) = 0x07;
        }
    const std::string label = "CUSTOMER ORDERS";
    for (std::size_t k = 0; k < label.size(); ++k) {
        image.character(1, 30 + static_cast<int>(k)) = static_cast<std::uint8_t>(label[k]);
        image.attribute(1, 30 + static_cast<int>(k)) = 0x03;
    }
    for (const Painted& p : runs)
        for (std::size_t k = 0; k < p.text.size(); ++k) {
            image.character(p.row, p.column + static_cast<int>(k)) = static_cast<std::uint8_t>(p.text[k]);
            image.attribute(p.row, p.column + static_cast<int>(k)) = p.attribute;
        }
    return image;
}

// The image as the conversion saves it: every field cell in the normal attribute.
inline ScreenImage WithoutFieldCells(ScreenImage image) {
    for (int row = 1; row <= 24; ++row)
        for (int column = 1; column <= 80; ++column)
            if (image.attribute(row, column) == 0x71) image.attribute(row, column) = kNormalAttr;
    return image;
}

inline void WriteImage(const std::string& name, const ScreenImage& image) {
    ScratchDir::Write(name, std::string(image.bytes.begin(), image.bytes.end()));
}

inline ScreenImage ReadImage(const std::string& name) {
    ScreenImage image;
    const std::string bytes = ScratchDir::Read(name);
    std::copy_n(bytes.begin(), std::min(bytes.size(), image.bytes.size()), image.bytes.begin());
    return image;
}

// QF.PRM naming the screen saved last and the screen path.
inline void WriteParamFile(const std::string& lastScreen, const std::string& screenPath = "") {
    ParamRecord params;
    params.screenPath = screenPath;
    WriteParams(params, lastScreen);
}

inline FieldTable ReadFieldFile(const std::string& prefix) {
    FieldTable table;
    ReadFields(table, prefix);
    return table;
}

// Runs the whole program; the exit code is -1 when the script ran out first.
struct ProgramRun {
    explicit ProgramRun(const std::string& script, const std::function<void(Converter&)>& prepare = {})
        : console(script) {
        Converter converter(console);
        if (prepare) prepare(converter);
        try {
            converter.Run();
        } catch (const ProgramExit& exit) {
            code = exit.code;
        } catch (const ScriptExhausted&) {
        }
    }
    ScriptedConsole console;
    int code = -1;
};

}  // namespace qf::testing
