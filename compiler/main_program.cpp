// The main program NAME.PRG: the dBASE environment, the database, and the light-bar
// main menu of the functions that were selected, until the user quits.
#include <algorithm>
#include <string>
#include <vector>

#include "common/text_util.h"
#include "compiler/generators.h"

namespace qf {

namespace {

// The options of the menu, in their order, as the module flags and the index select them.
std::vector<std::string> MenuOptions(const Compilation& c) {
    const std::string records = Trim(c.file().recordNoun) + "s";
    const std::string file = Trim(c.file().fileNoun);
    const struct {
        bool shown;
        std::string text;
    } options[] = {
        {c.flag(1), "A - Add new " + records},
        {c.flag(15), "U - Update, Edit, Scan, Find " + records},
        {c.flag(12), "R - Run Reports from your " + file},
        {c.flag(8), "L - Print Labels from your " + file},
        {c.flag(9), "M - Generate a Mail Merge file from your " + file},
        {c.indexed(), "I - Rebuild the index to your " + file},
        {true, "P - Remove Deleted records from your " + file},
        {c.flag(13), "S - Define Report/Label/Mailmerge sort/select"},
        {true, "Q - Quit to DOS"},
        {true, "D - Exit to Dbase"},
    };
    std::vector<std::string> shown;
    for (const auto& option : options)
        if (option.shown) shown.push_back(CutText(option.text, kWorkText));
    return shown;
}

struct Menu {
    std::vector<std::string> options;
    std::string letters;  // the first letter of every option: "AURLMIPSQD"
    std::size_t longest = 0;
    std::string column;  // (80 - longest) / 2
};

Menu BuildMenu(const Compilation& c) {
    Menu menu;
    menu.options = MenuOptions(c);
    for (const std::string& option : menu.options) {
        menu.letters += option.substr(0, 1);
        menu.longest = std::max(menu.longest, option.size());
    }
    menu.column = std::to_string((80 - menu.longest) / 2);
    return menu;
}

// The menu variables and the menu screen; written at start-up and again after the
// sort/select program, which has its own screens and variables.
TemplateBlock MenuSetup(const Compilation& c, const Menu& menu) {
    TemplateBlock lines;
    for (std::size_t k = 1; k <= menu.options.size(); ++k)
        lines.push_back("STORE " + StringConstant(menu.options[k - 1]) + " TO MH_Menu" + std::to_string(k));
    lines.push_back("STORE " + std::to_string(menu.options.size()) + " TO MH_Options");
    lines.push_back("STORE 1 TO MH_I");
    lines.push_back("STORE \"1\" TO MH_Sub");
    lines.push_back("STORE 0 TO MH_Col");
    lines.push_back("STORE " + std::to_string(menu.longest) + " TO MH_Col");
    for (std::string& line : MenuScreen(c)) lines.push_back(std::move(line));
    lines.push_back("CLEAR GETS");
    return lines;
}

TemplateBlock MenuRows(const Menu& menu) {
    TemplateBlock lines;
    for (std::size_t k = 1; k <= menu.options.size(); ++k)
        lines.push_back("@ " + std::to_string(k + 4) + "," + menu.column + " SAY " + StringConstant(menu.options[k - 1]));
    return lines;
}

// After a function the menu screen comes back.
TemplateBlock ReturnToMenu(const Compilation& c) {
    if (c.isDb3Plus()) return {"    CALL " + c.menuName, "     LOOP"};
    return {"    CLEAR", "    DO " + c.menuName, "     LOOP"};
}

TemplateBlock LoadModules(const Compilation& c) {
    if (!c.isDb3Plus()) return {};
    return {"LOAD " + c.bareName, "LOAD " + c.menuName, "LOAD ROZAV", "LOAD VAVERE", "LOAD RAZEZAVU"};
}

TemplateBlock OpenDatabase(const Compilation& c) {
    if (c.indexed()) return {"USE " + c.file().databaseName.str() + " INDEX " + c.file().indexName.str()};
    return {"USE " + c.file().databaseName.str()};
}

}  // namespace

void GenerateMainProgram(ProgramWriter& w, const Compilation& c) {
    const Menu menu = BuildMenu(c);
    const std::string fileNoun = Trim(c.file().fileNoun);
    const TemplateVars vars{
        {"name", c.bareName},
        {"column", menu.column},
        {"letters", menu.letters},
        {"titleColumn", std::to_string((75 - static_cast<int>(fileNoun.size())) / 2)},
        {"title", StringConstant(fileNoun + " main menu")},
    };
    const TemplateBlocks blocks{
        {"loadModules", LoadModules(c)}, {"openDatabase", OpenDatabase(c)},
        {"menuSetup", MenuSetup(c, menu)}, {"menuRows", MenuRows(menu)},
        {"backToMenu", ReturnToMenu(c)},
    };

    w.Create(c.params.outputPath.str() + c.definitionName + ".PRG");
    w.Report("Creating " + c.bareName + ".PRG" + " ");
    w.ResetLineCount();
    w.EmitHeader(c.bareName + ".PRG", "Main Program");
    w.Emit(vars, blocks, R"(
        * database: $name$
        SET STATUS OFF
        SET TALK OFF
        SET ECHO OFF
        SET BELL OFF
        SET HEADING OFF
        SET SAFETY OFF
        SET DEVICE TO SCREEN
        SET PROCEDURE TO $name$.PRC
        $loadModules$
        SELECT A
    )");
    if (c.indexed()) {
        w.Emit(vars, R"(
            IF .NOT. FILE("$name$.NDX")
                DO IND
            ENDIF
        )");
    }
    // The light bar: arrows and the space bar move it, a letter or Enter chooses.
    w.Emit(vars, blocks, R"(
        $openDatabase$
        SET FILTER TO
        DO PUB
        $menuSetup$
        DO WHILE .T.
           $menuRows$
           STORE " " TO MH_Function
           @ 24,0 SAY SPACE(78)
           @ 2,3 SAY DTOC(DATE())
           @ 2,$titleColumn$ SAY $title$
           @ 2,69 SAY Time()
           STORE "1" TO MH_Sub
           STORE 0 TO MH_Sel
           STORE 1 TO MH_Mline
           @5,$column$ GET MH_Menu1
           CLEAR GETS
           STORE " " TO MH_Function
           DO WHILE MH_Function = " "
              STORE 0 TO MH_Sel
              DO WHILE MH_Sel=0
                 STORE INKEY() TO MH_Sel
              ENDDO
              IF MH_Sel = 24 .OR. MH_Sel=5 .OR. MH_Sel=32
                 @MH_MLine+4,$column$ SAY MH_Menu&MH_Sub
                 IF MH_Sel = 24 .OR. MH_Sel = 32
                    STORE MH_MLine+1 TO MH_MLine
                 ELSE
                    STORE MH_MLine-1 TO MH_MLine
                 ENDIF
                 IF MH_MLine>MH_Options
                    STORE 1 TO MH_MLine
                 ENDIF
                 IF MH_MLine<1
                     STORE MH_Options TO MH_MLine
                 ENDIF
                 DO St2 WITH MH_Mline, MH_Sub
                 @MH_MLine+4,$column$ GET MH_Menu&MH_Sub
                 CLEAR GETS
                 LOOP
              ENDIF
              IF At(UPPER(CHR(MH_Sel)),"$letters$") # 0
                 @MH_MLine+4,$column$ SAY MH_Menu&MH_Sub
                 STORE  At(UPPER(CHR(MH_Sel)),"$letters$") TO MH_MLine
                 DO St2 WITH MH_Mline, MH_Sub
                 @MH_MLine+4,$column$ GET MH_Menu&MH_Sub
                 CLEAR GETS
                 STORE UPPER(CHR(MH_Sel)) TO MH_Function
              ENDIF
              IF MH_Sel = 13
                 DO St2 WITH MH_MLine, MH_Sub
                 STORE LEFT(MH_Menu&MH_Sub,1) TO MH_Function
              ENDIF
           ENDDO
           DO CASE
    )");

    // The functions, each only when its module was selected.
    struct Function {
        bool selected;
        const char* letter;
        const char* module;
    };
    const Function functions[] = {
        {c.flag(1), "A", "ADD"}, {c.flag(15), "U", "UPD"}, {c.flag(12), "R", "RPT"},
        {c.flag(9), "M", "MM"},  {c.flag(8), "L", "LAB"},
    };
    for (int step = 0; step < 2; ++step) w.IndentIn();
    for (const Function& function : functions) {
        if (!function.selected) continue;
        w.Emit({{"letter", function.letter}, {"module", function.module}}, blocks, R"(
            CASE UPPER(MH_Function)="$letter$"
                 DO $module$
            $backToMenu$
        )");
    }
    // The index is rebuilt in place; the start-up builds it only when it is missing.
    if (c.indexed()) {
        w.Emit(R"(
            CASE UPPER(MH_Function)="I"
                 REINDEX
                 LOOP
        )");
    }
    if (c.flag(6)) {
        w.Emit({}, blocks, R"(
            CASE UPPER(MH_Function)="H"
                 DO HLP WITH 1
            $backToMenu$
        )");
    }
    w.Emit(R"(
        CASE UPPER(MH_Function)="P"
           @24,0 SAY SPACE(78)
           @24,0 SAY "Delete all marked records"
           STORE "N" TO MH_Ans
           @24,30 GET MH_Ans
           READ
           IF  UPPER(MH_Ans) = "Y"
               PACK
           ENDIF
           RELEASE MH_Ans
           LOOP
        CASE UPPER(MH_Function)="Q"
             RELEASE MH_Function
             DO REL
             CLOSE DATABASES
             QUIT
    )");
    if (c.flag(13)) {
        w.Emit(vars, blocks, R"(
            CASE UPPER(MH_Function)="S"
               DO VAVERE
               $menuSetup$
               SET PROCEDURE TO $name$.PRC
               $openDatabase$
               LOOP
        )");
    }
    w.Emit(R"(
        CASE UPPER(MH_Function)="D"
           RELEASE MH_Function
           DO REL
           CLOSE DATABASES
           CLEAR
           RETURN
    )");
    for (int step = 0; step < 2; ++step) w.IndentOut();
    w.Emit(R"(
           ENDCASE
        ENDDO
        RETURN
    )");
    w.ReportLineCount();
    w.Close();
}

}  // namespace qf
