// Placeholders for the field definition form and the file commands until they exist.
#include "designer/designer.h"

namespace qf {

void Designer::EditFieldDefinition() {}
void Designer::CommandDir() {}
void Designer::CommandDos() {}
void Designer::CommandLoad() {}
void Designer::CommandParms() {}
void Designer::CommandSave() {}

}  // namespace qf
