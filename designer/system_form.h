#pragma once
// DEFINE SYSTEM INFORMATION (the system's names, description and the module selection)
// and, by F10 from it, DEFINE FILE'S INFORMATION (the database file). Both edit the
// SystemDef in place; Esc on the file form closes both.
#include "designer/designer.h"

namespace qf {

class SystemForms {
public:
    // The lifetime of `designer` must exceed that of the forms.
    explicit SystemForms(Designer& designer) : d_(designer) {}

    // The system form over the canvas (already captured in savedScreen) until Esc.
    void EditSystemInfo();

    static constexpr int kSystemItems = 23;  // 5 texts and 18 module positions
    static constexpr int kFileItems = 4;

    // The flag cell of module position 1-18.
    struct FlagCell { int row; int column; };
    static FlagCell ModuleFlagCell(int position);

private:
    void ShowSystemInfo();
    void EditSystemItem();
    CountedString<1>& PositionFlag(int position);

    void EditFileInfo();
    void ShowFileInfo();
    void EditFileItem();
    void EditDatabaseName();
    FileDef& fileSlot() { return d_.system.files[static_cast<std::size_t>(slot_ - 1)]; }

    Designer& d_;
    int item_ = 1;
    int fileItem_ = 1;
    int slot_ = 1;
};

}  // namespace qf
