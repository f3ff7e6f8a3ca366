#include "designer/system_form.h"

#include "designer/form_input.h"
#include "designer/form_screens.h"

namespace qf {

namespace {

constexpr char kWorkAreas[] = "ABCDEFGH";

// Module positions whose flags a "Y" for PRG switches on: CAL, DIS, FMT, PUB, REP,
// STO, UPD and REL, the modules every generated program needs.
constexpr int kModulesWithProgram[] = {3, 4, 5, 11, 12, 15, 16, 18};

}  // namespace

void Designer::CommandParms() {
    const KeepCursor keep(*this);
    screen.CaptureScreen(savedScreen);
    SystemForms(*this).EditSystemInfo();
    screen.ShowScreen(savedScreen);
    changed = true;
}

SystemForms::FlagCell SystemForms::ModuleFlagCell(int position) {
    // Nine positions on row 19 from column 8, eight on row 20 and one on row 21 from
    // column 16, eight columns apart.
    if (position <= 9) return {19, 8 + (position - 1) * 8};
    if (position <= 17) return {20, 16 + (position - 10) * 8};
    return {21, 16};
}

CountedString<1>& SystemForms::PositionFlag(int position) {
    return d_.system.flag(modulePositions[static_cast<std::size_t>(position - 1)].flag);
}

void SystemForms::EditSystemInfo() {
    d_.screen.ShowScreen(SystemFormScreen());
    ShowSystemInfo();
    item_ = 1;
    EditUntilEsc(d_, [this] { EditSystemItem(); });
}

void SystemForms::ShowSystemInfo() {
    const SystemDef& s = d_.system;
    DisplayField(d_.screen, 6, 16, PadRight(s.systemName, 8), 8);
    DisplayField(d_.screen, 6, 45, PadRight(s.copyrightDate, 4), 4);
    DisplayField(d_.screen, 8, 21, PadRight(s.programmerName, 50), 50);
    DisplayField(d_.screen, 10, 21, PadRight(s.copyrightHolder, 50), 50);
    DisplayField(d_.screen, 13, 3, PadRight(s.systemDescription, 76), 76);
    for (int position = 1; position <= 18; ++position) {
        const FlagCell cell = ModuleFlagCell(position);
        DisplayField(d_.screen, cell.row, cell.column, PadRight(PositionFlag(position), 1), 1);
    }
}

void SystemForms::EditSystemItem() {
    SystemDef& s = d_.system;
    switch (item_) {
        case 1:
            do EditMember(d_, s.systemName, 6, 16, 8, "UUUUUUUU");
            while (IsBlank(s.systemName));
            d_.screenName = Trim(s.systemName);
            break;
        case 2: EditMember(d_, s.copyrightDate, 6, 45, 4, "UUUU"); break;
        case 3:
            EditMember(d_, s.programmerName, 8, 21, 50, "");
            // The holder is shown when its item is entered.
            if (IsBlank(s.copyrightHolder)) s.copyrightHolder = s.programmerName.str();
            break;
        case 4: EditMember(d_, s.copyrightHolder, 10, 21, 50, ""); break;
        case 5: EditMember(d_, s.systemDescription, 13, 3, 76, ""); break;
        case 6: {
            const FlagCell cell = ModuleFlagCell(1);
            EditMember(d_, PositionFlag(1), cell.row, cell.column, 1, "U");
            if (PositionFlag(1) == "N") {
                for (int position = 2; position <= 18; ++position) PositionFlag(position) = "N";
            } else {
                for (int position : kModulesWithProgram) PositionFlag(position) = "Y";
            }
            ShowSystemInfo();
            break;
        }
        default: {
            const int position = item_ - 5;
            const FlagCell cell = ModuleFlagCell(position);
            EditMember(d_, PositionFlag(position), cell.row, cell.column, 1, "U");
            // PRG and ADD share a flag: show the one not typed in as well.
            ShowSystemInfo();
            break;
        }
    }

    if (d_.currentKey.is(kF10))
        EditFileInfo();
    else
        item_ = NextItem(d_.currentKey, item_, kSystemItems);
}

void SystemForms::EditFileInfo() {
    slot_ = 1;
    d_.screen.ShowScreen(FileFormScreen());
    ShowFileInfo();
    fileItem_ = 1;
    EditUntilEsc(d_, [this] { EditFileItem(); });
    d_.changed = true;
}

void SystemForms::ShowFileInfo() {
    const FileDef& f = fileSlot();
    DisplayField(d_.screen, 6, 18, std::string(1, kWorkAreas[slot_ - 1]), 1);
    DisplayField(d_.screen, 8, 18, PadRight(f.databaseName, 8), 8);
    DisplayField(d_.screen, 8, 47, PadRight(f.indexName, 8), 8);
    DisplayField(d_.screen, 13, 32, PadRight(f.fileNoun, 25), 25);
    DisplayField(d_.screen, 16, 44, PadRight(f.recordNoun, 20), 20);
}

void SystemForms::EditDatabaseName() {
    // The rename is decided against the name the item started with, so a name blanked
    // on the way to a new one does not catch fields that belong to no database.
    const std::string oldName = PadRight(fileSlot().databaseName, 8);
    do EditMember(d_, fileSlot().databaseName, 8, 18, 8, "UUUUUUUU");
    while (slot_ == 1 && IsBlank(fileSlot().databaseName));
    const std::string newName = fileSlot().databaseName;
    if (newName == oldName) return;
    for (FieldDef& field : d_.fieldTable.fields)
        if (PadRight(field.fileName, 8) == oldName) field.fileName = newName;
}

void SystemForms::EditFileItem() {
    FileDef& f = fileSlot();
    switch (fileItem_) {
        case 1:
            EditDatabaseName();
            if (IsBlank(f.indexName)) f.indexName = f.databaseName.str();
            break;
        case 2: EditMember(d_, f.indexName, 8, 47, 8, "UUUUUUUU"); break;
        case 3: EditMember(d_, f.fileNoun, 13, 32, 25, ""); break;
        case 4: EditMember(d_, f.recordNoun, 16, 44, 20, ""); break;
    }

    if (PageStep(d_, d_.currentKey, slot_, d_.limits.fileSlots)) {
        ShowFileInfo();
        fileItem_ = 1;
        return;
    }
    fileItem_ = NextItem(d_.currentKey, fileItem_, kFileItems);
}

}  // namespace qf
