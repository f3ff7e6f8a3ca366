#pragma once
// The state of one compilation: what the front screen (or the command line) chose and
// the definition read for it. The generators read it; the program-text writer owns the
// indentation and the line counts.
#include <functional>
#include <string>

#include "common/defstore.h"
#include "common/platform/dos_files.h"

namespace qf {

struct Compilation {
    // Chosen on the front screen.
    std::string definitionName;  // trimmed System value, may carry a drive ("B:SALES")
    std::string bareName;        // without the drive, at most 8 characters ("SALES")
    char replace = 'N';          // 'Y' or 'N'
    std::string menuName = "QFMM    ";  // 8 characters, blank-padded
    std::string ver = "DB3+    ";       // 8 characters, blank-padded

    // The definition.
    ParamRecord params;
    SystemDef system;
    FieldTable fields;
    bool hasMemo = false;

    // Where the files of the compilation are gathered, to be put in place together;
    // GenerateSystem uses one of its own when none is given.
    FileReplacement* files = nullptr;

    // Screen lines of the report: text without a line end unless it carries "\n".
    std::function<void(const std::string&)> report;

    bool flag(int k) const { return system.flag(k) == "Y"; }
    bool indexed() const { return fields.hasKeyFields; }
    bool isDb3Plus() const { return ver == "DB3+    "; }
    bool isDb3() const { return ver == "DB3     "; }
    const FileDef& file() const { return system.files[0]; }
};

}  // namespace qf
