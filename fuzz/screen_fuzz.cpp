// The screen file loader and the designer's Load: the input holds A.SCR, A.FLD and A.SPM
// and the keys typed after F10 L A has loaded them.
#include <cstdint>
#include <string>

#include "common/platform/runtime_error.h"
#include "common/platform/scripted_console.h"
#include "common/screen.h"
#include "designer/designer.h"
#include "fuzz_input.h"

namespace {

// A key for each byte: below 80h the plain character (never one that leads a screen
// name out of the scratch directory), else an extended key by its code.
qf::Key KeyOf(std::uint8_t byte) {
    if (byte < 0x80) {
        if (byte == '\\' || byte == '/' || byte == ':' || byte == '.') byte = 'X';
        return qf::Key::Plain(byte);
    }
    const int code = (byte - 0x80) % 26;
    return code == 0 ? qf::Key::Unknown(byte) : qf::Key::Extended(static_cast<qf::KeyCode>(code));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qf::fuzz::EnterScratchDir();
    qf::fuzz::ClearScratchDir();
    const auto pieces = qf::fuzz::Pieces(data, size, 4);
    qf::fuzz::WriteFile("A.SCR", pieces[0]);
    qf::fuzz::WriteFile("A.FLD", pieces[1]);
    qf::fuzz::WriteFile("A.SPM", pieces[2]);

    qf::ScreenImage image;
    const bool loaded = qf::LoadScreenFile("A.SCR", image);
    qf::fuzz::Check(loaded == (pieces[0].size() >= qf::kImageBytes));

    qf::ScriptedConsole console("{Esc}{F10}LA{Enter}");
    for (std::size_t k = 0; k < pieces[3].size() && k < 400; ++k)
        console.addKey(KeyOf(static_cast<std::uint8_t>(pieces[3][k])));
    qf::Designer designer(console);
    try {
        designer.RunUntilScriptEnds();
    } catch (const qf::RuntimeError&) {
    } catch (const qf::ProgramExit&) {
    }
    return 0;
}
