#pragma once
// Lines of a DOS text file as the documenter reads them (the manual template and the
// screen text file).
#include <string>
#include <vector>

#include "common/platform/dos_files.h"

namespace qf {

// Each line ends with LF, a CR just before it dropped (CR LF); a last line without one
// counts too; characters after the maxLength-th of a line are skipped; 1Ah ends the
// text, as DOS editors mark the end of a file.
std::vector<std::string> TextLines(const Bytes& contents, std::size_t maxLength = 80);

}  // namespace qf
