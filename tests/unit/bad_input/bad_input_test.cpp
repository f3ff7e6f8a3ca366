// Every file a program reads, damaged in each of the ways files get damaged, fed to each
// program that reads it: the compiler, the documenter and the converter through their
// command-line forms, the designer's Load and the launcher on the scripted console, all
// in-process in a scratch directory holding the example definition. Each case pins what
// the user is told and the exit code; every case checks that nothing is lost (the inputs
// stay byte for byte, no temporary file is left behind, and a run that fails leaves the
// earlier outputs of the same names as they were) and that nothing the files hold
// reaches the terminal as a control character.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

#include "common/platform/runtime_error.h"
#include "common/platform/scripted_console.h"
#include "common/program_main.h"
#include "common/text_util.h"
#include "compiler/batch.h"
#include "converter/batch.h"
#include "designer/designer.h"
#include "documenter/batch.h"
#include "launcher/launcher.h"
#include "tests/support/scratch_dir.h"

namespace qf {
namespace {

using testing::ScratchDir;

enum class Damage {
    Truncated,         // cut in the middle of a record or a line
    Empty,             // 0 bytes
    Oversized,         // a record and stray bytes more; a 25th row; text after the end mark
    LongLine,          // a line of 100 000 characters in the middle of a text
    Huge,              // the file again and again, 2 MiB
    Random,            // as many bytes as the file, from a fixed seed
    LengthsOverFull,   // every length byte of a counted string 255
    PlaceOffScreen,    // field rows, columns and lengths outside the 80 x 24 screen
    Unreadable,        // opens, but reading fails (a link to /proc/self/mem)
};

const char* DamageName(Damage damage) {
    switch (damage) {
        case Damage::Truncated: return "truncated";
        case Damage::Empty: return "empty";
        case Damage::Oversized: return "oversized";
        case Damage::LongLine: return "long line";
        case Damage::Huge: return "huge";
        case Damage::Random: return "random";
        case Damage::LengthsOverFull: return "lengths over full";
        case Damage::PlaceOffScreen: return "place off screen";
        case Damage::Unreadable: return "unreadable";
    }
    return "?";
}

// How a file is laid out: its record size and where its length bytes are, or text lines.
struct Layout {
    std::size_t record = 0;
    std::vector<std::size_t> lengthBytes;  // offsets in one record
    bool text = false;
};

Layout LayoutOf(const std::string& file) {
    const std::string extension = ToUpper(file.substr(file.rfind('.')));
    if (extension == ".PRM") return {ParamRecord::kSize, {0, 9, 42, 75}};
    if (extension == ".SPM") {
        Layout layout{SystemDef::kSize, {0, 9, 14, 65, 116}};
        for (std::size_t flag = 0; flag < kModuleFlagCount; ++flag) layout.lengthBytes.push_back(193 + 2 * flag);
        for (std::size_t slot = 0; slot < kFileSlotsStored; ++slot)
            for (std::size_t at : {0, 9, 18, 44}) layout.lengthBytes.push_back(233 + FileDef::kSize * slot + at);
        return layout;
    }
    if (extension == ".FLD") return {FieldDef::kSize, {0, 8, 17, 19, 23, 40, 57, 98, 175, 252, 329}};
    if (extension == ".SCR" || extension == ".CAP") return {kImageBytes, {}};
    return {0, {}, true};
}

constexpr std::size_t kHugeSize = 2 << 20;
constexpr std::size_t kFieldRow = 406, kFieldColumn = 407, kFieldLength = 408;

std::string Damaged(const std::string& original, const std::string& file, Damage damage) {
    const Layout layout = LayoutOf(file);
    std::string bytes = original;
    switch (damage) {
        case Damage::Truncated: {
            if (!layout.text) return original.substr(0, original.size() / layout.record / 2 * layout.record + layout.record / 2);
            std::size_t cut = original.size() / 2;
            while (cut < original.size() && (original[cut] == '\r' || original[cut] == '\n')) ++cut;
            return original.substr(0, cut);
        }
        case Damage::Empty: return "";
        case Damage::Oversized:
            if (layout.text) return original + "\x1A" + "after the end of the text\r\n";
            if (layout.record == kImageBytes) {
                for (int column = 0; column < kScreenColumns; ++column) bytes += std::string{"25th row"[column % 8], '\x07'};
                return bytes;
            }
            return original + original.substr(0, layout.record) + std::string(17, '\x11');
        case Damage::LongLine: {
            const std::size_t at = original.find('\n', original.size() / 2) + 1;
            return original.substr(0, at) + std::string(100000, 'L') + "\r\n" + original.substr(at);
        }
        case Damage::Huge:
            while (bytes.size() < kHugeSize) bytes += original;
            return bytes;
        case Damage::Random: {
            std::mt19937 engine(1987);
            for (char& c : bytes) c = static_cast<char>(engine() & 0xFF);
            return bytes;
        }
        case Damage::LengthsOverFull:
            for (std::size_t record = 0; record + layout.record <= bytes.size(); record += layout.record)
                for (std::size_t at : layout.lengthBytes) bytes[record + at] = '\xFF';
            return bytes;
        case Damage::PlaceOffScreen: {
            // Field 1 far beyond the screen, field 2 at row 0, column 0 and no length.
            const char first[] = {'\xC8', '\xFA', '\xFF'}, second[] = {0, 0, 0};
            for (std::size_t i = 0; i < 3; ++i) {
                bytes[kFieldRow + i] = first[i];
                bytes[FieldDef::kSize + kFieldRow + i] = second[i];
            }
            return bytes;
        }
        case Damage::Unreadable: break;
    }
    return bytes;
}

// Whether reading /proc/self/mem from its start fails, as the unreadable cases need.
bool ProcMemUnreadable() {
    const int fd = ::open("/proc/self/mem", O_RDONLY);
    if (fd < 0) return false;
    char byte = 0;
    const bool failed = ::read(fd, &byte, 1) < 0;
    ::close(fd);
    return failed;
}

// A capture the converter is given by its name: the example's screen with its field
// cells in the attribute of a captured field.
const std::string kCapture = "MEMB.CAP";
std::string CaptureOf(std::string image) {
    for (std::size_t at = 0; at < kImageBytes; at += 2)
        if (image[at] == '\xFE') image[at + 1] = '\x71';
    return image;
}

enum class Program { Compiler, Documenter, Converter, Designer, Launcher };

const char* ProgramName(Program program) {
    switch (program) {
        case Program::Compiler: return "qfcomp MEMBERS --ver DB3 --replace --no-companions";
        case Program::Documenter: return "qfdoc MEMBERS --output MAN.TXT";
        case Program::Converter: return "qfconv";
        case Program::Designer: return "qform Load MEMBERS";
        case Program::Launcher: return "qfmenu F5";
    }
    return "?";
}

// What a run came to: its exit code (kStillRunning when it waits for more keys) and the
// one line that tells the user how it went.
constexpr int kStillRunning = -1;
struct Outcome {
    int code = 0;
    std::string said;
    std::string terminal;  // everything it wrote for the terminal
};

std::string LastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
    const std::size_t start = trimmed.rfind('\n');
    return Trim(start == std::string::npos ? trimmed : trimmed.substr(start + 1));
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A command-line form: the first line of its errors, else the last line of its listing.
Outcome Batch(const std::function<int(std::ostream&, std::ostream&)>& run) {
    std::ostringstream out, err;
    const int code = run(out, err);
    return {code, err.str().empty() ? LastLine(out.str()) : FirstLine(err.str()), out.str() + err.str()};
}

// A program on the scripted console as its main runs it: a fatal file error ends it with
// its report outside the screen and its number.
int RunAsProgram(ScriptedConsole& console, const std::function<void()>& body) {
    try {
        return RunInteractive(console, [&](Console&) { body(); });
    } catch (const ScriptExhausted&) {
        return kStillRunning;
    }
}

Outcome RunDesignerLoad() {
    ScriptedConsole console("{Esc}{F10}LMEMBERS{Enter}");
    Designer designer(console);
    const int code = RunAsProgram(console, [&] { designer.RunUntilScriptEnds(); });
    std::string said = LastLine(console.outsideText);
    if (said.empty()) said = Trim(RowText(console.video(), 25, 16, 59));
    if (said.empty())
        said = std::to_string(designer.fieldTable.fieldCount) + " fields, system " + Trim(designer.system.systemName);
    return {code, said, console.outsideText};
}

Outcome RunLauncherPaths() {
    ScriptedConsole console("{F5}");
    Launcher launcher(console, "bin");
    const int code = RunAsProgram(console, [&] { launcher.Run(); });
    std::string said = LastLine(console.outsideText);
    if (said.empty()) {
        said = "paths";
        for (int row = 11; row <= 13; ++row) said += " [" + Trim(RowText(console.video(), row, 29, 60)) + "]";
    }
    return {code, said, console.outsideText};
}

Outcome RunProgram(Program program, const std::string& file) {
    switch (program) {
        case Program::Compiler:
            return Batch([](std::ostream& out, std::ostream& err) {
                return RunCompilerBatch({"MEMBERS", "--ver", "DB3", "--replace", "--no-companions"}, out, err);
            });
        case Program::Documenter:
            return Batch([](std::ostream& out, std::ostream& err) {
                return RunDocumenterBatch({"MEMBERS", "--output", "MAN.TXT"}, out, err, "NOPROGRAMS");
            });
        case Program::Converter: {
            const std::string entry = file == kCapture ? file : "MEMBERS";
            return Batch([&](std::ostream& out, std::ostream& err) { return RunConverterBatch({entry}, out, err); });
        }
        case Program::Designer: return RunDesignerLoad();
        case Program::Launcher: return RunLauncherPaths();
    }
    return {};
}

// The files a program writes: each stands in the directory from an earlier run, unless
// it is one of the example's own.
std::vector<std::string> OutputsOf(Program program, const std::string& file) {
    switch (program) {
        case Program::Compiler: return {"MEMBERS.PRG", "MEMBERS.PRC", "MEMBERS.DBF", "MEMBERS.DBT", "MEMBERS.NDX"};
        case Program::Documenter: return {"MAN.TXT"};
        case Program::Converter:
            if (file == kCapture) return {"MEMB.FLD", "MEMB.SPM", kCapture};
            return {"MEMBERS.FLD", "MEMBERS.SPM", "MEMBERS.SCR"};
        case Program::Designer:
        case Program::Launcher: return {};
    }
    return {};
}

const std::vector<std::string> kExampleFiles{"QF.PRM", "MEMBERS.SPM", "MEMBERS.FLD", "MEMBERS.SCR", "MEMBERS.Spr",
                                             "REZEZU.DAT"};

std::string ExampleFile(const std::string& name) {
    std::ifstream in(std::filesystem::path(QF_SOURCE_DIR) / "examples" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry of the current directory: a file's bytes, a link's target.
std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        entries[name] = entry.is_symlink() ? "link to " + std::filesystem::read_symlink(entry.path()).string()
                                           : ScratchDir::Read(name);
    }
    return entries;
}

// A temporary of a replaced file: "." + name + "." + six characters.
bool IsLeftoverTemporary(const std::string& name) {
    return name.size() > 8 && name[0] == '.' && name[name.size() - 7] == '.';
}

// The converter saves the image back with the field cells in the normal attribute and
// every other byte as it was, the bytes after the 24 rows included.
void ExpectOnlyFieldAttributesChanged(const std::string& before, const std::string& after) {
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        EXPECT_TRUE(i < kImageBytes && i % 2 == 1 && static_cast<std::uint8_t>(before[i]) == 0x71 &&
                    static_cast<std::uint8_t>(after[i]) == kNormalAttr) << "byte " << i;
    }
}

// The compiler that stops for a missing screen file has written every other procedure,
// the procedure file closed with what was written.
bool StopsWithPartialOutput(Program program, const Outcome& outcome) {
    return program == Program::Compiler && outcome.said == "File MEMBERS.SCR missing";
}

struct Expected {
    Damage damage;
    int code;
    // The line the user is told; "..." in it stands for what random bytes make of a name.
    const char* said;
};

struct FileCases {
    Program program;
    const char* file;
    std::vector<Expected> cases;
};

void PrintTo(const FileCases& group, std::ostream* os) { *os << ProgramName(group.program) << ", " << group.file; }

void CheckCase(Program program, const std::string& file, const Expected& expected) {
    ScratchDir dir;
    for (const std::string& name : kExampleFiles) ScratchDir::Write(name, ExampleFile(name));
    if (file == kCapture) ScratchDir::Write(file, CaptureOf(ExampleFile("MEMBERS.SCR")));
    for (const std::string& name : OutputsOf(program, file))
        if (!std::filesystem::exists(name)) ScratchDir::Write(name, "earlier " + name);
    if (expected.damage == Damage::Unreadable) {
        std::filesystem::remove(file);
        std::filesystem::create_symlink("/proc/self/mem", file);
    } else {
        ScratchDir::Write(file, Damaged(ScratchDir::Read(file), file, expected.damage));
    }
    const auto before = Snapshot();

    const Outcome outcome = RunProgram(program, file);

    const std::string said = expected.said;
    if (const std::size_t gap = said.find("..."); gap != std::string::npos) {
        const std::string start = said.substr(0, gap), end = said.substr(gap + 3);
        EXPECT_TRUE(outcome.said.size() >= start.size() + end.size() && outcome.said.rfind(start, 0) == 0 &&
                    outcome.said.compare(outcome.said.size() - end.size(), end.size(), end) == 0)
            << outcome.said;
    } else {
        EXPECT_EQ(outcome.said, said);
    }
    EXPECT_EQ(outcome.code, expected.code);
    for (char c : outcome.terminal) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);

    const auto after = Snapshot();
    for (const auto& [name, contents] : after) EXPECT_FALSE(IsLeftoverTemporary(name)) << name;
    const std::vector<std::string> outputs = OutputsOf(program, file);
    const bool wrote = outcome.code == 0 || StopsWithPartialOutput(program, outcome);
    for (const auto& [name, contents] : before) {
        const bool isOutput = std::find(outputs.begin(), outputs.end(), name) != outputs.end();
        if (isOutput && wrote) {
            if (program == Program::Converter && name == outputs[2])
                ExpectOnlyFieldAttributesChanged(contents, after.at(name));
            continue;
        }
        ASSERT_TRUE(after.count(name)) << name << " is gone";
        EXPECT_TRUE(after.at(name) == contents) << name << " changed";
    }
}

// What each program makes of each damaged file it reads. The example's QF.PRM names no
// paths; MEMBERS has 15 fields, a memo among them, and its screen has none in 71h.
using D = Damage;
const std::vector<FileCases> kCases{
    // The programs but the designer take a QF.PRM shorter than its record for a failed
    // read; bytes after it are not read; its paths are prefixes, whatever they hold.
    {Program::Compiler, "QF.PRM",
     {
         {D::Truncated, 100, "Runtime error 100 at read QF.PRM."},
         {D::Empty, 100, "Runtime error 100 at read QF.PRM."},
         {D::Oversized, 0, "1700 lines total"},
         {D::Huge, 0, "1700 lines total"},
         {D::Random, 3, "Runtime error 3 at write Gr..."},  // a path of control characters
         {D::LengthsOverFull, 0, "1700 lines total"},
         {D::Unreadable, 100, "Runtime error 100 at read QF.PRM."},
     }},
    // A .SPM cut short or unreadable is passed over: every module, empty system texts
    // and a blank database name (the database is .DBF).
    {Program::Compiler, "MEMBERS.SPM",
     {
         {D::Truncated, 0, "1756 lines total"},
         {D::Empty, 0, "1756 lines total"},
         {D::Oversized, 0, "1700 lines total"},
         {D::Huge, 0, "1700 lines total"},
         {D::Random, 3, "Runtime error 3 at write ~..."},
         {D::LengthsOverFull, 0, "1700 lines total"},
         {D::Unreadable, 0, "1756 lines total"},
     }},
    // The whole records of a .FLD are read, at most 64; a definition with faults is
    // listed and refused, nothing written.
    {Program::Compiler, "MEMBERS.FLD",
     {
         {D::Truncated, 0, "1550 lines total"},
         {D::Empty, 1, "No fields are defined"},
         {D::Oversized, 1, "Field 16 \"MEMNO\": Name is used by field 1"},
         {D::Huge, 1, "Field 64 \"LNAME\": Name is used by field 4"},
         {D::Random, 1, "Field 15 \"...\": Origin must be F, D, C or 0-9"},
         {D::LengthsOverFull, 0, "1724 lines total"},
         {D::PlaceOffScreen, 0, "1700 lines total"},
         {D::Unreadable, 100, "Runtime error 100 at read MEMBERS.FLD."},
     }},
    // DB3 stops without its screen procedures when the image is short or unreadable.
    {Program::Compiler, "MEMBERS.SCR",
     {
         {D::Truncated, 1, "File MEMBERS.SCR missing"},
         {D::Empty, 1, "File MEMBERS.SCR missing"},
         {D::Oversized, 0, "1700 lines total"},
         {D::Huge, 0, "1700 lines total"},
         {D::Random, 0, "1709 lines total"},
         {D::Unreadable, 1, "File MEMBERS.SCR missing"},
     }},
    {Program::Documenter, "MEMBERS.SPM",
     {
         {D::Truncated, 0, "Printing finished"},
         {D::Empty, 0, "Printing finished"},
         {D::Oversized, 0, "Printing finished"},
         {D::Huge, 0, "Printing finished"},
         {D::Random, 0, "Printing finished"},
         {D::LengthsOverFull, 0, "Printing finished"},
         {D::Unreadable, 0, "Printing finished"},
     }},
    {Program::Documenter, "MEMBERS.FLD",
     {
         {D::Truncated, 0, "Printing finished"},
         {D::Empty, 0, "Printing finished"},
         {D::Oversized, 0, "Printing finished"},
         {D::Huge, 0, "Printing finished"},
         {D::Random, 0, "Printing finished"},
         {D::LengthsOverFull, 0, "Printing finished"},
         {D::PlaceOffScreen, 0, "Printing finished"},
         {D::Unreadable, 100, "Runtime error 100 at read MEMBERS.FLD."},
     }},
    // Text files: 80 characters of a line, up to the 1Ah mark.
    {Program::Documenter, "MEMBERS.Spr",
     {
         {D::Truncated, 0, "Printing finished"},
         {D::Empty, 0, "Printing finished"},
         {D::Oversized, 0, "Printing finished"},
         {D::LongLine, 0, "Printing finished"},
         {D::Huge, 0, "Printing finished"},
         {D::Random, 0, "Printing finished"},
         {D::Unreadable, 100, "Runtime error 100 at read MEMBERS.SPR."},
     }},
    {Program::Documenter, "REZEZU.DAT",
     {
         {D::Truncated, 0, "Printing finished"},
         {D::Empty, 0, "Printing finished"},
         {D::Oversized, 0, "Printing finished"},
         {D::LongLine, 0, "Printing finished"},
         {D::Huge, 0, "Printing finished"},
         {D::Random, 0, "Printing finished"},
         {D::Unreadable, 100, "Runtime error 100 at read REZEZU.DAT."},
     }},
    // The example's screen has no field cells in 71h: 0 fields.
    {Program::Converter, "QF.PRM",
     {
         {D::Truncated, 100, "Runtime error 100 at read QF.PRM."},
         {D::Empty, 100, "Runtime error 100 at read QF.PRM."},
         {D::Oversized, 0, "0 fields written to MEMBERS.FLD and MEMBERS.SPM"},
         {D::Huge, 0, "0 fields written to MEMBERS.FLD and MEMBERS.SPM"},
         {D::Random, 1, "qfconv: Screen MEMBERS.SCR not found"},  // under a screen path of random bytes
         {D::LengthsOverFull, 0, "0 fields written to MEMBERS.FLD and MEMBERS.SPM"},
         {D::Unreadable, 100, "Runtime error 100 at read QF.PRM."},
     }},
    {Program::Converter, "MEMBERS.SCR",
     {
         {D::Truncated, 1, "qfconv: Screen MEMBERS.SCR not found"},
         {D::Empty, 1, "qfconv: Screen MEMBERS.SCR not found"},
         {D::Oversized, 0, "0 fields written to MEMBERS.FLD and MEMBERS.SPM"},
         {D::Huge, 0, "0 fields written to MEMBERS.FLD and MEMBERS.SPM"},
         {D::Random, 0, "8 fields written to MEMBERS.FLD and MEMBERS.SPM"},
         {D::Unreadable, 1, "qfconv: Screen MEMBERS.SCR not found"},
     }},
    // A capture of all 25 rows (oversized, 4000 bytes) keeps its last row when saved back.
    {Program::Converter, "MEMB.CAP",
     {
         {D::Truncated, 1, "qfconv: Screen MEMB.CAP not found"},
         {D::Empty, 1, "qfconv: Screen MEMB.CAP not found"},
         {D::Oversized, 0, "15 fields written to MEMB.FLD, MEMB.SPM and MEMB.SCR"},
         {D::Huge, 0, "15 fields written to MEMB.FLD, MEMB.SPM and MEMB.SCR"},
         {D::Random, 0, "8 fields written to MEMB.FLD, MEMB.SPM and MEMB.SCR"},
         {D::Unreadable, 1, "qfconv: Screen MEMB.CAP not found"},
     }},
    // The designer takes a QF.PRM it cannot use for blank paths and keeps the screen
    // name; typed over, the rest of a name from the file stays (MEMBERS and its 8th byte).
    {Program::Designer, "QF.PRM",
     {
         {D::Truncated, 0, "15 fields, system MEMBERS"},
         {D::Empty, 0, "15 fields, system MEMBERS"},
         {D::Oversized, 0, "15 fields, system MEMBERS"},
         {D::Huge, 0, "15 fields, system MEMBERS"},
         {D::Random, 0, "Screen MEMBERS\xF8.SCR Not Found"},
         {D::LengthsOverFull, 0, "Screen MEMBERS..."},  // MEMBERS and a zero byte
         {D::Unreadable, 0, "15 fields, system MEMBERS"},
     }},
    // A .SPM cut short leaves the system of a new design (Work).
    {Program::Designer, "MEMBERS.SPM",
     {
         {D::Truncated, 0, "15 fields, system Work"},
         {D::Empty, 0, "15 fields, system Work"},
         {D::Oversized, 0, "15 fields, system MEMBERS"},
         {D::Huge, 0, "15 fields, system MEMBERS"},
         {D::Random, 0, "15 fields, system ..."},
         {D::LengthsOverFull, 0, "15 fields, system MEMBERS"},
         {D::Unreadable, 0, "15 fields, system Work"},
     }},
    // Fields are loaded as the file holds them; only their cells on the canvas are marked.
    {Program::Designer, "MEMBERS.FLD",
     {
         {D::Truncated, 0, "7 fields, system MEMBERS"},
         {D::Empty, 0, "0 fields, system MEMBERS"},
         {D::Oversized, 0, "16 fields, system MEMBERS"},
         {D::Huge, 0, "64 fields, system MEMBERS"},
         {D::Random, 0, "15 fields, system MEMBERS"},
         {D::LengthsOverFull, 0, "15 fields, system MEMBERS"},
         {D::PlaceOffScreen, 0, "15 fields, system MEMBERS"},
         {D::Unreadable, 100, "Runtime error 100 at read MEMBERS.FLD."},
     }},
    {Program::Designer, "MEMBERS.SCR",
     {
         {D::Truncated, 0, "Screen MEMBERS.SCR Not Found"},
         {D::Empty, 0, "Screen MEMBERS.SCR Not Found"},
         {D::Oversized, 0, "15 fields, system MEMBERS"},
         {D::Huge, 0, "15 fields, system MEMBERS"},
         {D::Random, 0, "15 fields, system MEMBERS"},
         {D::Unreadable, 0, "Screen MEMBERS.SCR Not Found"},
     }},
    // The launcher stops at once on a QF.PRM it cannot read; F5 shows the paths it holds.
    {Program::Launcher, "QF.PRM",
     {
         {D::Truncated, 100, "Runtime error 100 at read QF.PRM."},
         {D::Empty, 100, "Runtime error 100 at read QF.PRM."},
         {D::Oversized, kStillRunning, "paths [] [] []"},
         {D::Huge, kStillRunning, "paths [] [] []"},
         {D::Random, kStillRunning, "paths [g9..."},
         {D::LengthsOverFull, kStillRunning, "paths [] [] []"},
         {D::Unreadable, 100, "Runtime error 100 at read QF.PRM."},
     }},
};

class BadInput : public ::testing::TestWithParam<FileCases> {};

TEST_P(BadInput, EachDamage) {
    static const bool unreadable = ProcMemUnreadable();
    const FileCases& group = GetParam();
    for (const Expected& expected : group.cases) {
        if (expected.damage == Damage::Unreadable && !unreadable) {
            std::cerr << "/proc/self/mem can be read here: the unreadable case is passed over\n";
            continue;
        }
        SCOPED_TRACE(std::string(ProgramName(group.program)) + ", " + group.file + " " + DamageName(expected.damage));
        CheckCase(group.program, group.file, expected);
    }
}

std::string CaseName(const ::testing::TestParamInfo<FileCases>& info) {
    static const char* const programs[] = {"qfcomp", "qfdoc", "qfconv", "qform", "qfmenu"};
    std::string name = std::string(programs[static_cast<int>(info.param.program)]) + "_" + info.param.file;
    for (char& c : name)
        if (c == '.') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, BadInput, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace qf
