#pragma once
// Helpers of the launcher tests: runs of the program on a key script, with programs
// beside it in a directory of the scratch directory, and QF.PRM written and read back.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "common/defstore.h"
#include "common/platform/runtime_error.h"
#include "common/platform/scripted_console.h"
#include "launcher/launcher.h"
#include "tests/support/scratch_dir.h"

namespace qf::testing {

// An executable file (a shell script that does nothing), its directories made as needed.
inline void WriteProgram(const std::filesystem::path& path) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    ScratchDir::Write(path.string(), "#!/bin/sh\nexit 0\n");
    ::chmod(path.c_str(), 0755);
}

// The directory the launcher takes as its own: "bin" in the current directory.
inline std::string LauncherDir() { return (std::filesystem::current_path() / "bin").string(); }

// Runs the whole launcher on the script; the exit code is -1 when the script ran out
// first. A test may set the console's childHandler before calling Run, and after it add
// keys and go on with Continue.
struct LauncherRun {
    explicit LauncherRun(const std::string& script, bool run = true)
        : console(script), launcher(console, LauncherDir()) {
        if (run) Run();
    }
    void Run() {
        Until([this] { launcher.Run(); });
    }
    // The menu loop from where the script ran out.
    void Continue() {
        Until([this] {
            for (;;) launcher.MenuStep();
        });
    }
    ScriptedConsole console;
    Launcher launcher;
    int code = -1;

private:
    template <typename Body>
    void Until(Body body) {
        try {
            body();
        } catch (const ProgramExit& exit) {
            code = exit.code;
        } catch (const ScriptExhausted&) {
        }
    }
};

// QF.PRM with these values.
inline void WriteParamFile(const std::string& lastScreen, const std::string& screenPath,
                              const std::string& outputPath, const std::string& programPath) {
    ParamRecord params;
    params.screenPath = screenPath;
    params.outputPath = outputPath;
    params.programPath = programPath;
    WriteParams(params, lastScreen);
}

// QF.PRM as it is on disk now.
inline ParamRecord ParamsOnDisk() {
    const std::string bytes = ScratchDir::Read("QF.PRM");
    EXPECT_EQ(bytes.size(), ParamRecord::kSize);
    if (bytes.size() < ParamRecord::kSize) return {};
    return DecodeParams(reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

}  // namespace qf::testing
