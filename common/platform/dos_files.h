#pragma once
// The one file facade. Every file name the programs build is a DOS name (drive, "\"
// separators, blank-padded components, any letter case); it is translated only here.
// Devices, case-insensitive lookup, atomic replacement and DOS error numbers live here.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf {

using Bytes = std::vector<std::uint8_t>;

// Host path for a DOS name. For an existing file each component is matched
// case-insensitively (exact match first); otherwise the spelling given is kept.
// "C:\SCREENS\A.SCR" -> "/SCREENS/A.SCR", "B:SALES" -> "SALES", "  X  " -> "X".
// Empty when a component that is not there holds a character DOS refuses in a name (a
// control byte, " * + , : ; < = > ? [ ] |): no file of that name can be opened or made,
// and ReplaceFile reports it as DOS did, run-time error 3 (path not found).
std::string HostPath(const std::string& dosName);

// The DOS name as a user reads it in a message: blanks around each component dropped,
// "\" between components ("\   ORDERS.SPM" -> "\ORDERS.SPM").
std::string DosDisplayName(const std::string& dosName);

// Where a failed operation on a file happened, as its run-time error report names it:
// ("write", "SCREENS\   ORDERS.SPM") -> "write SCREENS\ORDERS.SPM".
std::string FileLocation(const std::string& operation, const std::string& dosName);

enum class Device { None, Printer, Console, Null };
// PRN, LPT1-LPT3, CON, NUL and the empty name, any case, with or without ":" or an
// extension ("PRN.TXT"); Device::None for an ordinary file name.
Device DeviceOf(const std::string& dosName);

// The whole file, or nothing when it cannot be opened (missing, no access, a directory)
// or cannot be read.
std::optional<Bytes> ReadFileBytes(const std::string& dosName);
// The same for a file whose failed read is fatal: nothing only when it cannot be opened;
// a file that opens and then cannot be read throws RuntimeError 100 naming `location`.
std::optional<Bytes> ReadOpenedFileBytes(const std::string& dosName, const std::string& location);
bool FileExists(const std::string& dosName);
// Whether an existing file could be deleted: its directory takes changes.
bool FileDeletable(const std::string& dosName);
// Deletes a file; false when there was none or it could not be deleted.
bool DeleteFile(const std::string& dosName);

// Replaces the file with exactly these bytes: written to a temporary file beside it and
// renamed over the old one when complete. On failure the old file is intact and a
// RuntimeError (101, 3, 5 ...) is thrown naming `location`.
void ReplaceFile(const std::string& dosName, const Bytes& contents, const std::string& location);
// The same, but failure is reported as false (for routines that return success).
bool TryReplaceFile(const std::string& dosName, const Bytes& contents);

// Files replaced together: nothing is touched until Commit, which writes every file to
// a temporary beside it and only when all are written renames them over their targets,
// then deletes the files given for deletion. The signals that end a program are held
// off meanwhile (and take effect after it), so an interrupted run leaves either every
// old file or every new one; only SIGKILL or a crash inside the renames can leave a mix.
// A device (PRN, or a pipe or device named by its host path) has nothing to replace: it
// is written after the files, with the signals no longer held.
class FileReplacement {
public:
    // A failure to write it throws RuntimeError naming `location`; nothing is replaced.
    void Replace(const std::string& dosName, Bytes contents, const std::string& location);
    // A file whose write may fail without stopping the rest: it is then left as it was.
    void ReplaceIfPossible(const std::string& dosName, Bytes contents);
    // Deleted after the replacements; a file that cannot be deleted stays.
    void Delete(const std::string& dosName);
    bool empty() const { return files_.empty() && deletions_.empty(); }
    // Throws RuntimeError for the first file that cannot be written, after removing the
    // temporaries: every target is then as it was. Empties the set.
    void Commit();

private:
    struct File {
        std::string dosName;
        Bytes contents;
        std::string location;
        bool required = true;
    };
    std::vector<File> files_;
    std::vector<std::string> deletions_;
};

// A text output opened by name: a file (replaced atomically when closed), the printer
// spooler, the console or NUL. Writes are buffered; close() commits.
class TextOutput {
public:
    virtual ~TextOutput() = default;
    virtual void write(const std::string& bytes) = 0;
    // Commits the output; throws RuntimeError on failure.
    virtual void close() = 0;
};
// Opens for output; for a device that cannot be opened (no print spooler) throws
// RuntimeError. `consoleWriter` receives text written to CON or the empty name.
std::unique_ptr<TextOutput> OpenTextOutput(const std::string& dosName, const std::string& location,
                                           std::function<void(const std::string&)> consoleWriter = {});

// File names in a directory matching a DOS wildcard pattern ("*.SCR", "C:\S\A?.*"),
// compared case-insensitively, in directory order sorted by name. Names only, no path.
std::vector<std::string> FindFiles(const std::string& dosPattern);

// The executable a DOS program name stands for ("QFORM.EXE" -> ".../qform"): the name
// itself, or without ".EXE"/".COM", matched case-insensitively. When the path part is
// empty or "\" and nothing is found there, `fallbackDir` is searched. Empty when none.
std::string ResolveProgram(const std::string& dosProgram, const std::string& fallbackDir);

// The directory of the running executable.
std::string OwnExecutableDir();

}  // namespace qf
