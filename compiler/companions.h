#pragma once
// The companion files: what a generated application needs beside it at run time that
// the compilation itself does not write (the sort/select program, its screen modules,
// the report and label forms, the screen procedures of the CLIPPER dialect, and for
// DB3+ the screen module of the entry screen). Written after a compilation unless left
// out, each only where no file of its name exists, so a form or module of the user's
// own is never replaced.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/dos_files.h"
#include "compiler/compilation.h"

namespace qf {

struct CompanionFile {
    std::string name;     // under the output path: "VAVERE.PRG", "QFMM.BIN"
    std::string purpose;  // for the listing: "the sort/select program of option S"
    // Builds the contents, only when the file is to be written (a kept file costs
    // nothing). Nothing when it cannot be built (the screen procedures or the entry
    // screen's module without the saved screen file); `missing` then says why ("File
    // SALES.SCR missing").
    std::function<std::optional<Bytes>(std::string& missing)> build;
};

// The companions of the compiled application, by its dialect and modules, in the
// order they are written; their builders read `c`, which must outlive them.
std::vector<CompanionFile> BuildCompanions(const Compilation& c);

// Writes each companion under the output path unless a file of its name is there
// already (in any letter case), into the compilation's files when it gathers them;
// reports one listing line of at most 80 characters per file. Gives a refusal for each
// companion that is missing and could not be built ("File SALES.SCR missing: SALES.SCP
// not written"). A failed write throws RuntimeError as every other file of the
// compiler does.
std::vector<std::string> WriteCompanions(const Compilation& c, const std::vector<CompanionFile>& companions,
                                         const std::function<void(const std::string&)>& listing);

}  // namespace qf
