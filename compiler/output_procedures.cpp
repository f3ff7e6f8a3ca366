// RPT, LAB and MM: the procedures that print a report or label form, or write a
// mail-merge data file, from the database, optionally selected and sorted by a sort
// name of the selection database VAVERE.DBF.
#include <cctype>
#include <string>

#include "common/text_util.h"
#include "compiler/field_kinds.h"
#include "compiler/generators.h"

namespace qf {

namespace {

// The sort fields of the sort name, joined into MH_SRT ("NAME   /A,CITY   /D").
TemplateBlock SortList() {
    TemplateBlock lines;
    for (int k = 1; k <= 10; ++k) {
        const std::string n = std::to_string(k);
        lines.push_back("IF SORTF" + n + " <> \"       \"");
        if (k == 1)
            lines.push_back("   STORE            SORTF" + n + "+\"/\"+SORTO" + n + " TO MH_SRT");
        else
            lines.push_back("   STORE MH_Srt+\",\"+SORTF" + n + "+\"/\"+SORTO" + n + " TO MH_SRT");
        lines.push_back("   STORE .T. TO MH_NdxL");
        lines.push_back("ENDIF");
    }
    return lines;
}

// A criterion left blank selects every record: "FOR" with nothing after it is not a
// command.
const TemplateBlock kBlankCriterionSelectsAll = {
    "IF LEN(TRIM(MH_Cri)) = 0",
    "   STORE \".T.\" TO MH_Cri",
    "ENDIF",
};

struct FormOutput {
    const char* code;
    const char* description;
    const char* word;       // the command: REPORT FORM, LABEL FORM
    const char* extension;  // of the form file
};

constexpr FormOutput kReport{"RPT", "Report Module", "REPORT", ".FRM"};
constexpr FormOutput kLabel{"LAB", "Label Module", "LABEL", ".LBL"};

// RPT and LAB differ only in their command word and form file. SET ALTERNATE TO takes
// a file name alone: the selection goes with the form command. Output to the console
// waits for a key, or the menu would paint over it at once.
// NOSORT leaves the form entry at the form the compiler writes, named as the system.
// A console report starts on a cleared screen, not after the wait message of row 24.
void GenerateFormOutput(ProgramWriter& w, const Compilation& c, const FormOutput& form) {
    w.BeginModule(form.code);
    w.EmitHeader(c.bareName + form.code, form.description);
    w.Emit({{"word", form.word}, {"extension", form.extension}, {"form", PadRight(c.bareName, 8)}},
           {{"screen", OutputScreen(c)}, {"sortList", SortList()}, {"anyRecord", kBlankCriterionSelectsAll}},
           R"dbf(
        STORE .N. TO MH_Prt
        STORE .Y. TO MH_Con
        STORE .N. TO MH_Disk
        STORE "        " TO MH_Frm
        STORE ".T."+SPACE(73) TO MH_Cri
        STORE "             " TO MH_DFname
        $screen$
        @5,22 SAY MH_Prt
        @6,22 SAY MH_Con
        @7,22 SAY MH_Disk
        @7,42 SAY MH_DFname
        @9,15 SAY MH_Frm
        DO WHILE .T.
           @5,22 GET MH_Prt PICTURE "L"
           @6,22 GET MH_Con PICTURE "L"
           @7,22 GET MH_Disk PICTURE "L"
           @7,42 GET MH_Dfname PICTURE "!!!!!!!!!!!!!!"
           @9,15 GET MH_Frm PICTURE "!!!!!!!!"
           READ
           @24,0 SAY SPACE(78)
           IF MH_Prt .AND. MH_Con
              @24,0 SAY "You must only specify one output device"
              LOOP
           ENDIF
           IF MH_Prt .AND. MH_Disk
              @24,0 SAY "You must only specify one output device"
              LOOP
           ENDIF
           IF MH_Con .AND. MH_Disk
              @24,0 SAY "You must only specify one output device"
              LOOP
           ENDIF
           IF MH_Disk .AND. MH_Dfname = "          "
              @24,0 SAY "You must specify a disk file name"
              LOOP
           ENDIF
           IF MH_Frm = "        "
              @24,0 SAY "You must enter a sort name or 'NOSORT'"
              LOOP
           ENDIF
           EXIT
        ENDDO
        IF MH_Frm = "NOSORT  "
           STORE .F. TO MH_NdxL
           STORE "$form$" TO MH_Frm
           ELSE
           IF .NOT.(FILE("VAVERE.DBF") .AND. FILE("VAVERE.NDX"))
              @24,0 SAY SPACE(78)
              @24,0 SAY "VAVERE files not found"
              STORE " " TO MH_Ans
              @24,40 GET MH_Ans
              READ
              RETURN
           ENDIF
           SELE I
           USE VAVERE INDEX VAVERE
           SEEK MH_Frm
           IF EOF()
              @24,0 SAY SPACE(78)
              @24,0 SAY "Sort name not found on selection database (VAVERE.DBF)"
              STORE " " TO MH_Ans
              @24,40 GET MH_Ans
              READ
              SELE A
              RETURN
           ENDIF
           STORE SORTCRI TO MH_Cri
           STORE SORTNDX TO MH_NDX
           STORE SORTFRM TO MH_FRM
           STORE .F. TO MH_NdxL
           $sortList$
           USE
        ENDIF
        @16,13 GET MH_Frm
        @19,2  GET MH_Cri
        READ
        $anyRecord$
        DO WHILE LEN(TRIM(MH_Frm)) = 0
           @24,0 SAY "You must specify a form for REPORTs and LABELS"
           @16,13 GET MH_Frm
           READ
        ENDDO
        SELE A
        STORE TRIM(MH_Frm)+"$extension$" TO MH_work
        IF .NOT. FILE(MH_Work)
           @24,0 SAY SPACE(78)
           @24,0 SAY "$word$ FORM "+TRIM(MH_Frm)+" not found"
           STORE " " TO MH_Ans
           @24,40 GET MH_Ans
           READ
           RETURN
        ENDIF
        IF MH_NdxL
           @24,0 SAY SPACE(78)
           @24,0 SAY "SELECTING/SORTING DATA! PLEASE WAIT"
           SORT TO &MH_NDX ON &MH_SRT FOR &MH_Cri
           SELE J
           USE &MH_NDX
        ELSE
            @24,0 SAY SPACE(78)
            @24,0 SAY "Using Unsorted File"
        ENDIF
        @24,0 SAY SPACE(78)
        @24,0 SAY "PRODUCING OUTPUT. PLEASE WAIT"
        DO CASE
           CASE MH_Con
               CLEAR
               $word$ FORM &MH_Frm FOR &MH_Cri
               WAIT
           CASE MH_Prt
                SET CONSOLE OFF
                $word$ FORM &MH_Frm TO PRINT FOR &MH_Cri
                SET CONSOLE ON
           CASE MH_Disk
              SET CONSOLE OFF
              SET ALTERNATE TO &MH_Dfname
              SET ALTERNATE ON
              $word$ FORM &MH_Frm FOR &MH_Cri
              SET ALTERNATE OFF
              CLOSE ALTERNATE
              SET CONSOLE ON
        ENDCASE
        IF MH_NdxL
           USE
        ENDIF
        SELE A
    )dbf");
    w.EndProcedure();
}

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A calculation as it reads the record being written: each MA_ variable of a database
// field becomes the field itself (MA_AMOUNT*2 becomes AMOUNT*2), since nothing sets the
// variables while MM goes through the records. Text in quotes is left as it is.
std::string ReadingTheRecord(const std::string& calculation, const FieldTable& fields) {
    std::string out;
    char quote = 0;
    for (std::size_t at = 0; at < calculation.size();) {
        const char c = calculation[at];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (ToUpper(calculation.substr(at, 3)) == "MA_" && (at == 0 || !IsNameCharacter(calculation[at - 1]))) {
            std::size_t end = at + 3;
            while (end < calculation.size() && IsNameCharacter(calculation[end])) ++end;
            const std::string name = ToUpper(calculation.substr(at + 3, end - at - 3));
            for (int n = 1; n <= fields.fieldCount; ++n) {
                const FieldDef& field = fields.slot(n);
                if (IsDatabaseField(field) && ToUpper(Trim(field.fieldName)) == name) {
                    out += calculation.substr(at + 3, end - at - 3);
                    at = end;
                    break;
                }
            }
            if (at == end) continue;
        }
        out += c;
        ++at;
    }
    return out;
}

// The expression MM writes for a field: a calculated field's calculation, otherwise
// the database field itself (not its memory variable).
std::string MergeValue(const FieldDef& field, const FieldTable& fields) {
    return field.origin == "C" ? ReadingTheRecord(Trim(field.calculation), fields) : Trim(field.fieldName);
}

// The fields written, with their names in the header: not the memo fields, whose text
// may hold line ends where a record is one line.
bool IsMerged(const FieldDef& field) {
    const std::string type = field.fieldType.str();
    return type == "C" || type == "N" || type == "L" || type == "D";
}

// The lines that write one field's value in double quotes; every field written but the
// last adds the comma that separates it from the next.
TemplateBlock MergeFieldLines(const FieldDef& field, const FieldTable& fields, bool last) {
    const std::string x = MergeValue(field, fields);
    const std::string comma = last ? "" : "+\",\"";
    if (field.fieldType == "C") return {"?? CHR(34)+TRIM(" + x + ")+CHR(34)" + comma};
    if (field.fieldType == "N")
        return {"?? CHR(34)+STR(" + x + "," + std::to_string(field.length) + "," + std::to_string(field.decimals) +
                ")+CHR(34)" + comma};
    if (field.fieldType == "L")
        return {"IF " + x, "   ?? CHR(34)+\"TRUE\"+CHR(34)" + comma, "ELSE",
                "   ?? CHR(34)+\"FALSE\"+CHR(34)" + comma, "ENDIF"};
    if (field.fieldType == "D") return {"?? CHR(34)+DTOC(" + x + ")+CHR(34)" + comma};
    return {};
}

// The lines that print `text`: with `first` (? begins a new line, ?? goes on with the
// line) where a command line holds it, else with ?? lines after it, each broken after a
// comma; `lead` stands before the command, at the given indentation.
TemplateBlock PrintedText(const std::string& lead, const std::string& first, const std::string& text,
                          std::size_t indentation) {
    const std::size_t room = kMaxLine - indentation - lead.size() - std::string("??\"\"").size();
    TemplateBlock lines;
    std::size_t at = 0;
    do {
        std::size_t end = text.size();
        if (end - at > room) {
            const std::size_t comma = text.rfind(',', at + room - 1);
            end = comma != std::string::npos && comma >= at ? comma + 1 : at + room;
        }
        lines.push_back(lead + (lines.empty() ? first : "??") + "\"" + text.substr(at, end - at) + "\"");
        at = end;
    } while (at < text.size());
    return lines;
}

}  // namespace

void GenerateRPT(ProgramWriter& w, const Compilation& c) { GenerateFormOutput(w, c, kReport); }
void GenerateLAB(ProgramWriter& w, const Compilation& c) { GenerateFormOutput(w, c, kLabel); }

// The data files are written as the word processors read them: every line ended, no
// empty line or record first, the header naming the values each record holds.
void GenerateMM(ProgramWriter& w, const Compilation& c) {
    int lastMerged = 0;
    for (int n = 1; n <= c.fields.fieldCount; ++n)
        if (IsMerged(c.fields.slot(n))) lastMerged = n;
    std::string names;
    TemplateBlock fieldLines;
    for (int n = 1; n <= c.fields.fieldCount; ++n) {
        const FieldDef& field = c.fields.slot(n);
        if (!IsMerged(field)) continue;
        names += (names.empty() ? "" : ",") + Trim(field.fieldName);
        for (std::string& line : MergeFieldLines(field, c.fields, n == lastMerged)) fieldLines.push_back(std::move(line));
    }
    TemplateBlock wordNames = PrintedText("     ", "??", names, 3);
    wordNames.push_back("     ?");

    w.BeginModule("MM ");
    w.EmitHeader(c.bareName + ".MM", "Mail Merge Module");
    w.Emit({}, {{"screen", OutputScreen(c)}, {"sortList", SortList()}, {"anyRecord", kBlankCriterionSelectsAll}},
           R"dbf(
        STORE .N. TO MH_Prt
        STORE .N. TO MH_Con
        STORE .Y. TO MH_Disk
        STORE "MMWORK    " TO MH_DFname
        STORE "        " TO MH_Frm
        STORE "WORDSTAR" TO MH_WP
        STORE ".T."+SPACE(73) TO MH_Cri
        $screen$
        @11,2 SAY "Word Processor:"
        @7,22 SAY MH_Disk
        @7,42 SAY MH_DFname
        @9,15 SAY MH_Frm
        @11,19 SAY MH_WP
        DO WHILE .T.
           @7,42 GET MH_Dfname PICTURE "!!!!!!!!!!"
           @9,15 GET MH_Frm PICTURE "!!!!!!!!"
           @11,19 GET MH_WP PICTURE "!!!!!!!!"
           READ
           @24,0 SAY SPACE(78)
           IF MH_Disk .AND. MH_Dfname = "          "
              @24,0 SAY "You must enter a disk filename"
              LOOP
           ENDIF
           IF MH_Frm = "        "
              @24,0 SAY "You must enter a sort form or 'NOSORT'"
              LOOP
           ENDIF
           IF .NOT.(MH_WP = "WORDSTAR" .OR. MH_WP = "MSWORD  ")
              LOOP
           ENDIF
           EXIT
        ENDDO
        IF MH_Frm = "NOSORT  "
           STORE .F. TO MH_NdxL
           ELSE
           IF .NOT. (FILE("VAVERE.DBF") .AND. FILE("VAVERE.NDX"))
              @24,0 SAY SPACE(78)
              @24,0 SAY "VAVERE files not found"
              STORE " " TO MH_Ans
              @24,40 GET MH_Ans
              READ
              RETURN
           ENDIF
           SELE I
           USE VAVERE INDEX VAVERE
           SEEK MH_Frm
           IF EOF()
              @24,0 SAY SPACE(78)
              @24,0 SAY "Sort name not found on selection database (VAVERE.DBF)"
              STORE " " TO MH_Ans
              @24,40 GET MH_Ans
              READ
              USE
              SELE A
              RETURN
           ENDIF
           STORE SORTCRI TO MH_Cri
           STORE SORTNDX TO MH_NDX
           STORE .F. TO MH_NdxL
           $sortList$
        USE
        ENDIF
        @19,2 GET MH_Cri
        READ
        $anyRecord$
        SELE A
        IF  MH_NdxL
           @24,0 SAY SPACE(78)
           @24,0 SAY "SELECTING/SORTING DATA! PLEASE WAIT"
           SORT TO &MH_NDX ON &MH_SRT FOR &MH_Cri
           SELE J
           USE &MH_NDX
        ELSE
            @24,0 SAY SPACE(78)
            @24,0 SAY "Using Unsorted File"
        ENDIF
        @24,0 SAY SPACE(78)
        @24,0 SAY "PRODUCING OUTPUT. PLEASE WAIT"
        IF (.NOT. MH_NdxL) .AND. (LEN(TRIM(MH_Cri)) <> 0)
           LOCATE FOR &MH_Cri
        ENDIF
        IF EOF()
           @24,0 SAY SPACE(78)
           @24,0 SAY "No records meet criteria."
           STORE " " TO MH_Ans
           @24,40 GET MH_Ans
           READ
           IF MH_NdxL
              USE
           ENDIF
           SELE A
           RETURN
        ENDIF
    )dbf");
    // With no record selected, a sorted work file open in area J is closed as at the end.
    w.EmitComment("Turn on output device");
    w.Emit(R"(
        SET CONSOLE OFF
        STORE TRIM(MH_Dfname)+".DOC" TO MH_Ofn
        SET ALTERNATE TO &MH_Ofn
        SET ALTERNATE ON
    )");
    w.EmitComment("Output field header");
    // The WordStar header names the data file as the next lines write it: trimmed.
    w.Emit({}, {{"wordStarNames", PrintedText("", "?", ".RV " + names, 6)}, {"wordNames", wordNames}}, R"(
        DO CASE
           CASE MH_WP = "WORDSTAR"
              ??".OP"
              ?".DF "+TRIM(MH_DFNAME)+".DAT"
              $wordStarNames$
              ?
              SET ALTERNATE OFF
              CLOSE ALTERNATE
              STORE TRIM(MH_Dfname)+".DAT" TO MH_Ofn
              SET ALTERNATE TO &MH_Ofn
              SET ALTERNATE ON
           CASE MH_WP = "MSWORD  "
           $wordNames$
        ENDCASE
    )");
    w.EmitComment("Output Selected data");
    w.Emit({}, {{"fieldLines", fieldLines}}, R"(
        DO WHILE .NOT. EOF()
           DO CASE
              CASE (MH_WP = "WORDSTAR") .OR. (MH_WP = "MSWORD  ")
                 $fieldLines$
                 ?
           ENDCASE
           IF  MH_NdxL .OR. (LEN(TRIM(MH_Cri)) = 0)
               SKIP
           ELSE
               CONTINUE
           ENDIF
        ENDDO
    )");
    w.EmitComment("Finish output");
    w.Emit(R"(
        SET ALTERNATE OFF
        CLOSE ALTERNATE
        SET CONSOLE ON
        IF MH_NdxL
           USE
        ENDIF
        SELE A
    )");
    w.EndProcedure();
}

}  // namespace qf
