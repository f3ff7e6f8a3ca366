#pragma once
// Helpers of the tests that run the generated example in qfrun on the scripted backend:
// the example compiled in the scratch directory, and runs on a key script that stop
// where the program waits for a key the script does not hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "common/defstore.h"
#include "common/platform/runtime_error.h"
#include "common/platform/scripted_console.h"
#include "common/xbase/dbf.h"
#include "compiler/batch.h"
#include "runner/application.h"
#include "tests/support/scratch_dir.h"

namespace qf::testing {

// Keys from the script; once it is used up, the next look for a key ends the run, so
// that a program waiting in an INKEY() loop stops there for the test to look.
class KeysThenStop : public ScriptedConsole {
public:
    using ScriptedConsole::ScriptedConsole;
    bool keyWaiting() override {
        if (keysLeft() == 0) throw ScriptExhausted();
        return ScriptedConsole::keyWaiting();
    }
};

// Runs NAME.PRG with the keys: how it ended (0, the ProgramExit code, or -1 when it was
// still waiting for a key).
inline int RunApplication(KeysThenStop& console, const std::string& name) {
    try {
        runner::Application(console, name).Run();
    } catch (const ProgramExit& exit) {
        return exit.code;
    } catch (const ScriptExhausted&) {
        return -1;
    }
    return 0;
}

// The example compiled in the scratch directory as `qfcomp MEMBERS --ver VER --replace
// --companions` writes it, with STATES.DBF and its index for the STATE field's rule.
// With `help`, the help module (flag 6) selected too.
inline void CompileExample(const std::string& ver, bool help = false) {
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(QF_SOURCE_DIR) / "examples"))
        std::filesystem::copy_file(file.path(), file.path().filename());
    if (help) {
        SystemDef system;
        ReadSystem(system, "MEMBERS");
        system.flag(6) = "Y";
        WriteSystem(system, "MEMBERS");
    }
    std::ostringstream out, err;
    ASSERT_EQ(RunCompilerBatch({"MEMBERS", "--ver", ver, "--replace", "--companions"}, out, err), 0) << err.str();
    auto states = xbase::Table::Create("STATES.DBF", {{"STATE", 'C', 2, 0}});
    for (const char* code : {"CA", "NV"}) states->replace(states->appendBlank(), 0, code);
    states.reset();
    ScratchDir::Write("MKNDX.PRG", "USE STATES\r\nINDEX ON STATE TO STATES\r\n");
    KeysThenStop console;
    ASSERT_EQ(RunApplication(console, "MKNDX"), 0);
}

}  // namespace qf::testing
