// VAVERE.PRG, the sort/select program: one straight program (a program run with DO holds
// no procedures in dBASE III) of its own VV_ variables, which are private to it. It keeps
// one record per sort name in VAVERE.DBF, indexed on the name by VAVERE.NDX:
//
//   SORTNAME C 8   the sort name that Report, Labels and Mail merge look up
//   SORTCRI  C 76  the selection criterion, a condition on the database (.T.: every record)
//   SORTNDX  C 8   the work file the selected records are sorted into (SORT TO)
//   SORTFRM  C 8   the report or label form
//   SORTF1-SORTF10 C 10  the sort fields, the fields in use first, the others blank
//   SORTO1-SORTO10 C 1   the order of each: A (ascending), D (descending) or C (ascending,
//                        ignoring case: SORT's /C); A when unused
//
// The sort fields are checked against the structure of the application database, read
// at run time (COPY TO ... STRUCTURE EXTENDED into VVSTRU.DBF, kept open in area J), so
// the list the user chooses from is the database's own. VAVERE.DBF is open in area I,
// where the output procedures open it too.
#include "compiler/vavere_program.h"

#include <set>
#include <string>
#include <vector>

#include "common/edit_rule.h"
#include "common/text_util.h"
#include "compiler/generators.h"

namespace qf {

namespace {

constexpr int kSortFields = 10;
constexpr int kSlotsPerRow = 5;
constexpr int kSlotWidth = 16;  // the number, the field, "/" and the order
constexpr int kFirstSlotRow = 11;
constexpr int kListHeadingRow = 14;
constexpr int kFirstListRow = 15;
constexpr int kLastListRow = 23;
constexpr int kValueColumn = 23;
// What the names of the work file and the form are made of.
constexpr const char* kFileNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";

// "01" to "10": the suffix of the variables of sort field k (VV_F01, VV_O01).
std::string Suffix(int k) { return (k < 10 ? "0" : "") + std::to_string(k); }

// Where sort field k stands: its number at `column`, the name 3 further, the order 14.
struct Slot {
    int row;
    int column;
};
Slot SlotOf(int k) { return {kFirstSlotRow + (k - 1) / kSlotsPerRow, ((k - 1) % kSlotsPerRow) * kSlotWidth}; }

// A memory variable of the form: where it is edited and with which picture.
struct FormItem {
    int row;
    int column;
    std::string variable;
    std::string picture;  // PICTURE clause or empty
};

// In the order the GETs are read: the names, the criterion, then each sort field with
// its order.
std::vector<FormItem> FormItems() {
    const std::string fileName = "PICTURE \"!!!!!!!!\"";
    std::vector<FormItem> items = {
        {3, kValueColumn, "VV_Name", fileName},
        {4, kValueColumn, "VV_Ndx", fileName},
        {5, kValueColumn, "VV_Frm", fileName},
        {8, 2, "VV_Cri", ""},
    };
    for (int k = 1; k <= kSortFields; ++k) {
        const Slot slot = SlotOf(k);
        items.push_back({slot.row, slot.column + 3, "VV_F" + Suffix(k), "PICTURE \"!!!!!!!!!!\""});
        items.push_back({slot.row, slot.column + 14, "VV_O" + Suffix(k), "PICTURE \"!\""});
    }
    return items;
}

std::string At(int row, int column) { return "@" + std::to_string(row) + "," + std::to_string(column); }

// The form's variables shown (SAY) or edited (GET, with their pictures).
TemplateBlock FormLines(bool edited) {
    TemplateBlock lines;
    for (const FormItem& item : FormItems()) {
        std::string line = At(item.row, item.column) + (edited ? " GET " : " SAY ") + item.variable;
        if (edited && !item.picture.empty()) line += " " + item.picture;
        lines.push_back(line);
    }
    return lines;
}

// The lines that put one of the two screens up: the DB3+ module, else the @ SAY lines.
TemplateBlock ScreenLines(const Compilation& c, const std::string& module, const SayScreen& screen) {
    TemplateBlock painting;
    for (const SayLine& line : screen) painting.push_back(SayCommand(line));
    return ScreenShowing(c, module, painting);
}

// The sort fields of the record into the variables of the form.
TemplateBlock LoadSortFields() {
    TemplateBlock lines;
    for (const char* kind : {"F", "O"})
        for (int k = 1; k <= kSortFields; ++k)
            lines.push_back(std::string("STORE SORT") + kind + std::to_string(k) + " TO VV_" + kind + Suffix(k));
    return lines;
}

// The fields of VAVERE.DBF, in the order of the file.
struct DbfField {
    std::string name;
    std::string type;
    int length;
};
std::vector<DbfField> SelectionFields() {
    std::vector<DbfField> fields = {
        {"SORTNAME", "C", 8}, {"SORTCRI", "C", 76}, {"SORTNDX", "C", 8}, {"SORTFRM", "C", 8}};
    for (int k = 1; k <= kSortFields; ++k) fields.push_back({"SORTF" + std::to_string(k), "C", 10});
    for (int k = 1; k <= kSortFields; ++k) fields.push_back({"SORTO" + std::to_string(k), "C", 1});
    return fields;
}

// The structure records that CREATE VAVERE FROM reads.
TemplateBlock StructureRecords() {
    TemplateBlock lines;
    for (const DbfField& field : SelectionFields()) {
        lines.push_back("APPEND BLANK");
        lines.push_back("REPLACE FIELD_NAME WITH \"" + field.name + "\", FIELD_TYPE WITH \"" + field.type +
                        "\", FIELD_LEN WITH " + std::to_string(field.length) + ", FIELD_DEC WITH 0");
    }
    return lines;
}

// REPLACE lines of the sort fields, five to a line.
TemplateBlock ReplaceSortFields() {
    TemplateBlock lines;
    for (const char* kind : {"F", "O"})
        for (int first = 1; first <= kSortFields; first += kSlotsPerRow) {
            std::vector<std::string> parts;
            for (int k = first; k < first + kSlotsPerRow; ++k)
                parts.push_back(std::string("SORT") + kind + std::to_string(k) + " WITH VV_" + kind + Suffix(k));
            lines.push_back("REPLACE " + Join(parts, ", "));
        }
    return lines;
}

// The files a sorted work file must not replace: the application's database, the
// databases its fields belong to and look values up in, and the program's own. Only
// names a work file can have (the letters, digits and _ of FileNameCheck) are listed,
// in "|NAME|NAME|" lists of at most kListRoom characters, one check for each.
TemplateBlock ProtectedFileChecks(const Compilation& c) {
    constexpr std::size_t kListRoom = 160;
    std::set<std::string> names = {"VAVERE", "VVSTRU", ToUpper(Trim(c.file().databaseName.str()))};
    for (int n = 1; n <= c.fields.fieldCount; ++n) {
        const FieldDef& field = c.fields.slot(n);
        names.insert(ToUpper(Trim(field.fileName.str())));
        const EditRule rule = ReadEditRule(field.editRule.str());
        if (rule.kind == EditRule::Kind::Find && !rule.checksNothing)
            names.insert(ToUpper(Trim(LookupFilesOf(rule.argument).database)));
    }
    std::vector<std::string> lists;
    for (const std::string& name : names) {
        if (name.empty() || name.find_first_not_of(kFileNameCharacters) != std::string::npos) continue;
        if (lists.empty() || lists.back().size() + name.size() + 1 > kListRoom) lists.push_back("|");
        lists.back() += name + "|";
    }
    const std::string message = "\"The work file would replace the database \"+TRIM(VV_Ndx)+\": choose another name\"";
    TemplateBlock lines;
    for (const std::string& list : lists) {
        const std::string test = "IF \"|\"+TRIM(VV_Ndx)+\"|\" $ \"" + list + "\"";
        lines.insert(lines.end(), {test, "   STORE " + message + " TO VV_Msg", "   LOOP", "ENDIF"});
    }
    return lines;
}

// The check that a file name typed into `variable` holds nothing a DOS name cannot.
TemplateBlock FileNameCheck(const std::string& variable, const std::string& message) {
    return {
        "STORE 1 TO VV_K",
        "DO WHILE VV_K <= LEN(TRIM(" + variable + "))",
        "   IF .NOT. (SUBSTR(" + variable + ",VV_K,1) $ \"" + std::string(kFileNameCharacters) + "\")",
        "      EXIT",
        "   ENDIF",
        "   STORE VV_K+1 TO VV_K",
        "ENDDO",
        "IF VV_K <= LEN(TRIM(" + variable + "))",
        "   STORE \"" + message + "\" TO VV_Msg",
        "   LOOP",
        "ENDIF",
    };
}

// Waits for one of `letters` (Esc counts as Q) and leaves it in `variable`. Keys
// outside the characters (function keys) are passed over.
TemplateBlock KeyChoice(const std::string& variable, const std::string& letters) {
    return {
        "STORE \" \" TO " + variable,
        "DO WHILE .T.",
        "   STORE INKEY() TO VV_Key",
        "   IF VV_Key = 27",
        "      STORE \"Q\" TO " + variable,
        "      EXIT",
        "   ENDIF",
        "   IF VV_Key > 0 .AND. VV_Key < 256",
        "      STORE UPPER(CHR(VV_Key)) TO " + variable,
        "      IF " + variable + " $ \"" + letters + "\"",
        "         EXIT",
        "      ENDIF",
        "   ENDIF",
        "ENDDO",
    };
}

TemplateBlock Concat(std::initializer_list<TemplateBlock> parts) {
    TemplateBlock lines;
    for (const TemplateBlock& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// Names read from the open database one after another into the rows of the list,
// `perRow` to a row `width` apart, while there is room; `condition` picks the records.
TemplateBlock ListLines(const std::string& heading, const std::string& name, const std::string& condition, int width,
                        int perRow) {
    const std::string lastColumn = std::to_string(2 + width * (perRow - 1));
    TemplateBlock body = {
        "   @VV_Row,VV_Col SAY " + name,
        "   STORE VV_Col+" + std::to_string(width) + " TO VV_Col",
        "   IF VV_Col > " + lastColumn,
        "      STORE 2 TO VV_Col",
        "      STORE VV_Row+1 TO VV_Row",
        "   ENDIF",
    };
    if (!condition.empty()) {
        for (std::string& line : body) line = "   " + line;
        body.insert(body.begin(), "   IF " + condition);
        body.push_back("   ENDIF");
    }
    return Concat({
        {"@" + std::to_string(kListHeadingRow) + ",2 SAY \"" + heading + "\"", "GO TOP",
         "STORE " + std::to_string(kFirstListRow) + " TO VV_Row", "STORE 2 TO VV_Col",
         "DO WHILE .NOT. EOF() .AND. VV_Row <= " + std::to_string(kLastListRow)},
        body,
        {"   SKIP", "ENDDO"},
    });
}

}  // namespace

const SayScreen& SortSelectScreen() {
    static const SayScreen screen = [] {
        SayScreen lines = {
            {1, 28, "Sort/Select Definitions"},
            {3, 2, "Sort Name..........:"},
            {3, 33, "the name Report, Labels and Mail merge ask for"},
            {4, 2, "Sorted Work File...:"},
            {4, 33, "the database the selected records go into"},
            {5, 2, "Report/Label Form..:"},
            {5, 33, "the .FRM or .LBL form of Report and Labels"},
            {7, 2, "Selection Criterion (a condition on the fields; .T. selects every record):"},
            {10, 2, "Sort Fields, each with A (ascending), D (descending) or C (ignoring case):"},
        };
        for (int row = kFirstSlotRow; row < kFirstSlotRow + kSortFields / kSlotsPerRow; ++row) {
            std::string text;
            for (int k = 1; k <= kSortFields; ++k) {
                const Slot slot = SlotOf(k);
                if (slot.row != row) continue;
                text = PadRight(text, slot.column) + PadLeft(std::to_string(k), 2);
                text = PadRight(text, slot.column + 13) + "/";
            }
            lines.push_back({row, 0, text});
        }
        return lines;
    }();
    return screen;
}

const SayScreen& SortWaitScreen() {
    static const SayScreen screen = {{12, 25, "Selecting records, please wait"}};
    return screen;
}

void GenerateVavereProgram(ProgramWriter& w, const Compilation& c) {
    const TemplateBlock screen = ScreenLines(c, "VAVERE", SortSelectScreen());
    const TemplateBlock paintList =
        Concat({screen, {"SELECT I"}, ListLines("Sort names defined:", "SORTNAME", "", 10, 8),
                {"IF VV_Row = " + std::to_string(kFirstListRow) + " .AND. VV_Col = 2",
                 "   " + At(kFirstListRow, 2) + " SAY \"none yet\"", "ENDIF"}});
    const TemplateBlock paintForm = Concat({
        screen,
        {"SELECT J"},
        ListLines("Fields to sort on (character, numeric and date fields of the database):", "FIELD_NAME",
                  "FIELD_TYPE $ \"CND\"", 11, 7),
        {"SELECT I"},
        FormLines(false),
    });
    const TemplateBlocks blocks = {
        {"structure", StructureRecords()},
        {"paintList", paintList},
        {"paintForm", paintForm},
        {"waitScreen", ScreenLines(c, "RAZEZAVU", SortWaitScreen())},
        {"listChoice", KeyChoice("VV_Action", "ACDQ")},
        {"formChoice", KeyChoice("VV_Choice", "SCEQ")},
        {"formGets", FormLines(true)},
        {"loadSortFields", LoadSortFields()},
        {"replaceSortFields", ReplaceSortFields()},
        {"workFileCharacters", FileNameCheck("VV_Ndx", "A work file name takes letters, digits and _ only")},
        {"protectedFiles", ProtectedFileChecks(c)},
        {"formCharacters", FileNameCheck("VV_Frm", "A form name takes letters, digits and _ only")},
    };
    std::vector<std::string> fieldVariables, orderVariables;
    for (int k = 1; k <= kSortFields; ++k) {
        fieldVariables.push_back("VV_F" + Suffix(k));
        orderVariables.push_back("VV_O" + Suffix(k));
    }
    const TemplateVars vars = {
        {"form", PadRight(c.bareName, 8)},
        {"nameGet", FormLines(true).front()},
        {"fieldVariables", Join(fieldVariables, ", ")},
        {"orderVariables", Join(orderVariables, ", ")},
    };

    w.EmitHeader("VAVERE.PRG", "Sort/Select Program");
    w.Emit(vars, blocks, R"dbf(
        SET TALK OFF
        SET SAFETY OFF
        *
        * The selection database, made the first time from the structure of the
        * application database (open in area A) with the fields of its own
        *
        IF .NOT. FILE("VAVERE.DBF")
           @24,0 SAY SPACE(78)
           @24,0 SAY "Creating the selection database VAVERE.DBF"
           SELECT A
           COPY TO VVSTRU STRUCTURE EXTENDED
           SELECT J
           USE VVSTRU
           ZAP
           $structure$
           USE
           SELECT I
           CREATE VAVERE FROM VVSTRU
           USE
        ENDIF
        SELECT I
        IF .NOT. FILE("VAVERE.NDX")
           USE VAVERE
           INDEX ON SORTNAME TO VAVERE
        ENDIF
        USE VAVERE INDEX VAVERE
        *
        * The fields of the application database, which the sort fields are chosen from
        *
        SELECT A
        COPY TO VVSTRU STRUCTURE EXTENDED
        SELECT J
        USE VVSTRU
        SELECT I
        DO WHILE .T.
           $paintList$
           @24,0 SAY SPACE(78)
           @24,0 SAY "A - Add   C - Change   D - Delete   Q - Return to the menu"
           $listChoice$
           IF VV_Action = "Q"
              EXIT
           ENDIF
           STORE 0 TO VV_Rec
           STORE SPACE(8) TO VV_Name
           STORE "SORTWORK" TO VV_Ndx
           STORE "$form$" TO VV_Frm
           STORE ".T."+SPACE(73) TO VV_Cri
           STORE SPACE(10) TO $fieldVariables$
           STORE "A" TO $orderVariables$
           *
           * Change and Delete: the sort name, until it is found or left blank
           *
           IF VV_Action <> "A"
              @24,0 SAY SPACE(78)
              IF VV_Action = "C"
                 @24,0 SAY "Sort name to change (left blank: back to the list)"
              ELSE
                 @24,0 SAY "Sort name to delete (left blank: back to the list)"
              ENDIF
              DO WHILE .T.
                 $nameGet$
                 READ
                 IF VV_Name = "        "
                    EXIT
                 ENDIF
                 SEEK VV_Name
                 IF .NOT. EOF()
                    EXIT
                 ENDIF
                 @24,0 SAY SPACE(78)
                 @24,0 SAY "Sort name "+TRIM(VV_Name)+" not found (left blank: back to the list)"
              ENDDO
              IF VV_Name = "        "
                 LOOP
              ENDIF
              STORE RECNO() TO VV_Rec
              STORE SORTCRI TO VV_Cri
              STORE SORTNDX TO VV_Ndx
              STORE SORTFRM TO VV_Frm
              $loadSortFields$
           ENDIF
           *
           * The definition: shown to be deleted, or edited until it is saved or left.
           * Each check that fails leaves its message in VV_Msg for row 24 and goes
           * back to the entries; the count of the records selected is shown on the
           * form painted again after the wait screen, until a key is pressed.
           *
           STORE .T. TO VV_Paint
           STORE .F. TO VV_Counted
           STORE "Enter the definition; Ctrl+End or PgDn when it is done" TO VV_Msg
           DO WHILE .T.
              IF VV_Paint
                 $paintForm$
                 STORE .F. TO VV_Paint
              ENDIF
              @24,0 SAY SPACE(78)
              IF LEN(VV_Msg) > 0
                 @24,0 SAY VV_Msg
              ENDIF
              IF VV_Action = "D"
                 @24,0 SAY SPACE(78)
                 @24,0 SAY "Delete the sort name "+TRIM(VV_Name)+"? (Y/N)"
                 STORE "N" TO VV_Ans
                 @24,40 GET VV_Ans PICTURE "!"
                 READ
                 IF VV_Ans = "Y"
                    GO VV_Rec
                    DELETE
                    PACK
                 ENDIF
                 EXIT
              ENDIF
              IF VV_Counted
                 STORE 0 TO VV_Key
                 DO WHILE VV_Key = 0
                    STORE INKEY() TO VV_Key
                 ENDDO
                 STORE .F. TO VV_Counted
              ELSE
                 $formGets$
                 READ
              ENDIF
              STORE "" TO VV_Msg
              @24,0 SAY SPACE(78)
              @24,0 SAY "S - Save   C - Count the records selected   E - Edit   Q - Leave unsaved"
              $formChoice$
              IF VV_Choice = "Q"
                 EXIT
              ENDIF
              IF VV_Choice = "E"
                 LOOP
              ENDIF
              IF LEN(TRIM(VV_Cri)) = 0
                 STORE ".T."+SPACE(73) TO VV_Cri
              ENDIF
              SELECT A
              IF TYPE(TRIM(VV_Cri)) <> "L"
                 SELECT I
                 STORE "The criterion is not a condition on the fields of the database" TO VV_Msg
                 LOOP
              ENDIF
              IF VV_Choice = "C"
                 $waitScreen$
                 STORE 0 TO VV_Count
                 COUNT FOR &VV_Cri TO VV_Count
                 SELECT I
                 STORE STR(VV_Count,7) TO VV_Msg
                 DO WHILE SUBSTR(VV_Msg,1,1) = " "
                    STORE SUBSTR(VV_Msg,2) TO VV_Msg
                 ENDDO
                 STORE "Records the criterion selects: "+VV_Msg+" (press any key)" TO VV_Msg
                 STORE .T. TO VV_Paint
                 STORE .T. TO VV_Counted
                 LOOP
              ENDIF
              SELECT I
              IF SUBSTR(VV_Name,1,1) = " "
                 STORE "Enter a sort name (it does not start with a blank)" TO VV_Msg
                 LOOP
              ENDIF
              IF VV_Name = "NOSORT  "
                 STORE "NOSORT is not a sort name: it tells Report, Labels and Mail merge not to sort" TO VV_Msg
                 LOOP
              ENDIF
              SEEK VV_Name
              IF .NOT. EOF() .AND. RECNO() <> VV_Rec
                 STORE "The sort name "+TRIM(VV_Name)+" is defined already" TO VV_Msg
                 LOOP
              ENDIF
              IF VV_Ndx = "        "
                 STORE "Enter the name of the sorted work file" TO VV_Msg
                 LOOP
              ENDIF
              $workFileCharacters$
              $protectedFiles$
              $formCharacters$
              *
              * Each sort field a field of the database that can be sorted on
              *
              SELECT J
              STORE 0 TO VV_K
              DO WHILE VV_K < 10 .AND. LEN(VV_Msg) = 0
                 STORE VV_K+1 TO VV_K
                 STORE SUBSTR(STR(100+VV_K,3),2) TO VV_N
                 STORE VV_F&VV_N TO VV_Field
                 IF VV_Field <> "          "
                    LOCATE FOR FIELD_NAME = VV_Field
                    DO CASE
                       CASE EOF()
                          STORE "The database has no field "+TRIM(VV_Field) TO VV_Msg
                       CASE .NOT. (FIELD_TYPE $$ "CND")
                          STORE TRIM(VV_Field)+" is a logical or memo field: it cannot be sorted on" TO VV_Msg
                       CASE .NOT. (VV_O&VV_N $$ "ACD")
                          STORE "The order of "+TRIM(VV_Field)+" is A (ascending), D (descending) or C (ignoring case)" TO VV_Msg
                    ENDCASE
                 ENDIF
              ENDDO
              SELECT I
              IF LEN(VV_Msg) > 0
                 LOOP
              ENDIF
              *
              * Saved with the sort fields in use first, in the order they were entered
              *
              STORE 0 TO VV_Used
              STORE 0 TO VV_K
              DO WHILE VV_K < 10
                 STORE VV_K+1 TO VV_K
                 STORE SUBSTR(STR(100+VV_K,3),2) TO VV_N
                 IF VV_F&VV_N <> "          "
                    STORE VV_Used+1 TO VV_Used
                    STORE SUBSTR(STR(100+VV_Used,3),2) TO VV_T
                    STORE VV_F&VV_N TO VV_F&VV_T
                    STORE VV_O&VV_N TO VV_O&VV_T
                 ENDIF
              ENDDO
              DO WHILE VV_Used < 10
                 STORE VV_Used+1 TO VV_Used
                 STORE SUBSTR(STR(100+VV_Used,3),2) TO VV_T
                 STORE SPACE(10) TO VV_F&VV_T
                 STORE "A" TO VV_O&VV_T
              ENDDO
              IF VV_Rec = 0
                 APPEND BLANK
              ELSE
                 GO VV_Rec
              ENDIF
              REPLACE SORTNAME WITH VV_Name, SORTCRI WITH VV_Cri, SORTNDX WITH VV_Ndx, SORTFRM WITH VV_Frm
              $replaceSortFields$
              EXIT
           ENDDO
        ENDDO
        *
        * Back to the menu with the application database selected
        *
        SELECT J
        USE
        ERASE VVSTRU.DBF
        SELECT I
        USE
        SELECT A
        RETURN
    )dbf");
}

}  // namespace qf
