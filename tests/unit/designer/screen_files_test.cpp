#include "designer/screen_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/platform/dos_files.h"
#include "common/platform/runtime_error.h"
#include "form_rig.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screen_module_check.h"

namespace qf {
namespace {

using testing::DesignerRig;
using testing::ScratchDir;

// A small member screen: a title, a box-drawing line and three fields, one a key.
void PaintMemberScreen(DesignerRig& rig) {
    rig.d.screen.WriteAt(1, 30, "MEMBERSHIP LIST", kNormalAttr);
    rig.d.screen.WriteAt(2, 1, std::string(80, '\xCD'), 0x0B);
    rig.d.screen.WriteAt(4, 3, "Member No:", kNormalAttr);
    rig.d.screen.WriteAt(5, 3, "Name:", kNormalAttr);
    rig.AddField(4, 14, 5);
    rig.AddField(5, 14, 20);
    rig.AddField(6, 14, 8);
    FieldDef& number = rig.d.fieldTable.slot(1);
    number.fieldName = "MEMNO  ";
    number.origin = "0";
    number.fieldType = "N";
    number.picture = PadRight("#####", 76);
    rig.d.fieldTable.slot(3).fieldType = "D";
    rig.d.system.systemName = "MEMBERS ";
    rig.d.system.programmerName = PadRight("Ann Smith", 50);
}

Bytes FileBytes(const std::string& name) { return ReadFileBytes(name).value_or(Bytes{}); }

TEST(ScreenFiles, SaveWritesTheFileSet) {
    ScratchDir dir;
    DesignerRig rig;
    PaintMemberScreen(rig);
    rig.d.changed = true;
    rig.Run([&] { rig.d.CommandSave(); }, "members{Enter}");
    EXPECT_FALSE(rig.scriptRanOut);
    EXPECT_FALSE(rig.d.changed);
    EXPECT_EQ(rig.d.loadedName, "MEMBERS");

    const Bytes scr = FileBytes("MEMBERS.SCR");
    ASSERT_EQ(scr.size(), 3840u);
    EXPECT_EQ(scr[ScreenImage::offset(4, 14)], 0xFE);
    EXPECT_EQ(scr[ScreenImage::offset(2, 1)], 0xCD);
    EXPECT_EQ(scr[ScreenImage::offset(2, 1) + 1], 0x0B);

    const Bytes bin = FileBytes("MEMBERS.BIN");
    ScreenImage saved;
    std::copy(scr.begin(), scr.end(), saved.bytes.begin());
    EXPECT_TRUE(testing::IsScreenModuleOf(bin, saved));
    ASSERT_EQ(bin.size(), 3913u);
    EXPECT_EQ(bin[73 + ScreenImage::offset(4, 14)], 0x20);
    EXPECT_EQ(bin[73 + ScreenImage::offset(1, 30)], 'M');

    const Bytes spr = FileBytes("MEMBERS.Spr");
    ASSERT_EQ(spr.size(), 24u * 82u);
    const std::string text(spr.begin(), spr.end());
    EXPECT_EQ(text.substr(0, 82), std::string(29, ' ') + "MEMBERSHIP LIST" + std::string(36, ' ') + "\r\n");
    EXPECT_EQ(text.substr(82, 80), std::string(80, '.'));
    EXPECT_EQ(text.substr(3 * 82, 20), "  Member No: _____  ");

    EXPECT_EQ(FileBytes("MEMBERS.FLD").size(), 3u * 409u);
    EXPECT_EQ(FileBytes("MEMBERS.SPM").size(), 753u);
    const Bytes prm = FileBytes("QF.PRM");
    ASSERT_EQ(prm.size(), 108u);
    EXPECT_EQ(DecodeParams(prm.data()).lastScreen, "MEMBERS");
}

TEST(ScreenFiles, LoadRestoresWhatSaveWrote) {
    ScratchDir dir;
    DesignerRig saver;
    PaintMemberScreen(saver);
    saver.d.SetCursor(5, 1);
    saver.d.ToggleRuler();  // not saved
    saver.Run([&] { saver.d.CommandSave(); }, "MEMBERS{Enter}");
    EXPECT_EQ(saver.d.rulerRow, 0);

    DesignerRig loader;
    loader.d.screen.WriteAt(10, 1, "old design", kNormalAttr);
    loader.d.SetCursor(7, 7);
    loader.Run([&] { loader.d.CommandLoad(); }, "MEMBERS{Enter}");
    EXPECT_FALSE(loader.scriptRanOut);
    for (int row = 1; row <= 24; ++row)
        for (int column = 1; column <= 80; ++column)
            ASSERT_EQ(loader.console.video().at(row, column), saver.console.video().at(row, column))
                << row << "," << column;
    ASSERT_EQ(loader.d.fieldTable.fieldCount, 3);
    for (int n = 1; n <= kMaxFields; ++n)
        EXPECT_EQ(EncodeField(loader.d.fieldTable.slot(n)), EncodeField(saver.d.fieldTable.slot(n))) << n;
    EXPECT_EQ(EncodeSystem(loader.d.system), EncodeSystem(saver.d.system));
    EXPECT_FALSE(loader.d.changed);
    EXPECT_EQ(loader.d.loadedName, "MEMBERS");
    EXPECT_EQ(loader.Cursor(), (CellPosition{7, 7}));
}

TEST(ScreenFiles, LoadForgetsARulerShownOverTheOldDesign) {
    ScratchDir dir;
    DesignerRig saver;
    PaintMemberScreen(saver);
    saver.Run([&] { saver.d.CommandSave(); }, "MEMBERS{Enter}");
    DesignerRig loader;
    loader.d.screen.WriteAt(1, 1, "old design", kNormalAttr);
    loader.d.SetCursor(1, 1);
    loader.d.ToggleRuler();
    loader.Run([&] { loader.d.CommandLoad(); }, "MEMBERS{Enter}");
    EXPECT_EQ(loader.d.rulerRow, 0);
    loader.d.ToggleRuler();  // shows a ruler over the loaded row, and takes it away again
    loader.d.ToggleRuler();
    EXPECT_EQ(loader.Text(1, 1, 80), saver.Text(1, 1, 80));
}

TEST(ScreenFiles, LoadMarksTheFieldsOfTheFieldFile) {
    ScratchDir dir;
    DesignerRig saver;
    PaintMemberScreen(saver);
    saver.Run([&] { saver.d.CommandSave(); }, "MEMBERS{Enter}");
    // An image whose field cells were overwritten: the .FLD puts the markers back.
    ScreenImage image;
    ASSERT_TRUE(LoadScreenFile("MEMBERS.SCR", image));
    for (int column = 14; column < 19; ++column) image.character(4, column) = 'x';
    ASSERT_TRUE(SaveScreenFile("MEMBERS.SCR", image));
    DesignerRig loader;
    loader.Run([&] { loader.d.CommandLoad(); }, "MEMBERS{Enter}");
    EXPECT_EQ(loader.Text(4, 14, 18), "\xFE\xFE\xFE\xFE\xFE");
}

// A definition saved before: the blank date bounds hold their mask, and a numeric field
// with decimals holds the default picture of one "#" a position. Loaded, the bounds are
// none and the picture is the default with its decimals; a picture of the user's own
// stays as it was.
TEST(ScreenFiles, LoadTakesTheDefaultsOfAnOlderDefinition) {
    ScratchDir dir;
    DesignerRig saver;
    PaintMemberScreen(saver);
    FieldDef& number = saver.d.fieldTable.slot(1);
    number.decimals = 2;
    number.picture = PadRight("#####", 76);
    FieldDef& amount = saver.d.fieldTable.slot(2);
    amount.fieldType = "N";
    amount.length = 8;
    amount.decimals = 2;
    amount.picture = PadRight("99999999", 76);
    FieldDef& date = saver.d.fieldTable.slot(3);
    date.lowValue = "  /  /  ";
    date.highValue = "12/31/49";
    saver.Run([&] { saver.d.CommandSave(); }, "MEMBERS{Enter}");

    DesignerRig loader;
    loader.Run([&] { loader.d.CommandLoad(); }, "MEMBERS{Enter}");
    EXPECT_EQ(Trim(loader.d.fieldTable.slot(1).picture), "##.##");
    EXPECT_EQ(Trim(loader.d.fieldTable.slot(2).picture), "99999999");
    EXPECT_EQ(loader.d.fieldTable.slot(3).lowValue, "        ");
    EXPECT_EQ(loader.d.fieldTable.slot(3).highValue, "12/31/49");
}

TEST(ScreenFiles, LoadOfAMissingScreenChangesNothing) {
    ScratchDir dir;
    DesignerRig rig;
    rig.d.screen.WriteAt(3, 1, "kept", kNormalAttr);
    rig.Run([&] { rig.d.CommandLoad(); }, "NOSUCH{Enter}");
    EXPECT_EQ(rig.Message(), "Screen NOSUCH.SCR Not Found");
    EXPECT_EQ(rig.console.video().at(25, 16).attribute, 0x8F);
    EXPECT_TRUE(rig.d.messageShown);
    EXPECT_EQ(rig.console.bells.size(), 1u);
    EXPECT_EQ(rig.Text(3, 1, 4), "kept");
    EXPECT_EQ(rig.d.screenName, "NOSUCH");
}

TEST(ScreenFiles, AShortScreenIsNotFoundAndAMissingSystemKeepsTheOld) {
    ScratchDir dir;
    ASSERT_TRUE(TryReplaceFile("SHORT.SCR", Bytes(3839, ' ')));
    DesignerRig rig;
    rig.d.screen.WriteAt(3, 1, "kept", kNormalAttr);
    rig.Run([&] { rig.d.CommandLoad(); }, "SHORT{Enter}");
    EXPECT_EQ(rig.Message(), "Screen SHORT.SCR Not Found");
    EXPECT_EQ(rig.Text(3, 1, 4), "kept");

    // A screen image alone: no fields, and the system definition stays what it was.
    ASSERT_TRUE(TryReplaceFile("BARE.SCR", Bytes(3840, 'b')));
    rig.d.system.systemName = "MINE    ";
    rig.Run([&] { rig.d.CommandLoad(); }, "BARE    ");
    EXPECT_EQ(rig.Text(3, 1, 4), "bbbb");
    EXPECT_EQ(rig.d.fieldTable.fieldCount, 0);
    EXPECT_EQ(rig.d.system.systemName, "MINE    ");
    EXPECT_EQ(rig.Message(), "");
}

TEST(ScreenFiles, AScreenThatCannotBeWrittenStopsTheSave) {
    ScratchDir dir;
    DesignerRig rig;
    PaintMemberScreen(rig);
    rig.d.params.screenPath = "NOSUCH\\";
    rig.d.changed = true;
    rig.Run([&] { rig.d.CommandSave(); }, "MEMBERS{Enter}");
    EXPECT_EQ(rig.Message(), "Error saving Screen MEMBERS.SCR");
    EXPECT_EQ(rig.console.video().at(25, 16).attribute, 0x8F);
    EXPECT_TRUE(rig.d.messageShown);
    EXPECT_EQ(rig.console.bells.size(), 1u);
    EXPECT_TRUE(rig.d.changed);
    // QF.PRM already names the screen; nothing after the image is written.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"QF.PRM"});
}

TEST(ScreenFiles, LoadAsksBeforeDiscardingChanges) {
    ScratchDir dir;
    DesignerRig saver;
    PaintMemberScreen(saver);
    saver.Run([&] { saver.d.CommandSave(); }, "MEMBERS{Enter}");
    DesignerRig rig;
    rig.d.screen.WriteAt(3, 1, "unsaved", kNormalAttr);
    rig.d.changed = true;
    rig.Run([&] { rig.d.CommandLoad(); }, "MEMBERS{Enter}{Enter}");
    EXPECT_EQ(rig.Text(3, 1, 7), "unsaved");
    rig.Run([&] { rig.d.CommandLoad(); }, "{Enter}Y");
    EXPECT_EQ(rig.Text(1, 30, 44), "MEMBERSHIP LIST");
}

struct NameCase {
    const char* typed;
    bool accepted;
    const char* message;
};

TEST(ScreenFiles, ScreenNameDialogue) {
    const NameCase cases[] = {
        {"ab{Enter}", true, ""},
        {"A.B{Enter}", false, "Extention not allowed"},
        {"B:{Enter}", false, ""},
        {"        ", false, ""},
        {"AB{Esc}", false, ""},
        {"AB{Up}", false, ""},
    };
    for (const NameCase& c : cases) {
        DesignerRig rig;
        std::string fileName;
        bool accepted = false;
        rig.Then([&] {
            EXPECT_EQ(rig.Message(), "Enter screen name:");
            EXPECT_EQ(rig.Cursor(), (CellPosition{25, 36}));
            return c.typed;
        });
        rig.Run([&] { accepted = EnterScreenName(rig.d, fileName); }, "");
        EXPECT_EQ(accepted, c.accepted) << c.typed;
        EXPECT_EQ(rig.Message(), c.message) << c.typed;
        if (accepted) {
            EXPECT_EQ(rig.d.screenName, "AB");
            EXPECT_EQ(fileName, "AB.SCR");
        } else {
            EXPECT_EQ(rig.d.screenName, "") << c.typed;
        }
    }
}

TEST(ScreenFiles, OverwriteIsAskedOnlyForANewName) {
    ScratchDir dir;
    DesignerRig other;
    other.d.screen.WriteAt(1, 1, "other", kNormalAttr);
    other.Run([&] { other.d.CommandSave(); }, "OTHER{Enter}");
    const Bytes otherScreen = FileBytes("OTHER.SCR");

    DesignerRig rig;
    PaintMemberScreen(rig);
    rig.Run([&] { rig.d.CommandSave(); }, "MEMBERS{Enter}");
    rig.Run([&] { rig.d.CommandSave(); }, "{Enter}");
    EXPECT_FALSE(rig.scriptRanOut);  // the same name again: no question read

    rig.Then([&] {
        EXPECT_EQ(rig.Message(), "Overwrite file?  N");
        EXPECT_EQ(rig.Cursor(), (CellPosition{25, 33}));
        return "{Enter}";
    });
    rig.Run([&] { rig.d.CommandSave(); }, "OTHER  {Enter}");
    EXPECT_EQ(FileBytes("OTHER.SCR"), otherScreen);
    EXPECT_TRUE(rig.console.bells.empty());

    rig.Run([&] { rig.d.CommandSave(); }, "{Enter}Y");
    EXPECT_NE(FileBytes("OTHER.SCR"), otherScreen);
    EXPECT_EQ(rig.d.loadedName, "OTHER");
}

// A new design saved under the name of an existing screen must not replace it unasked:
// at start-up the last saved name is offered, and after Clear the loaded name stays.
TEST(ScreenFiles, ANewDesignAsksBeforeReplacingAnExistingScreen) {
    ScratchDir dir;
    {
        DesignerRig first;
        PaintMemberScreen(first);
        first.Run([&] { first.d.CommandSave(); }, "MEMBERS{Enter}");
    }
    const Bytes saved = FileBytes("MEMBERS.SCR");
    ASSERT_EQ(saved.size(), 3840u);

    struct Case {
        const char* how;
        std::function<void(DesignerRig&)> reach;
    };
    const Case cases[] = {
        {"started afresh",
         [](DesignerRig& rig) {
             rig.console.addKeys("x");  // the title screen's key
             rig.d.RunUntilScriptEnds();
         }},
        {"loaded, then cleared",
         [](DesignerRig& rig) {
             rig.Run([&] { rig.d.CommandLoad(); }, "MEMBERS{Enter}");
             rig.d.Clear();
         }},
    };
    for (const Case& c : cases) {
        DesignerRig rig;
        c.reach(rig);
        ASSERT_EQ(rig.d.screenName, "MEMBERS") << c.how;
        rig.d.screen.WriteAt(10, 1, "a new design", kNormalAttr);
        rig.Then([&] {
            EXPECT_EQ(rig.Message(), "Overwrite file?  N") << c.how;
            return "{Enter}";
        });
        rig.Run([&] { rig.d.CommandSave(); }, "{Enter}");
        EXPECT_FALSE(rig.scriptRanOut) << c.how;
        EXPECT_EQ(FileBytes("MEMBERS.SCR"), saved) << c.how;
    }
}

TEST(ScreenFiles, DeletedFieldsStayDeleted) {
    ScratchDir dir;
    DesignerRig rig;
    PaintMemberScreen(rig);
    rig.Run([&] { rig.d.CommandSave(); }, "MEMBERS{Enter}");
    DesignerRig loaded;
    loaded.Run([&] { loaded.d.CommandLoad(); }, "MEMBERS{Enter}");
    ASSERT_EQ(loaded.d.fieldTable.fieldCount, 3);
    while (loaded.d.fieldTable.fieldCount > 0) {
        const FieldDef& f = loaded.d.fieldTable.slot(1);
        loaded.d.SetCursor(f.row, f.column);
        loaded.d.DeleteChar();
    }
    loaded.Run([&] { loaded.d.CommandSave(); }, "{Enter}");
    EXPECT_EQ(FileBytes("MEMBERS.FLD").size(), 0u);
    EXPECT_TRUE(FileExists("MEMBERS.FLD"));

    DesignerRig again;
    again.Run([&] { again.d.CommandLoad(); }, "MEMBERS{Enter}");
    EXPECT_EQ(again.d.fieldTable.fieldCount, 0);
    for (int row = 1; row <= 24; ++row)
        EXPECT_EQ(again.Text(row, 1, 80).find('\xFE'), std::string::npos) << row;
}

TEST(ScreenFiles, PathErrorsAreReportedAndSaveGoesOn) {
    ScratchDir dir;
    DesignerRig rig;
    PaintMemberScreen(rig);
    rig.d.params.outputPath = "NOPE\\";
    rig.d.waitSeconds = 3;
    rig.Then([&] {
        EXPECT_EQ(rig.Message(), "Invalid Path NOPE\\");
        EXPECT_EQ(rig.console.video().at(25, 16).attribute, 0x0F);
        EXPECT_EQ(rig.console.bells.size(), 1u);
        return "";
    });
    rig.Run([&] { rig.d.CommandSave(); }, "MEMBERS{Enter}");
    EXPECT_FALSE(rig.scriptRanOut);
    EXPECT_EQ(rig.console.nowMs, 3000);  // the tone lasts the wait
    EXPECT_FALSE(FileExists("NOPE\\MEMBERS.BIN"));
    EXPECT_TRUE(FileExists("MEMBERS.Spr"));
    EXPECT_TRUE(FileExists("MEMBERS.SPM"));

    // Any other failure, here a directory where the screen text should go.
    DesignerRig other;
    PaintMemberScreen(other);
    std::filesystem::create_directory("SECOND.Spr");
    other.d.waitSeconds = 1;
    other.Then([&] {
        EXPECT_EQ(other.Message(), "Invalid Path specified");
        return "";
    });
    other.Run([&] { other.d.CommandSave(); }, "SECOND{Enter}");
    EXPECT_FALSE(other.scriptRanOut);
    EXPECT_TRUE(FileExists("SECOND.BIN"));
    EXPECT_TRUE(FileExists("SECOND.FLD"));
}

// A full disk is no path error: the message names the file, and Save goes on.
TEST(ScreenFiles, AFullDiskIsReportedByTheFileName) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ScratchDir dir;
    std::filesystem::create_directory("OUT");  // its screen module is always full
    std::filesystem::create_symlink("/dev/full", "OUT/THIRD.BIN");
    DesignerRig full;
    PaintMemberScreen(full);
    full.d.params.outputPath = "OUT\\";
    full.d.waitSeconds = 1;
    full.Then([&] {
        EXPECT_EQ(full.Message(), "Error writing OUT\\THIRD.BIN");
        EXPECT_EQ(full.console.bells.size(), 1u);
        return "";
    });
    full.Run([&] { full.d.CommandSave(); }, "THIRD{Enter}");
    EXPECT_FALSE(full.scriptRanOut);
    EXPECT_TRUE(FileExists("THIRD.Spr"));
    EXPECT_TRUE(FileExists("THIRD.SPM"));
}

TEST(ScreenFiles, AFailedWriteIsFatalAndLeavesTheOlderFiles) {
    ScratchDir dir;
    DesignerRig rig;
    PaintMemberScreen(rig);
    rig.Run([&] { rig.d.CommandSave(); }, "MEMBERS{Enter}");
    const Bytes firstSystem = FileBytes("MEMBERS.SPM");
    // A directory where the field file goes cannot be replaced.
    ASSERT_TRUE(DeleteFile("MEMBERS.FLD"));
    std::filesystem::create_directory("MEMBERS.FLD");
    rig.d.system.systemName = "SECOND  ";
    try {
        rig.Run([&] { rig.d.CommandSave(); }, "{Enter}");
        ADD_FAILURE() << "the Save went on";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), kAccessDenied);
    }
    EXPECT_EQ(FileBytes("MEMBERS.SPM"), firstSystem);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"MEMBERS.BIN", "MEMBERS.FLD", "MEMBERS.SCR", "MEMBERS.SPM",
                                            "MEMBERS.Spr", "QF.PRM"}));
}

TEST(ScreenFiles, DirListsEightNamesALine) {
    ScratchDir dir;
    for (const char* name : {"A", "BB", "CCC", "D", "E", "F", "G", "H", "NINTH"})
        ASSERT_TRUE(TryReplaceFile(std::string(name) + ".SCR", Bytes(3840, ' ')));
    ASSERT_TRUE(TryReplaceFile("notes.txt", Bytes{1}));
    DesignerRig rig;
    rig.d.screen.WriteAt(5, 1, "canvas", kNormalAttr);
    rig.d.SetCursor(5, 3);
    rig.Then([&] {
        EXPECT_EQ(rig.Text(1, 1, 26), "Directory Listing of *.SCR");
        EXPECT_EQ(rig.Text(2, 1, 80), std::string(80, ' '));
        EXPECT_EQ(rig.Text(3, 1, 80), "A         BB        CCC       D         E         F         G         H         ");
        EXPECT_EQ(rig.Text(4, 1, 10), "NINTH     ");
        EXPECT_EQ(rig.Message(), "Press any key to continue");
        return "x";
    });
    rig.Run([&] { rig.d.CommandDir(); }, "");
    EXPECT_EQ(rig.Text(5, 1, 6), "canvas");
    EXPECT_EQ(rig.Cursor(), (CellPosition{5, 3}));
}

TEST(ScreenFiles, DosRunsTheUsersShell) {
    DesignerRig rig;
    rig.d.screen.WriteAt(5, 1, "canvas", kNormalAttr);
    rig.console.childHandler = [&](const std::vector<std::string>& argv) {
        EXPECT_EQ(argv, std::vector<std::string>{UserShell()});
        EXPECT_EQ(rig.Text(1, 1, 29), "To return to qFORM type exit ");
        return 0;
    };
    rig.Run([&] { rig.d.CommandDos(); }, "");
    EXPECT_EQ(rig.console.children.size(), 1u);
    // The shell runs on the terminal's own screen: the hint must reach it too.
    EXPECT_EQ(rig.console.outsideText, "To return to qFORM type exit\n");
    EXPECT_EQ(rig.Text(5, 1, 6), "canvas");

    DesignerRig broken;
    broken.console.childHandler = [](const std::vector<std::string>&) { return -1; };
    broken.Then([&] {
        EXPECT_EQ(broken.Message(), "Shell not working");
        return "x";
    });
    broken.Run([&] { broken.d.CommandDos(); }, "");
    EXPECT_FALSE(broken.scriptRanOut);
}

}  // namespace
}  // namespace qf
