// What a program draws while it works reaches the terminal: before each command that may
// take long, and every 100 ms of its run between statements. The scripted backend stands
// for the terminal: a present is what a terminal would be sent.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/platform/scripted_console.h"
#include "common/screen.h"
#include "common/xbase/dbf.h"
#include "common/platform/runtime_error.h"
#include "runner/application.h"
#include "runner/interpreter.h"
#include "runner/screen_interface.h"
#include "tests/support/print_spooler.h"
#include "tests/support/scratch_dir.h"

namespace qf::runner {
namespace {

using testing::ScratchDir;

// Notes, at every present, screen row 11 (dBASE's row 10) and what `probe` said then.
class PresentsNoted : public ScriptedConsole {
public:
    void present() override {
        ScriptedConsole::present();
        rows.push_back(RowText(shown, 11));
        probes.push_back(probe ? probe() : true);
    }
    std::function<bool()> probe;
    std::vector<std::string> rows;
    std::vector<bool> probes;
};

// The record count in a table's header, read from the file as it stands.
std::uint32_t RecordsOnDisk(const std::string& file) {
    const std::string bytes = ScratchDir::Read(file);
    if (bytes.size() < 8) return 0;
    std::uint32_t count = 0;
    for (int i = 7; i >= 4; --i) count = count << 8 | static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]);
    return count;
}

// PEOPLE.DBF with 50 names in reverse order, every fifth record deleted, and an index
// on the name.
void MakePeople() {
    auto table = xbase::Table::Create("PEOPLE.DBF", {{"NAME", 'C', 10, 0}});
    for (int n = 50; n >= 1; --n) {
        const std::uint32_t record = table->appendBlank();
        table->replace(record, 0, "P" + std::to_string(100 + n));
        if (record % 5 == 0) table->setDeleted(record, true);
    }
}

struct LongCommand {
    const char* name;
    const char* command;
    // True while the command has not yet done its work.
    std::function<bool()> notYetDone;
};
void PrintTo(const LongCommand& c, std::ostream* os) { *os << c.command; }

class ShownBeforeALongCommand : public ::testing::TestWithParam<LongCommand> {};

TEST_P(ShownBeforeALongCommand, TheLinesDrawnBeforeItAreOnTheTerminalBeforeItRuns) {
    ScratchDir dir;
    MakePeople();
    {
        PresentsNoted console;
        Screen screen(console);
        ScreenInterface ui(screen);
        Interpreter interpreter(ui);
        interpreter.runText("USE PEOPLE\r\nINDEX ON NAME TO BYNAME\r\n");
        console.rows.clear();
        console.probes.clear();
        console.probe = GetParam().notYetDone;
        interpreter.runText(std::string("USE PEOPLE INDEX BYNAME\r\n@ 10,20 SAY \"SORTING DATA! PLEASE WAIT\"\r\n") +
                            GetParam().command + "\r\n@ 10,20 SAY \"ALL DONE\" + SPACE(17)\r\nCLOSE DATABASES\r\n");
        ASSERT_EQ(RowText(console.video(), 11, 21, 45), "ALL DONE                 ");
        bool shownBefore = false;
        for (std::size_t i = 0; i < console.rows.size(); ++i)
            if (console.rows[i].substr(20, 25) == "SORTING DATA! PLEASE WAIT" && console.probes[i]) shownBefore = true;
        EXPECT_TRUE(shownBefore) << console.presents << " presents";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ShownBeforeALongCommand,
    ::testing::Values(
        LongCommand{"Sort", "SORT TO SORTED ON NAME", [] { return !std::filesystem::exists("SORTED.DBF"); }},
        LongCommand{"Pack", "PACK", [] { return RecordsOnDisk("PEOPLE.DBF") == 50; }},
        LongCommand{"Zap", "ZAP", [] { return RecordsOnDisk("PEOPLE.DBF") == 50; }},
        LongCommand{"IndexOn", "INDEX ON NAME TO OTHER", [] { return !std::filesystem::exists("OTHER.NDX"); }},
        LongCommand{"Reindex", "REINDEX", {}},
        LongCommand{"Count", "COUNT FOR NAME > \"P1\" TO found", {}},
        LongCommand{"Locate", "LOCATE FOR NAME = \"P999\"", {}},
        LongCommand{"ReplaceAll", "REPLACE NAME WITH \"X\" + NAME ALL",
                    [] { return ScratchDir::Read("PEOPLE.DBF").find("XP1") == std::string::npos; }},
        LongCommand{"DeleteFor", "DELETE FOR NAME > \"P\"", {}},
        LongCommand{"MacroSort", "c = \"SORT TO SORTED ON NAME\"\r\n&c",
                    [] { return !std::filesystem::exists("SORTED.DBF"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The print spooler may take its time too: the screen is shown before it is given the
// printout, when the device is the screen again and when the program ends.
TEST(ShownAtWork, TheScreenIsShownBeforeThePrintSpoolerRuns) {
    ScratchDir dir;
    testing::WriteSpooler(dir.path() / "bin", dir.path() / "spooled");
    testing::PathSetting path((dir.path() / "bin").string());
    for (const char* ending : {"SET DEVICE TO SCREEN\r\n@ 10,20 SAY \"ALL DONE\" + SPACE(17)\r\n", ""}) {
        std::filesystem::remove("spooled");
        PresentsNoted console;
        console.probe = [] { return !std::filesystem::exists("spooled"); };
        {
            Screen screen(console);
            ScreenInterface ui(screen);
            Interpreter interpreter(ui);
            interpreter.runText(std::string("@ 10,20 SAY \"SORTING DATA! PLEASE WAIT\"\r\nSET DEVICE TO PRINT\r\n@ 2,1 SAY \"more\"\r\n") +
                                ending);
            ui.closePrinter();
        }
        ASSERT_EQ(ScratchDir::Read("spooled"), "\r\n\r\n more") << ending;
        bool shownBefore = false;
        for (std::size_t i = 0; i < console.rows.size(); ++i)
            if (console.rows[i].substr(20, 25) == "SORTING DATA! PLEASE WAIT" && console.probes[i]) shownBefore = true;
        EXPECT_TRUE(shownBefore) << ending;
    }
}

// A program cancelled with a printout pending: the screen, once given back for the
// error's report, is not drawn again when the printout goes to the spooler.
TEST(ShownAtWork, APrintoutLeftByACancelledProgramDoesNotRedrawTheScreen) {
    ScratchDir dir;
    testing::WriteSpooler(dir.path() / "bin", dir.path() / "spooled");
    testing::PathSetting path((dir.path() / "bin").string());
    ScratchDir::Write("P.PRG", "SET PRINT ON\r\n? \"line\"\r\nx = nothere\r\n");
    class ShutdownNoted : public ScriptedConsole {
    public:
        using ScriptedConsole::ScriptedConsole;
        void shutdown() override {
            ScriptedConsole::shutdown();
            presentsAtShutdown = presents;
        }
        int presentsAtShutdown = -1;
    } console("C");
    int code = 0;
    try {
        Application(console, "P").Run();
    } catch (const ProgramExit& exit) {
        code = exit.code;
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(ScratchDir::Read("spooled"), "\r\nline");
    EXPECT_EQ(console.presents, console.presentsAtShutdown);
}

// Commands on one record, and SET, draw nothing on their own: the terminal is sent
// nothing while the program's clock stands still.
TEST(ShownAtWork, QuickCommandsSendNothingOfTheirOwn) {
    ScratchDir dir;
    MakePeople();
    PresentsNoted console;
    Screen screen(console);
    ScreenInterface ui(screen);
    Interpreter interpreter(ui);
    interpreter.setWorkClock([] { return std::int64_t{0}; });
    interpreter.runText(
        "USE PEOPLE\r\n@ 10,20 SAY \"HERE\"\r\nGO 3\r\nREPLACE NAME WITH \"Q\"\r\nDELETE\r\nSKIP\r\nSET DELETED ON\r\n"
        "x = 1\r\nDO WHILE x < 100\r\n  x = x + 1\r\nENDDO\r\nCLOSE DATABASES\r\n");
    EXPECT_EQ(console.presents, 0);
}

// A loop of many rounds on a clock that moves `step` ms at every reading: the screen is
// sent once every 100 ms of it, each time as the loop had drawn it by then.
TEST(ShownAtWork, ALongLoopIsShownEveryHundredMilliseconds) {
    ScratchDir dir;
    PresentsNoted console;
    Screen screen(console);
    ScreenInterface ui(screen);
    Interpreter interpreter(ui);
    constexpr std::int64_t step = 7;
    std::int64_t now = 0;
    std::vector<std::int64_t> presentedAt;
    interpreter.setWorkClock([&now] { return now += step; });
    console.probe = [&] {
        presentedAt.push_back(now);
        return true;
    };
    interpreter.runText(
        "n = 0\r\nDO WHILE n < 3000\r\n  n = n + 1\r\n  @ 10,20 SAY STR(n, 5)\r\nENDDO\r\n@ 10,20 SAY \"DONE \"\r\n");
    ASSERT_GE(presentedAt.size(), 5u) << "clock at " << now;
    // The clock's readings from its start to the first present, and between presents.
    std::int64_t last = step;
    for (std::size_t i = 0; i < presentedAt.size(); ++i) {
        EXPECT_GE(presentedAt[i] - last, kShowEveryMs) << "present " << i;
        EXPECT_LE(presentedAt[i] - last, kShowEveryMs + 2 * step) << "present " << i;
        last = presentedAt[i] + step;  // the present reads the clock again
    }
    // Each present showed the count as it stood, a higher one every time.
    int previous = 0;
    for (const std::string& row : console.rows) {
        const int shown = std::stoi(row.substr(20, 5));
        EXPECT_GT(shown, previous) << row;
        previous = shown;
    }
    EXPECT_LT(previous, 3000);
    EXPECT_EQ(RowText(console.video(), 11, 21, 25), "DONE ");
}

}  // namespace
}  // namespace qf::runner
