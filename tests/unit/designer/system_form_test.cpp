#include "designer/system_form.h"

#include <gtest/gtest.h>

#include "form_rig.h"

namespace qf {
namespace {

using testing::DesignerRig;

std::string Downs(int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys += "{Down}";
    return keys;
}

std::string FlagsShown(const DesignerRig& rig) {
    std::string shown;
    for (int position = 1; position <= 18; ++position) {
        const auto cell = SystemForms::ModuleFlagCell(position);
        shown += rig.Text(cell.row, cell.column, cell.column);
    }
    return shown;
}

TEST(SystemForm, FlagCellsFollowTheLabels) {
    DesignerRig rig;
    rig.Then([&] {
        for (int position = 1; position <= 18; ++position) {
            const auto cell = SystemForms::ModuleFlagCell(position);
            const std::string label = modulePositions[static_cast<std::size_t>(position - 1)].label;
            EXPECT_EQ(rig.Text(cell.row, cell.column - 4, cell.column - 5 + int(label.size())), label);
        }
        EXPECT_EQ(FlagsShown(rig), std::string(18, 'Y'));
        EXPECT_EQ(rig.Text(6, 16, 23), "Work    ");
        EXPECT_EQ(rig.Text(6, 45, 48), "1987");
        return "{Esc}";
    });
    rig.Run([&] { rig.d.CommandParms(); }, "");
    EXPECT_FALSE(rig.scriptRanOut);
}

TEST(SystemForm, ProgramFlagSetsOrClearsTheOthers) {
    DesignerRig rig;
    rig.Then([&] {
        EXPECT_EQ(FlagsShown(rig), std::string(18, 'N'));
        for (int flag = 1; flag <= 17; ++flag) EXPECT_EQ(rig.d.system.flag(flag), "N") << flag;
        return "{Up}Y";
    });
    rig.Then([&] {
        // PRG Y: CAL DIS FMT PUB REP STO UPD REL; ADD shares PRG's flag.
        EXPECT_EQ(FlagsShown(rig), "YYYYYNNNNNYYNNYYNY");
        return "N";  // the ADD position
    });
    rig.Then([&] {
        EXPECT_EQ(FlagsShown(rig).substr(0, 2), "NN");
        EXPECT_EQ(rig.d.system.flag(1), "N");
        return "{Esc}";
    });
    rig.Run([&] { rig.d.CommandParms(); }, Downs(5) + "N");
    EXPECT_FALSE(rig.scriptRanOut);
    EXPECT_EQ(rig.d.system.flag(18), "Y");  // flags 18 to 20 are not on the form
    EXPECT_EQ(rig.d.system.flag(12), "N");
}

TEST(SystemForm, NamesHolderAndScreenName) {
    DesignerRig rig;
    rig.Then([&] {
        EXPECT_EQ(rig.Cursor(), (CellPosition{6, 16}));  // blank name asked again
        return "members {Down}Ann Smith{Enter}";
    });
    rig.Then([&] {
        EXPECT_EQ(rig.Text(10, 21, 30), "Ann Smith ");  // shown as its item is entered
        return "{Esc}";
    });
    rig.Run([&] { rig.d.CommandParms(); }, "        ");
    EXPECT_EQ(rig.d.system.systemName, "MEMBERS ");
    EXPECT_EQ(rig.d.screenName, "MEMBERS");
    EXPECT_EQ(rig.d.system.programmerName, PadRight("Ann Smith", 50));
    EXPECT_EQ(rig.d.system.copyrightHolder, PadRight("Ann Smith", 50));
    EXPECT_TRUE(rig.d.changed);

    DesignerRig kept;
    kept.d.system.copyrightHolder = PadRight("Club Ltd", 50);
    kept.Run([&] { kept.d.CommandParms(); }, "{Down}{Down}Bob{Enter}{Esc}");
    EXPECT_EQ(Trim(kept.d.system.copyrightHolder), "Club Ltd");
}

TEST(SystemForm, F10OnAnyItemOpensTheFileForm) {
    for (int item : {1, 2, 5, 6, 7, 23}) {
        DesignerRig rig;
        rig.Then([&] {
            EXPECT_EQ(rig.Text(3, 28, 52), "DEFINE FILE'S INFORMATION") << item;
            EXPECT_EQ(rig.Cursor(), (CellPosition{8, 18})) << item;
            return "{Esc}";
        });
        rig.Run([&] { rig.d.CommandParms(); }, Downs(item - 1) + "{F10}");
        EXPECT_FALSE(rig.scriptRanOut) << item;  // Esc closed both forms
    }
}

TEST(SystemForm, ModuleFlagsTakeAnyCharacterUpperCased) {
    DesignerRig rig;
    rig.Run([&] { rig.d.CommandParms(); }, Downs(22) + "x{Esc}");
    EXPECT_EQ(rig.d.system.flag(17), "X");  // REL, the last position
    EXPECT_EQ(rig.d.system.flag(1), "Y");
}

TEST(FileForm, RenamingTheDatabaseRenamesItsFields) {
    DesignerRig rig;
    rig.d.screen.WriteAt(1, 1, "Members", kNormalAttr);
    rig.AddField(3, 1, 5);
    rig.AddField(5, 1, 5);
    rig.AddField(7, 1, 5);
    rig.d.fieldTable.slot(2).fileName = "OTHER   ";
    rig.d.fieldTable.slot(3).fileName = "        ";  // a calculated field
    rig.d.SetCursor(2, 4);
    rig.Then([&] {
        EXPECT_EQ(rig.Text(3, 28, 52), "DEFINE FILE'S INFORMATION");
        EXPECT_EQ(rig.Text(6, 18, 18), "A");
        EXPECT_EQ(rig.Text(8, 18, 25), "WORK    ");
        EXPECT_EQ(rig.Text(13, 32, 56), std::string(25, ' '));  // the underscores hidden
        return "        ";  // a blank name is asked again
    });
    rig.Then([&] {
        EXPECT_EQ(rig.Cursor(), (CellPosition{8, 18}));
        return "MEMBERS ";
    });
    rig.Then([&] {
        EXPECT_EQ(rig.Cursor(), (CellPosition{8, 47}));
        EXPECT_EQ(rig.Text(8, 47, 54), "MEMBERS ");  // a blank index takes the name
        return "{Enter}membership list{Enter}member{Enter}{PgDn}";
    });
    rig.Then([&] {
        EXPECT_EQ(rig.console.bells.size(), 1u);  // one file slot only
        EXPECT_EQ(rig.Cursor(), (CellPosition{8, 18}));
        return "{Esc}";
    });
    rig.Run([&] { rig.d.CommandParms(); }, "{F10}");
    EXPECT_FALSE(rig.scriptRanOut);
    const FileDef& file = rig.d.system.files[0];
    EXPECT_EQ(file.databaseName, "MEMBERS ");
    EXPECT_EQ(file.indexName, "MEMBERS ");
    EXPECT_EQ(file.fileNoun, PadRight("membership list", 25));
    EXPECT_EQ(file.recordNoun, PadRight("member", 20));
    EXPECT_EQ(rig.d.fieldTable.slot(1).fileName, "MEMBERS ");
    EXPECT_EQ(rig.d.fieldTable.slot(2).fileName, "OTHER   ");
    EXPECT_EQ(rig.d.fieldTable.slot(3).fileName, "        ");
    EXPECT_EQ(rig.d.fieldTable.slot(4).fileName, "MEMBERS ");  // free slots follow too
    // Esc on the file form closes both forms: the canvas is back, cursor and all.
    EXPECT_EQ(rig.Text(1, 1, 8), "Members ");
    EXPECT_EQ(rig.Text(3, 1, 6), "\xFE\xFE\xFE\xFE\xFE ");
    EXPECT_EQ(rig.Cursor(), (CellPosition{2, 4}));
    EXPECT_TRUE(rig.d.changed);
}

}  // namespace
}  // namespace qf
