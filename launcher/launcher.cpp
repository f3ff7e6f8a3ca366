#include "launcher/launcher.h"

#include <utility>

#include "common/front_dialogue.h"
#include "common/platform/dos_files.h"
#include "common/platform/runtime_error.h"
#include "common/text_util.h"
#include "launcher/screens.h"

namespace qf {

namespace {

constexpr int kPathWidth = 32;
constexpr int kMessageRow = 25;
constexpr const char* kPathTooLong = "Path too long: 31 characters at most, so that its final \\ fits";

// A path as F1 saves it: without its outer blanks, and ending with "\" unless empty.
std::string SavedPath(const std::string& edited) {
    std::string path = Trim(edited);
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path;
}

// 32 characters without the final "\": QF.PRM would keep them without it, and the
// programs would then be looked for under a name run on from the path's last directory.
bool HasNoRoomForSeparator(const std::string& edited) {
    return SavedPath(edited).size() > static_cast<std::size_t>(kPathWidth);
}

}  // namespace

Launcher::Launcher(Console& console, std::string programDir)
    : screen_(console), programDir_(std::move(programDir)) {}

void Launcher::StartUp() {
    SetLimits(limits_);
    screen_.CheckDisplay();
    ReadParams(params_);
}

void Launcher::MenuStep() {
    screen_.ShowScreen(MenuScreen());
    const Key key = screen_.GetKey();
    // By the key code alone: a plain key has code 0 whatever its character.
    switch (key.code) {
        case kF10:
            screen_.ClearScreen();
            throw ProgramExit{0};
        case kF1:
        case kF2:
        case kF3:
        case kF4: RunProgram(kMenuPrograms[static_cast<std::size_t>(key.code - kF1)]); break;
        case kF5: EditParams(); break;
        default: break;
    }
}

void Launcher::RunProgram(const std::string& programFile) {
    const std::string name = Trim(params_.programPath) + programFile;
    const std::string executable = ResolveProgram(name, programDir_);
    // The child gets no arguments; its exit code is not looked at.
    if (!executable.empty() && screen_.console().runChild({executable}) >= 0) return;
    const std::string line = "Cannot find " + name;
    screen_.ConsoleLine(line);
    // The line stays on the terminal once it is given back, as it stayed on the DOS screen.
    screen_.console().writeOutsideScreen(line + "\n");
    throw ProgramExit{0};
}

void Launcher::EditParams() {
    // From QF.PRM as it stands now (the designer may have written it since): without
    // the file, the default paths and no screen name.
    params_ = ParamRecord{};
    ReadParams(params_);
    std::array<std::string, kParamEntries.size()> paths{PadRight(params_.screenPath, kPathWidth),
                                                        PadRight(params_.outputPath, kPathWidth),
                                                        PadRight(params_.programPath, kPathWidth)};
    screen_.ShowScreen(ParamScreen());
    // A path with no room for its "\" is refused where the cursor leaves it, and F1 from
    // any path takes the cursor to the first such path (one read from QF.PRM included),
    // with the message on row 25 until the path is shortened (F10 leaves as ever).
    const EntryChecks checks{
        .refusal = [&paths](int index) -> std::optional<std::string> {
            if (HasNoRoomForSeparator(paths[static_cast<std::size_t>(index)])) return kPathTooLong;
            return std::nullopt;
        },
        .keptFromQuit = nullptr,
        .show =
            [this](const std::optional<std::string>& refusal) {
                if (!refusal) {
                    screen_.WriteAt(kMessageRow, 1, std::string(80, ' '), kBlankAttr);
                    return;
                }
                screen_.Beep();
                screen_.WriteAt(kMessageRow, 1, PadRight(*refusal, 80), kNormalAttr);
            },
    };
    const FrontChoice choice = RunFrontDialogue(screen_, kParamEntries, paths, [&](int index, Key& key) {
        EditCheckedEntry(screen_, kParamEntries, paths, index, key, checks);
    });
    if (choice == FrontChoice::Quit) {
        // Not saved, but held as edited for the programs the menu starts.
        params_.screenPath = paths[0];
        params_.outputPath = paths[1];
        params_.programPath = paths[2];
        return;
    }
    params_.screenPath = SavedPath(paths[0]);
    params_.outputPath = SavedPath(paths[1]);
    params_.programPath = SavedPath(paths[2]);
    WriteParams(params_, params_.lastScreen);
}

void Launcher::Run() {
    StartUp();
    for (;;) MenuStep();
}

}  // namespace qf
