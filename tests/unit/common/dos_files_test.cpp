#include "common/platform/dos_files.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/platform/runtime_error.h"
#include "tests/support/print_spooler.h"
#include "tests/support/scratch_dir.h"

namespace qf {
namespace {

using testing::PathSetting;
using testing::ScratchDir;
namespace fs = std::filesystem;

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Runs `action` and returns the RuntimeError it throws (number 0 when it throws none).
template <class Action>
RuntimeError ErrorOf(Action action) {
    try {
        action();
    } catch (const RuntimeError& error) {
        return error;
    }
    return RuntimeError(0, "nothing thrown");
}

struct NameCase {
    std::string dos;
    std::string host;
};

TEST(HostPath, TranslatesDosNames) {
    ScratchDir dir;
    const std::string blanks31(31, ' ');
    const NameCase cases[] = {
        {"C:\\SCREENS\\", "/SCREENS/"},
        {"B:SALES", "SALES"},
        {"b:sales", "sales"},
        {"  X  ", "X"},
        {"\\" + blanks31 + "ORDERS.SPM", "/ORDERS.SPM"},
        {std::string(32, ' ') + "ORDERS.SPM", "ORDERS.SPM"},
        {"SUB\\ ORDERS.SCR ", "SUB/ORDERS.SCR"},
        {"SUB/INNER\\A.B", "SUB/INNER/A.B"},
        {"SUB\\\\A", "SUB/A"},
        {"C:\\", "/"},
        {"C:", ""},
        {"", ""},
        {"MY FILE.TXT", "MY FILE.TXT"},
    };
    for (const auto& c : cases) EXPECT_EQ(HostPath(c.dos), c.host) << "DOS name [" << c.dos << "]";
}

TEST(HostPath, FindsExistingFilesInAnyCase) {
    ScratchDir dir;
    fs::create_directories("Screens/Old");
    ScratchDir::Write("Screens/ORDERS.Spr", "text");
    EXPECT_EQ(HostPath("SCREENS\\orders.spr"), "Screens/ORDERS.Spr");
    EXPECT_EQ(HostPath("screens\\OLD\\NEW.SCR"), "Screens/Old/NEW.SCR");  // new file: spelling kept
    ASSERT_TRUE(ReadFileBytes("C:SCREENS\\ORDERS.SPR").has_value());
    EXPECT_EQ(*ReadFileBytes("screens/Orders.SPR"), BytesOf("text"));
    EXPECT_TRUE(FileExists("SCREENS\\ORDERS.SPR"));
    EXPECT_FALSE(FileExists("SCREENS"));  // a directory is not a file
}

TEST(HostPath, PrefersTheExactSpelling) {
    ScratchDir dir;
    ScratchDir::Write("a.txt", "lower");
    ScratchDir::Write("A.TXT", "upper");
    EXPECT_EQ(HostPath("a.txt"), "a.txt");
    EXPECT_EQ(HostPath("A.TXT"), "A.TXT");
    EXPECT_EQ(HostPath("a.TXT"), "A.TXT");  // no exact match: the first in name order
}

TEST(DosDisplayName, DropsTheBlanksAroundComponents) {
    EXPECT_EQ(DosDisplayName("\\" + std::string(31, ' ') + "ORDERS.SPM"), "\\ORDERS.SPM");
    EXPECT_EQ(DosDisplayName(std::string(32, ' ') + "ORDERS.FLD"), "ORDERS.FLD");
    EXPECT_EQ(DosDisplayName("C:\\SCREENS\\ A.SCR"), "C:\\SCREENS\\A.SCR");
}

TEST(DeviceOf, RecognisesDeviceNames) {
    const std::pair<std::string, Device> cases[] = {
        {"PRN", Device::Printer},   {"prn:", Device::Printer},    {"LPT1", Device::Printer},
        {"lpt2:", Device::Printer}, {"LPT3.TXT", Device::Printer}, {"C:\\OUT\\LPT1", Device::Printer},
        {"CON", Device::Console},   {"con:", Device::Console},    {"", Device::Console},
        {"   ", Device::Console},   {"NUL", Device::Null},        {"nul.dat", Device::Null},
        {"LPT4", Device::None},     {"PRNX", Device::None},       {"ORDERS.SCR", Device::None},
        {"CONFIG.SYS", Device::None},
    };
    for (const auto& [name, device] : cases) EXPECT_EQ(DeviceOf(name), device) << "name [" << name << "]";
}

TEST(Devices, NulDiscardsAndConGoesToTheConsoleWriter) {
    ScratchDir dir;
    auto nul = OpenTextOutput("NUL", "write NUL");
    nul->write("gone");
    nul->close();
    std::string shown;
    auto con = OpenTextOutput("CON:", "write CON", [&](const std::string& text) { shown += text; });
    con->write("Hello ");
    con->write("world");
    con->close();
    EXPECT_EQ(shown, "Hello world");
    ReplaceFile("NUL", BytesOf("x"), "write NUL");
    EXPECT_EQ(ReadFileBytes("NUL"), Bytes{});
    EXPECT_TRUE(ScratchDir::Entries().empty());
}

void WriteScript(const std::string& path, const std::string& body) {
    ScratchDir::Write(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
}

TEST(Devices, PrinterOutputIsPipedToTheSpooler) {
    ScratchDir dir;
    fs::create_directory("bin");
    const std::string printed = (dir.path() / "printed").string();
    WriteScript("bin/lpr", "exec /bin/cat > '" + printed + "'");
    PathSetting path((dir.path() / "bin").string());
    auto printer = OpenTextOutput("LPT1", "write LPT1");
    printer->write("Page 1\r\n");
    printer->write("\x0C");
    printer->close();
    EXPECT_EQ(ScratchDir::Read(printed), "Page 1\r\n\x0C");
    ReplaceFile("PRN", BytesOf("raw"), "write PRN");
    EXPECT_EQ(ScratchDir::Read(printed), "raw");
}

TEST(Devices, PrinterWithoutSpoolerCannotBeOpened) {
    ScratchDir dir;
    fs::create_directory("empty");
    PathSetting path((dir.path() / "empty").string());
    const RuntimeError error = ErrorOf([] { OpenTextOutput("LPT1:", "write LPT1:"); });
    EXPECT_NE(error.number(), 0);
    EXPECT_EQ(error.location(), "write LPT1:");
    EXPECT_NE(ErrorOf([] { ReplaceFile("prn", BytesOf("x"), "write PRN"); }).number(), 0);
}

TEST(Devices, RefusingSpoolerIsAnError) {
    ScratchDir dir;
    fs::create_directory("bin");
    WriteScript("bin/lp", "exit 1");
    PathSetting path((dir.path() / "bin").string());
    auto printer = OpenTextOutput("PRN", "write PRN");
    printer->write("text");
    EXPECT_NE(ErrorOf([&] { printer->close(); }).number(), 0);
}

TEST(ReplaceFile, ReplacesTheWholeFileAndLeavesNoTemporary) {
    ScratchDir dir;
    ScratchDir::Write("Orders.Scr", std::string(5000, 'o'));
    fs::permissions("Orders.Scr", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ReplaceFile("ORDERS.SCR", BytesOf("new"), "write ORDERS.SCR");
    EXPECT_EQ(ScratchDir::Read("Orders.Scr"), "new");
    EXPECT_EQ(ScratchDir::Entries(), std::vector<std::string>{"Orders.Scr"});
    EXPECT_EQ(fs::status("Orders.Scr").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ReplaceFile("NEW.SCR", {}, "write NEW.SCR");
    EXPECT_EQ(fs::file_size("NEW.SCR"), 0u);
}

TEST(ReplaceFile, ReplacesTheFileALinkNames) {
    ScratchDir dir;
    fs::create_directory("real");
    ScratchDir::Write("real/A.FLD", "old");
    fs::create_symlink("real/A.FLD", "A.FLD");
    ReplaceFile("A.FLD", BytesOf("new"), "write A.FLD");
    EXPECT_TRUE(fs::is_symlink("A.FLD"));
    EXPECT_EQ(ScratchDir::Read("real/A.FLD"), "new");
    EXPECT_EQ(ScratchDir::Entries("real"), std::vector<std::string>{"A.FLD"});
}

struct FailureCase {
    const char* what;
    std::string name;
    int number;
};

TEST(ReplaceFile, FailuresKeepTheOldFileAndNameTheError) {
    ScratchDir dir;
    ScratchDir::Write("plain", "file");
    ScratchDir::Write("LOCKED.SCR", "old");
    fs::permissions("LOCKED.SCR", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory("ORDERS.SPM");
    const FailureCase cases[] = {
        {"missing directory", "NODIR\\ORDERS.SCR", kPathNotFound},
        {"through a regular file", "plain\\x", kPathNotFound},
        {"read-only file", "locked.scr", kAccessDenied},
        {"a directory in the way", "orders.spm", kAccessDenied},
        {"no name at all", "   ", kPathNotFound},
    };
    for (const auto& c : cases) {
        const RuntimeError error = ErrorOf([&] { ReplaceFile(c.name, BytesOf("new"), "write " + c.name); });
        EXPECT_EQ(error.number(), c.number) << c.what;
        EXPECT_EQ(error.report(), "Runtime error " + std::to_string(c.number) + " at write " + c.name + ".") << c.what;
        EXPECT_FALSE(TryReplaceFile(c.name, BytesOf("new"))) << c.what;
    }
    EXPECT_EQ(ScratchDir::Read("LOCKED.SCR"), "old");
    EXPECT_EQ(ScratchDir::Read("plain"), "file");
    EXPECT_EQ(ScratchDir::Entries(), (std::vector<std::string>{"LOCKED.SCR", "ORDERS.SPM", "plain"}));
}

TEST(FileReplacement, NothingIsTouchedBeforeCommitAndAllIsReplacedTogether) {
    ScratchDir dir;
    fs::create_directory("OUT");
    ScratchDir::Write("OUT/A.PRG", "old main");
    ScratchDir::Write("OUT/A.PRC", "old procedures");
    ScratchDir::Write("A.NDX", "old index");
    FileReplacement files;
    files.Replace("OUT\\A.PRG", BytesOf("new main"), "write OUT\\A.PRG");
    files.Replace("out\\a.prc", BytesOf("new procedures"), "write OUT\\A.PRC");
    files.Replace("OUT\\B.BIN", BytesOf("new module"), "write OUT\\B.BIN");
    files.Delete("A.NDX");
    EXPECT_FALSE(files.empty());
    EXPECT_EQ(ScratchDir::Read("OUT/A.PRG"), "old main");
    EXPECT_TRUE(fs::exists("A.NDX"));
    files.Commit();
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(ScratchDir::Read("OUT/A.PRG"), "new main");
    EXPECT_EQ(ScratchDir::Read("OUT/A.PRC"), "new procedures");
    EXPECT_EQ(ScratchDir::Read("OUT/B.BIN"), "new module");
    EXPECT_EQ(ScratchDir::Entries("OUT"), (std::vector<std::string>{"A.PRC", "A.PRG", "B.BIN"}));
    EXPECT_EQ(ScratchDir::Entries(), (std::vector<std::string>{"OUT"}));
}

TEST(FileReplacement, AFileThatCannotBeWrittenLeavesEveryFileAsItWas) {
    // Whichever file fails, first or last: no file is replaced, nothing deleted, no
    // temporary left, and the error names that file.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> files;  // name, and the number it fails with (0: none)
    };
    const Case cases[] = {
        {"the first", {{"NODIR\\A.PRG", kPathNotFound}, {"A.PRC", 0}}},
        {"the last", {{"A.PRG", 0}, {"A.PRC", 0}, {"LOCKED.BIN", kAccessDenied}}},
        {"one without a name", {{"A.PRG", 0}, {"  ", kPathNotFound}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ScratchDir::Write("A.PRG", "old main");
        ScratchDir::Write("A.PRC", "old procedures");
        ScratchDir::Write("A.NDX", "old index");
        ScratchDir::Write("LOCKED.BIN", "mine");
        fs::permissions("LOCKED.BIN", fs::perms::owner_read);
        const std::vector<std::string> before = ScratchDir::Entries();
        FileReplacement files;
        int number = 0;
        std::string location;
        for (const auto& [name, fails] : c.files) {
            files.Replace(name, BytesOf("new"), "write " + name);
            if (fails != 0) {
                number = fails;
                location = "write " + name;
            }
        }
        files.Delete("A.NDX");
        const RuntimeError error = ErrorOf([&] { files.Commit(); });
        EXPECT_EQ(error.number(), number);
        EXPECT_EQ(error.location(), location);
        EXPECT_EQ(ScratchDir::Read("A.PRG"), "old main");
        EXPECT_EQ(ScratchDir::Read("A.PRC"), "old procedures");
        EXPECT_EQ(ScratchDir::Read("A.NDX"), "old index");
        EXPECT_EQ(ScratchDir::Entries(), before);
    }
}

TEST(FileReplacement, AFileThatMayFailIsLeftAsItWasAndTheRestReplaced) {
    ScratchDir dir;
    ScratchDir::Write("A.DBF", "old table");
    ScratchDir::Write("A.DBT", "old memos");
    fs::permissions("A.DBT", fs::perms::owner_read);
    FileReplacement files;
    files.Replace("A.DBF", BytesOf("new table"), "write A.DBF");
    files.ReplaceIfPossible("A.DBT", BytesOf("new memos"));
    files.ReplaceIfPossible("NODIR\\A.DBT", BytesOf("new memos"));
    files.Commit();
    EXPECT_EQ(ScratchDir::Read("A.DBF"), "new table");
    EXPECT_EQ(ScratchDir::Read("A.DBT"), "old memos");
    EXPECT_EQ(ScratchDir::Entries(), (std::vector<std::string>{"A.DBF", "A.DBT"}));
}

TEST(FileReplacement, DevicesAreWrittenAfterTheFiles) {
    ScratchDir dir;
    FileReplacement files;
    files.Replace("NUL", BytesOf("gone"), "write NUL");
    files.Replace("A.PRG", BytesOf("main"), "write A.PRG");
    files.Commit();
    EXPECT_EQ(ScratchDir::Entries(), std::vector<std::string>{"A.PRG"});
}

// The signals are held only while the files are put in place: the spooler a device
// starts runs with the mask of the program, not with its signals blocked for good.
TEST(FileReplacement, ADeviceIsWrittenWithTheSignalsNoLongerHeld) {
    std::ifstream own("/proc/self/status");
    if (!own) GTEST_SKIP() << "no /proc";
    std::string line, ownMask;
    while (std::getline(own, line))
        if (line.rfind("SigBlk:", 0) == 0) ownMask = line;
    ScratchDir dir;
    fs::create_directory("bin");
    const std::string printed = (dir.path() / "printed").string();
    const std::string mask = (dir.path() / "mask").string();
    // Not a shell, which would clear the mask it was given.
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
    ScratchDir::Write("bin/lp", "#!/usr/bin/python3\nimport sys\n"
                                "mask = [l for l in open('/proc/self/status') if l.startswith('SigBlk:')]\n"
                                "open('" + mask + "', 'w').write(''.join(mask))\n"
                                "open('" + printed + "', 'wb').write(sys.stdin.buffer.read())\n");
    fs::permissions("bin/lp", fs::perms::owner_all);
    PathSetting path((dir.path() / "bin").string());
    FileReplacement files;
    files.Replace("PRN", BytesOf("listing"), "write PRN");
    files.Replace("A.PRG", BytesOf("main"), "write A.PRG");
    files.Commit();
    EXPECT_EQ(ScratchDir::Read(printed), "listing");
    EXPECT_EQ(ScratchDir::Read("A.PRG"), "main");
    EXPECT_EQ(ScratchDir::Read(mask), ownMask + "\n");
}

TEST(FileDeletable, OnlyAnExistingFileInADirectoryThatTakesChanges) {
    ScratchDir dir;
    ScratchDir::Write("A.NDX", "index");
    fs::create_directory("B.NDX");
    EXPECT_TRUE(FileDeletable("a.ndx"));
    EXPECT_FALSE(FileDeletable("NONE.NDX"));
    EXPECT_FALSE(FileDeletable("B.NDX"));
    EXPECT_FALSE(FileDeletable("NUL"));
}

TEST(ReplaceFile, ReadOnlyDirectoryKeepsTheOldFile) {
    ScratchDir dir;
    fs::create_directory("ro");
    ScratchDir::Write("ro/A.SCR", "old");
    fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec);
    // Root ignores permission bits; a read-only bind mount stops it all the same.
    bool mounted = false;
    if (::geteuid() == 0) {
        mounted = ::mount("ro", "ro", nullptr, MS_BIND, nullptr) == 0;
        if (mounted && ::mount(nullptr, "ro", nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            ::umount("ro");
            mounted = false;
        }
        if (!mounted) GTEST_SKIP() << "root writes into read-only directories and cannot mount";
    }
    const RuntimeError error = ErrorOf([] { ReplaceFile("RO\\A.SCR", BytesOf("new"), "write A.SCR"); });
    if (mounted) ::umount("ro");
    EXPECT_EQ(error.number(), kAccessDenied);
    EXPECT_EQ(ScratchDir::Read("ro/A.SCR"), "old");
    EXPECT_EQ(ScratchDir::Entries("ro"), std::vector<std::string>{"A.SCR"});
}

TEST(ReplaceFile, FullDiskKeepsTheOldFile) {
    ScratchDir dir;
    fs::create_directory("small");
    if (::mount("qftest", "small", "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a small tmpfs";
    struct Unmount {
        ~Unmount() { ::umount("small"); }
    } unmount;
    ScratchDir::Write("small/BIG.SCR", "old");
    const RuntimeError error = ErrorOf([] { ReplaceFile("SMALL\\BIG.SCR", Bytes(1 << 20, 'x'), "write BIG.SCR"); });
    EXPECT_EQ(error.number(), kDiskWriteError);
    EXPECT_EQ(ScratchDir::Read("small/BIG.SCR"), "old");
    EXPECT_EQ(ScratchDir::Entries("small"), std::vector<std::string>{"BIG.SCR"});
}

// `ulimit -f`: a file over the limit fails like a full disk instead of ending the
// program with SIGXFSZ half-way through the temporary file.
TEST(ReplaceFile, FileSizeLimitKeepsTheOldFile) {
    ScratchDir dir;
    ScratchDir::Write("BIG.SCR", "old");
    struct FileSizeLimit {
        rlimit before{};
        explicit FileSizeLimit(rlim_t bytes) {
            ::getrlimit(RLIMIT_FSIZE, &before);
            rlimit limited = before;
            limited.rlim_cur = bytes;
            ::setrlimit(RLIMIT_FSIZE, &limited);
        }
        ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &before); }
    };
    RuntimeError error(0, "nothing thrown");
    {
        const FileSizeLimit limit(1000);
        error = ErrorOf([] { ReplaceFile("BIG.SCR", Bytes(5000, 'x'), "write BIG.SCR"); });
    }
    EXPECT_EQ(error.number(), kDiskWriteError);
    EXPECT_EQ(ScratchDir::Read("BIG.SCR"), "old");
    EXPECT_EQ(ScratchDir::Entries(), std::vector<std::string>{"BIG.SCR"});
}

TEST(ReplaceFile, WriteFailureOfADeviceIsDiskFull) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(ErrorOf([] { ReplaceFile("/dev/full", BytesOf("x"), "write FULL"); }).number(), kDiskWriteError);
    auto output = OpenTextOutput("\\dev\\full", "write FULL");
    output->write("text");
    EXPECT_EQ(ErrorOf([&] { output->close(); }).number(), kDiskWriteError);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(OpenTextOutput, FileIsCommittedOnlyOnClose) {
    ScratchDir dir;
    ScratchDir::Write("MANUAL.TXT", "old");
    {
        auto output = OpenTextOutput("manual.txt", "write MANUAL.TXT");
        output->write("new text");
        EXPECT_EQ(ScratchDir::Read("MANUAL.TXT"), "old");
    }  // dropped without close: the old file stays
    EXPECT_EQ(ScratchDir::Read("MANUAL.TXT"), "old");
    auto output = OpenTextOutput("manual.txt", "write MANUAL.TXT");
    output->write("new ");
    output->write("text");
    output->close();
    EXPECT_EQ(ScratchDir::Read("MANUAL.TXT"), "new text");
    auto missing = OpenTextOutput("NODIR\\OUT.TXT", "write OUT.TXT");
    missing->write("x");
    EXPECT_EQ(ErrorOf([&] { missing->close(); }).number(), kPathNotFound);
}

// A file whose size is not known beforehand (those of /proc say 0) is read to its end.
TEST(Files, ReadPastTheSizeTheFileGave) {
    std::ifstream stream("/proc/self/status", std::ios::binary);
    if (!stream) GTEST_SKIP() << "no /proc";
    const Bytes bytes = ReadFileBytes("/proc/self/status").value_or(Bytes{});
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("Name:", 0), 0u) << text;
    EXPECT_NE(text.find("\nPid:"), std::string::npos) << text;
}

TEST(Files, ReadDeleteAndExistence) {
    ScratchDir dir;
    ScratchDir::Write("Data.Bin", std::string("a\0b", 3));
    EXPECT_EQ(ReadFileBytes("DATA.BIN"), BytesOf(std::string("a\0b", 3)));
    EXPECT_FALSE(ReadFileBytes("MISSING.BIN").has_value());
    ScratchDir::Write("EMPTY.BIN", "");
    EXPECT_EQ(ReadFileBytes("EMPTY.BIN"), Bytes{});
    std::string large(200 * 1024, 'x');
    large.back() = 'y';
    ScratchDir::Write("LARGE.BIN", large);
    EXPECT_EQ(ReadFileBytes("LARGE.BIN"), BytesOf(large));
    fs::create_directory("Dir");
    EXPECT_FALSE(ReadFileBytes("DIR").has_value());
    EXPECT_TRUE(DeleteFile("data.bin"));
    EXPECT_FALSE(FileExists("DATA.BIN"));
    EXPECT_FALSE(DeleteFile("data.bin"));
    EXPECT_FALSE(DeleteFile("DIR"));
}

TEST(FindFiles, MatchesWildcardsInAnyCase) {
    ScratchDir dir;
    for (const char* name : {"b.scr", "A.SCR", "C.TXT", "NOEXT", "AB.SCR", ".hidden.scr"}) ScratchDir::Write(name, "");
    fs::create_directory("D.SCR");
    fs::create_directory("Sub");
    ScratchDir::Write("Sub/Z.Scr", "");
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"*.SCR", {"A.SCR", "AB.SCR", "b.scr"}},
        {"*.*", {"A.SCR", "AB.SCR", "b.scr", "C.TXT", "NOEXT"}},
        {"?.scr", {"A.SCR", "b.scr"}},
        {"A*", {"A.SCR", "AB.SCR"}},
        {"NOEXT.*", {"NOEXT"}},
        {"C:SUB\\*.SCR", {"Z.Scr"}},
        {"NONE\\*.*", {}},
        {"*.DAT", {}},
    };
    for (const auto& [pattern, names] : cases) EXPECT_EQ(FindFiles(pattern), names) << "pattern " << pattern;
}

TEST(FindFiles, APatternOfManyStarsEndsAtOnce) {
    ScratchDir dir;
    for (const char* name : {"SALES.FLD", "sales.spm", "QFORM"}) ScratchDir::Write(name, "");
    const std::string stars(60, '*');
    EXPECT_TRUE(FindFiles("?" + stars + "?e").empty());  // tried every way, it never ended
    EXPECT_EQ(FindFiles("S" + stars + "M"), (std::vector<std::string>{"sales.spm"}));
    EXPECT_EQ(FindFiles(stars + "A" + stars + "." + stars), (std::vector<std::string>{"SALES.FLD", "sales.spm"}));
    EXPECT_EQ(FindFiles("Q?" + stars + "M" + stars), (std::vector<std::string>{"QFORM"}));
}

TEST(ResolveProgram, FindsTheExecutableForADosName) {
    ScratchDir dir;
    fs::create_directories("Bin");
    fs::create_directories("other");
    WriteScript("Bin/qform", "exit 0");
    WriteScript("Bin/QFDOC.EXE", "exit 0");
    ScratchDir::Write("Bin/qfcomp", "not executable");
    const std::string bin = (dir.path() / "Bin").string();
    const std::string blanks31(31, ' ');
    struct Case {
        std::string program;
        std::string fallback;
        std::string found;
    } cases[] = {
        {"BIN\\QFORM.EXE", "", "Bin/qform"},
        {"bin\\qfdoc.exe", "", "Bin/QFDOC.EXE"},
        {"BIN\\QFCOMP.EXE", "", ""},
        {"QFORM.EXE", bin, bin + "/qform"},
        {std::string(32, ' ') + "QFORM.EXE", bin, bin + "/qform"},
        {"\\" + blanks31 + "QFORM.EXE", bin, bin + "/qform"},
        {"C:\\QFORM.COM", bin, bin + "/qform"},
        {"OTHER\\QFORM.EXE", bin, ""},
        {"QFCONV.EXE", bin, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveProgram(c.program, c.fallback), c.found) << c.program;
    fs::copy_file("Bin/qform", "qform");
    fs::permissions("qform", fs::perms::owner_all);
    EXPECT_EQ(ResolveProgram("QFORM.EXE", bin), "./qform");  // the current directory comes first
}

TEST(OwnExecutableDir, IsTheDirectoryOfThisProgram) {
    const std::string dir = OwnExecutableDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_EQ(fs::path(dir), fs::canonical("/proc/self/exe").parent_path());
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

TEST(DosNameCharacters, ANameDosRefusesIsPathNotFound) {
    const char* const refused[] = {
        "A\x01.TXT", "\x1B[2J.SPM", "A\x7F\x1F" /* 7Fh is taken, 1Fh is not */, "SUB\x1B\\A.TXT",
        "A\"B", "A*B", "A+B", "A,B", "AB:C", "C:A:B", "A;B", "A<B", "A=B", "A>B", "A?B", "A[B", "A]B", "A|B",
    };
    for (const char* name : refused) {
        ScratchDir dir;
        EXPECT_EQ(HostPath(name), "") << name;
        EXPECT_EQ(ErrorOf([&] { ReplaceFile(name, BytesOf("x"), FileLocation("write", name)); }).number(), kPathNotFound)
            << name;
        EXPECT_FALSE(TryReplaceFile(name, BytesOf("x"))) << name;
        EXPECT_FALSE(FileExists(name)) << name;
        EXPECT_FALSE(ReadFileBytes(name).has_value()) << name;
        EXPECT_TRUE(ScratchDir::Entries().empty()) << name;
    }
}

TEST(DosNameCharacters, TheCharactersDosTakesStillMakeFiles) {
    const char* const taken[] = {"A!#$%&'()-@^_`{}~.TXT", "CAF\x82.DBF", "A\x7F.TXT", "C:\\..\\X.TXT", "B:X.TXT",
                                 "  PADDED  "};
    for (const char* name : taken) {
        ScratchDir dir;
        fs::create_directory("SUB");
        ::chdir("SUB");
        ReplaceFile(name, BytesOf("x"), "write");
        EXPECT_TRUE(FileExists(name)) << name;
        ::chdir("..");
    }
}

TEST(DosNameCharacters, ADirectoryThatIsThereIsTakenAsItIs) {
    ScratchDir dir;
    // The host's own directories may hold characters DOS refused (a build in "c++").
    fs::create_directory("c++");
    ReplaceFile("c++\\A.TXT", BytesOf("x"), "write");
    EXPECT_EQ(ScratchDir::Read("c++/A.TXT"), "x");
    EXPECT_EQ(ErrorOf([] { ReplaceFile("c++\\A+B.TXT", BytesOf("x"), "write"); }).number(), kPathNotFound);
    EXPECT_EQ(FindFiles("C++\\*.TXT"), (std::vector<std::string>{"A.TXT"}));
}

TEST(DosNameCharacters, WildcardsAndDevicesKeepWorking) {
    ScratchDir dir;
    ScratchDir::Write("A1.SCR", "x");
    ScratchDir::Write("B.SCR", "x");
    EXPECT_EQ(FindFiles("*.SCR"), (std::vector<std::string>{"A1.SCR", "B.SCR"}));
    EXPECT_EQ(FindFiles("A?.*"), (std::vector<std::string>{"A1.SCR"}));
    EXPECT_TRUE(FindFiles("A|*.SCR").empty());
    EXPECT_TRUE(FindFiles("\x1B*.SCR").empty());
    for (const char* device : {"NUL", "nul:", "CON", "CON:", "PRN:"}) EXPECT_NE(DeviceOf(device), Device::None);
    ReplaceFile("NUL:", BytesOf("x"), "write");
    ReplaceFile("CON:", BytesOf("x"), "write");
    EXPECT_EQ(ScratchDir::Entries(), (std::vector<std::string>{"A1.SCR", "B.SCR"}));
}

}  // namespace
}  // namespace qf
