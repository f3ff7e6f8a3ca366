// ST2, ADD, UPD and HLP: the procedures with which the application's user adds,
// browses, edits, deletes, filters and finds records, and the help text of the browse.
#include <string>

#include "common/text_util.h"
#include "compiler/generators.h"

namespace qf {

void GenerateST2(ProgramWriter& w, const Compilation& c) {
    w.BeginModule("ST2");
    w.EmitLine("PARAMETERS Num2,Str2");
    w.EmitHeader(c.bareName + ".ST2", "Return a 1 or 2 digit number");
    w.Emit(R"(
        IF Num2 < 10
           STORE STR(Num2,1) TO Str2
        ELSE
           STORE STR(Num2,2) TO Str2
        ENDIF
    )");
    w.EndModule();
}

namespace {

// The test after ADD's READ that the user typed something: the first field's variable
// differs from its initial value, or from the empty value of its type.
std::string FirstFieldChangedTest(const FieldDef& first) {
    const std::string variable = "MA_" + first.fieldName.str();
    const std::string initial = Trim(first.initialValue);
    // dBASE compares no logical values: a logical differs from its start when exactly
    // one of the two is true.
    if (first.fieldType == "L") {
        if (initial.empty()) return "IF " + variable;
        return "IF (" + variable + " .AND. .NOT. (" + initial + ")) .OR. (.NOT. " + variable + " .AND. (" + initial +
               "))";
    }
    if (!initial.empty()) return "IF " + variable + " <> " + initial;
    if (first.fieldType == "D") return "IF DTOC(" + variable + ") <> \"  /  /  \"";
    if (first.fieldType == "N") return "IF " + variable + " <> 0";
    return "IF " + variable + " <> \" \"";
}

bool HasEmptyValue(const FieldDef& field) {
    return field.fieldType == "C" || field.fieldType == "D" || field.fieldType == "N" || field.fieldType == "L";
}

// The memo GETs of the fields, in table order.
TemplateBlock MemoGets(const Compilation& c) {
    TemplateBlock gets;
    for (int n = 1; n <= c.fields.fieldCount; ++n)
        if (c.fields.slot(n).fieldType == "M") gets.push_back(MemoGetLine(c.fields.slot(n)));
    return gets;
}

// A memo is written into its record, so Add types a new record past the last one
// (where FMT leaves the memo out) and edits its memos once it is appended. The record
// shown before Add is shown again after it, or the last one added.
struct AddMemoSteps {
    TemplateBlock start, pastTheLast, edit, end;
};
AddMemoSteps MemoStepsOf(const Compilation& c) {
    TemplateBlock gets = MemoGets(c);
    if (gets.empty()) return {};
    TemplateBlock edit{"STORE RECNO() TO MH_Rec", "@24,0 SAY SPACE(78)",
                       "@24,0 SAY \"Ctrl PgDn to write the notes, Enter to go on\""};
    edit.insert(edit.end(), gets.begin(), gets.end());
    edit.insert(edit.end(), {"READ", "@24,0 SAY SPACE(78)"});
    return {{"STORE RECNO() TO MH_Rec"},
            {"GOTO BOTTOM", "IF .NOT. EOF()", "   SKIP", "ENDIF"},
            edit,
            {"IF MH_Rec <= RECCOUNT()", "   GOTO MH_Rec", "ENDIF"}};
}

}  // namespace

// ADD and UPD's Edit calculate before they check and before they store: an edit rule
// may name a calculated value (MA_PAID > MA_DUES), and a display field that is
// calculated is stored with the value the screen shows. VAL clears MH_Valid when the
// user gives up a refused value with Esc: Add then appends nothing, Edit stores nothing.
bool GenerateADD(ProgramWriter& w, const Compilation& c) {
    const FieldDef& first = c.fields.slot(1);
    const AddMemoSteps memo = MemoStepsOf(c);
    w.BeginProcedure("ADD", "Add New Records to file");
    w.Emit({}, {{"screen", DataEntryScreen(c)}, {"memoStart", memo.start}, {"pastTheLast", memo.pastTheLast}}, R"(
        STORE " " TO MH_Wait
        $screen$
        $memoStart$
        DO WHILE .T.
           DO INT
           $pastTheLast$
           DO FMT
           @24,0 SAY SPACE(78)
           @24,0 SAY "Press Ctrl End without entering data to exit"
           READ
    )");
    if (!HasEmptyValue(first)) {
        // A memo field has no variable to test: the application could not tell an
        // empty screen from a new record.
        w.IndentIn();
        w.EmitLine("First field cannot be memo field.");
        w.IndentOut();
        w.Report("First field cannot be memo field!\n");
        w.Report("Please fix and recompile.\n");
        return false;
    }
    w.Emit({{"test", FirstFieldChangedTest(first)}}, {{"memoEdit", memo.edit}, {"memoEnd", memo.end}}, R"(
           $test$
              DO CAL
              STORE .T. TO MH_Valid
              DO VAL
              IF .NOT. MH_Valid
                 STORE " " TO MH_Wait
                 @24,0 SAY SPACE(78)
                 @24,0 SAY "Record not added! Press any key to continue"
                 @24,45 GET MH_Wait
                 READ
                 LOOP
              ENDIF
              @24,0 SAY SPACE(79)
              APPEND BLANK
              DO CAL
              DO REP
              $memoEdit$
              @24,0 SAY "Press any key to continue"
              @24,30 GET MH_Wait
              READ
           ELSE
             EXIT
           ENDIF
        ENDDO
        $memoEnd$
        RELEASE MH_Wait
    )");
    w.EndProcedure();
    return true;
}

void GenerateUPD(ProgramWriter& w, const Compilation& c) {
    w.BeginProcedure("UPD", "Search,Update,Edit,Find,Print,Examine file");
    w.Emit({}, {{"screen", DataEntryScreen(c)}}, R"(
        STORE "N" TO MH_Function
        STORE "N" TO MH_Answer
        STORE SPACE(65) TO MH_Filt
        STORE "Next" TO MH_LMenu1
        STORE "Prev" TO MH_LMenu2
        STORE "Top " TO MH_LMenu3
        STORE "Bot " TO MH_LMenu4
        STORE "Quit" TO MH_LMenu5
        STORE "Edit" TO MH_LMenu6
        STORE "Set " TO MH_LMenu7
        STORE "List" TO MH_LMenu8
        STORE "Find" TO MH_LMenu9
        STORE "Help" TO MH_LMenu10
        STORE "Del " TO MH_LMenu11
        STORE 11 TO MH_Lopts
        $screen$
        DO WHILE .T.
           DO STO
           DO DIS
           DO CAL
           IF LEN(TRIM(MH_Filt)) = 0
              @24,55 SAY "    "
           ELSE
              @24,55 SAY "FILT"
           ENDIF
           IF Deleted()
              @24,60 SAY "DEL"
           ELSE
              @24,60 SAY "   "
           ENDIF
           @24,65 SAY Ltrim(Str(RECNO()))+"/"+Ltrim(STR(RECCOUNT()))+"     "
           STORE 1 TO MH_Lcho
           @24,0 SAY SPACE(55)
           STORE 0 TO MH_Col
           STORE "1" TO MH_Sub
           @24,0 SAY "Next Prev Top  Bot  Quit Edit Set  List Find Help Del"
           STORE 1 TO MH_Lcho
           STORE "1" TO MH_Sub
           STORE 0 TO MH_Sel
           @24,(MH_Lcho-1)*5 GET MH_Lmenu1
           CLEAR GETS
           STORE " " TO MH_Function
           DO WHILE MH_Function = " "
              STORE 0 TO MH_Sel
              DO WHILE MH_Sel=0
                 STORE INKEY() TO MH_Sel
              ENDDO
              IF MH_Sel = 32
                 @24,(MH_Lcho-1)*5 SAY MH_Lmenu&MH_Sub
                 IF MH_Sel=4 .OR. MH_Sel = 32
                    STORE MH_Lcho+1 TO MH_Lcho
                 ENDIF
                 IF MH_Lcho> 11
                    STORE 1 TO MH_Lcho
                 ENDIF
                 DO St2 WITH MH_Lcho,MH_Sub
                 @24,(MH_Lcho-1)*5 GET MH_Lmenu&MH_Sub
                 CLEAR GETS
                 LOOP
              ENDIF
              STORE AT(UPPER(CHR(MH_Sel)),"NPTBQESLFHD") TO MH_Lcho1
              IF MH_Lcho1 # 0
                 @24,0 SAY "Next Prev Top  Bot  Quit Edit Set  List Find Help Del"
                 DO St2 WITH MH_Lcho1,MH_Sub
                 STORE MH_Lcho1 TO MH_Lcho
                 @24,(MH_Lcho-1)*5 GET MH_Lmenu&MH_Sub
                 CLEAR GETS
                 STORE UPPER(CHR(MH_Sel)) TO MH_Function
                 EXIT
              ENDIF
              IF MH_Sel = 13
                 DO St2 WITH MH_Lcho, MH_Sub
                 STORE LEFT(MH_Lmenu&MH_Sub,1) TO MH_Function
              ENDIF
           ENDDO
           DO CASE
              CASE UPPER(MH_Function) = "N"
              IF .NOT. EOF() 
                  Skip 1
                  IF EOF()
                     Skip -1
                   ENDIF
              ENDIF
              LOOP
              CASE UPPER(MH_Function) = "P"
              IF .NOT. BOF()
                 SKIP -1
              ENDIF
              LOOP
              CASE UPPER(MH_Function) = "E"
                 IF EOF()
                    STORE " " TO MH_Answer
                    @24,0 SAY SPACE(78)
                    @24,0 SAY "No record to edit! Press any key to continue"
                    @24,45 GET MH_Answer
                    READ
                    LOOP
                 ENDIF
                 DO STO
                 DO FMT
                 READ
                 DO CAL
                 STORE .T. TO MH_Valid
                 DO VAL
                 IF .NOT. MH_Valid
                    STORE " " TO MH_Answer
                    @24,0 SAY SPACE(78)
                    @24,0 SAY "Edit abandoned! Press any key to continue"
                    @24,42 GET MH_Answer
                    READ
                    LOOP
                 ENDIF
                 DO CAL
                 DO REP
                 LOOP
              CASE UPPER(MH_Function) = "T"
                   GOTO TOP
                   LOOP
              CASE UPPER(MH_Function) = "B"
                   GOTO BOTTOM
                   LOOP
              CASE UPPER(MH_Function) = "D"
                 STORE "N" TO MH_Answer
                 @24,0 SAY SPACE(78)
                 IF  DELETED()
                     @24,0 SAY "Recall this record?"
                 ELSE
                     @24,0 SAY "Delete this record?"
                 ENDIF
                 @24,22 GET MH_Answer
                 READ
                 IF UPPER(MH_Answer) = "Y"
                    IF DELETED()
                       RECALL
                    ELSE
                       DELETE
                    ENDIF
                 ENDIF
                 LOOP
              CASE UPPER(MH_Function) = "S"
                 STORE "N" TO MH_Answer
                 STORE MH_Filt TO MH_FiltH
                 @24,0 SAY SPACE(78)
                 @24,0 SAY "FILTER: "
                 @24,9 GET MH_Filt
                 READ
                 @24,0 SAY SPACE(78)
                 IF LEN(TRIM(MH_Filt)) # 0 .AND. TYPE(TRIM(MH_Filt)) <> "L"
                    STORE MH_FiltH TO MH_Filt
                    @24,0 SAY "The filter is not a condition on the fields! Press any key"
                    @24,60 GET MH_Answer
                    READ
                    LOOP
                 ENDIF
                 IF MH_Filt <> MH_FiltH
                    SET FILTER TO &MH_Filt
                    GOTO TOP
                    CLEAR
                 $screen$
                 ENDIF
                 IF EOF()
                    @24,0 SAY "Nothing matches filter! Press any key to continue"
                    @24,50 GET MH_Answer
                    READ
                 ENDIF
                 LOOP
              CASE UPPER(MH_Function) = "F"
                   DO FND
                   LOOP
              CASE UPPER(MH_Function) = "Q"
                   EXIT
              CASE UPPER(MH_Function) = "L"
                   SET DEVICE TO PRINT
                   DO DIS
                   SET DEVICE TO SCREEN
                   LOOP
              CASE UPPER(MH_Function)="H"
                   DO HLP WITH 2
              $screen$
                   LOOP
              ENDCASE
           STORE "N" TO MH_Function
        ENDDO
        SET FILTER TO
        RELEASE MH_Function,MH_Answer
    )");
    w.EndProcedure();
}

void GenerateHLP(ProgramWriter& w, const Compilation& c) {
    const std::string noun = Trim(c.file().recordNoun);
    // The keys of UPD's light bar, by the record noun.
    const std::string helpLines[] = {
        "From the update screen, you can:",
        "",
        " N - Go to the next " + noun,
        " P - Go to the previous " + noun,
        " T - Go to the first " + noun,
        " B - Go to the last " + noun,
        " F - Find a " + noun + " by using the index",
        " S - Set a filter.  This will only display " + noun + "s",
        "     which meet some criteria you specified.",
        " L - Print a " + noun,
        " E - Change the data of a " + noun,
        " Q - Returns to the main menu",
        " D - Delete a " + noun + ", or recall a deleted one",
        " H - Show this help",
    };
    w.BeginModule("HLP");
    w.EmitLine("PARAMETERS What");
    w.EmitHeader(c.bareName + ".HLP", "Give general information");
    w.Emit(R"(
        CLEAR
        DO CASE
        CASE What = 1
             @1,1 SAY "Sorry, No help available"
        CASE What = 2
    )");
    int helpRow = 1;
    for (const std::string& text : helpLines)
        w.Emit({{"row", std::to_string(helpRow++)}, {"text", StringConstant(text)}}, "@$row$,1 SAY $text$");
    // WAIT, not READ: a READ without a GET returns at once and the help would be gone.
    w.Emit(R"(
        OTHERWISE
             @1,1 SAY "Sorry, No help available"
        ENDCASE
        @24,0 SAY SPACE(80)
        @24,0 SAY "Press any key to continue"
        WAIT ""
        @24,0 SAY SPACE(80)
    )");
    w.EndProcedure();
}

}  // namespace qf
