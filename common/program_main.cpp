#include "common/program_main.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "common/platform/runtime_error.h"
#include "common/platform/terminal_console.h"
#include "common/platform/terminal_text.h"

namespace qf {

int RunInteractive(Console& console, const std::function<void(Console&)>& body) {
    int code = 0;
    try {
        body(console);
    } catch (const ProgramExit& exit) {
        code = exit.code;
    } catch (const RuntimeError& error) {
        console.shutdown();
        console.writeOutsideScreen(error.report() + "\n");
        code = error.number();
    } catch (...) {
        console.shutdown();
        throw;
    }
    console.shutdown();
    return code;
}

namespace {
// The same for every program: how the terminal gives the special keys.
constexpr const char* kKeysHelp =
    "Special keys: F1-F10, Home, End, PgUp, PgDn, the arrows, Ins, Del, Ctrl+PgUp,\n"
    "Ctrl+PgDn, Ctrl+Right, Ctrl+Left and Shift+Tab. Where a desktop terminal keeps one\n"
    "of them for itself (F1, F10, F11, Ctrl+PgUp/PgDn), turn that shortcut off in its\n"
    "preferences or use xterm. On the Linux console Ctrl with the arrows and PgUp/PgDn\n"
    "is read from the console's modifier state.\n";
}  // namespace

int HandleStandardOptions(int argc, char** argv, const ProgramInfo& info) {
    if (argc < 2) return -1;
    std::string text;
    if (std::strcmp(argv[1], "--help") == 0) {
        text = std::string(info.summary) + "\n\nUsage: " + info.name + " [--help | --version]\n";
        if (info.help != nullptr && info.help[0] != '\0') {
            const std::string help = info.help;
            text += "\n" + help + (help.back() == '\n' ? "" : "\n");
        }
        text += std::string("\n") + kKeysHelp;
    } else if (std::strcmp(argv[1], "--version") == 0) {
        text = std::string(info.name) + " " + QF_VERSION + "\n";
    } else {
        return -1;
    }
    std::fputs(TerminalText(text).c_str(), stdout);
    return 0;
}

int ProgramMain(int argc, char** argv, const ProgramInfo& info, const std::function<void(Console&)>& body) {
    if (int code = HandleStandardOptions(argc, argv, info); code >= 0) return code;
    if (argc > 1) {
        std::fprintf(stderr, "%s: unknown argument '%s' (try --help)\n", info.name, argv[1]);
        return 2;
    }
    return RunOnTerminal(info, body);
}

int RunOnTerminal(const ProgramInfo& info, const std::function<void(Console&)>& body) {
    std::unique_ptr<Console> console = MakeTerminalConsole();
    try {
        return RunInteractive(*console, body);
    } catch (const DisplayUnusable& unusable) {
        std::fputs(TerminalText(std::string(info.name) + " " + unusable.reason + "\n").c_str(), stderr);
        return kDisplayUnusableExit;
    } catch (const std::exception& error) {
        std::fputs(TerminalText(std::string(info.name) + ": " + error.what() + "\n").c_str(), stderr);
        return 1;
    }
}

}  // namespace qf
