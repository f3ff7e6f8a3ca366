#pragma once
// The command menu's file commands: the screen name dialogue, Load, Save (N.SCR, N.BIN,
// N.Spr, N.FLD, N.SPM and QF.PRM), Dir and the DOS shell.
#include <string>

#include "designer/designer.h"

namespace qf {

// Asks for the screen name on the status line. True with screenName set and `fileName`
// holding screenName + ".SCR"; false when abandoned or the name has an extension.
bool EnterScreenName(Designer& designer, std::string& fileName);
// True when the file does not exist or the user answers Y to "Overwrite file?".
bool ConfirmOverwrite(Designer& designer, const std::string& fileName);

// The shell the dOs command runs: $SHELL, else /bin/sh.
std::string UserShell();

}  // namespace qf
