// INT, CAL, PUB, REL, STO, REP, IND, FND and VAL: the procedures that move data between
// the database and the memory variables (one "MA_" variable per field, memo fields
// excepted), and that check and look up values.
#include <cctype>
#include <string>

#include "common/edit_rule.h"
#include "common/text_util.h"
#include "compiler/field_kinds.h"
#include "compiler/generators.h"

namespace qf {

namespace {

// Calls each(field) for the fields of the table in order.
template <typename Each>
void ForEachField(const Compilation& c, Each each) {
    for (int n = 1; n <= c.fields.fieldCount; ++n) each(c.fields.slot(n));
}

// The get line VAL shows again after a wrong value.
std::string ValidationGetLine(const FieldItem& item) {
    return item.position + " GET MA_" + item.name + " " + item.picture + " " + item.range;
}

// After the READ of a refused value: Esc (READKEY() 12) gives the record up. VAL tells
// its caller through the caller's MH_Valid and returns at once, in work area A.
TemplateBlock AbandonOnEscape(bool inLookupArea) {
    TemplateBlock lines{"IF READKEY() = 12", "   STORE .F. TO MH_Valid"};
    if (inLookupArea) lines.push_back("   SELE A");
    lines.insert(lines.end(), {"   RETURN", "ENDIF"});
    return lines;
}

// The room a string constant has on a line of the template at `blanks` of its own, with
// `around` characters of the line besides the text.
std::size_t StringRoom(const ProgramWriter& w, std::size_t blanks, std::size_t around) {
    return kMaxLine - static_cast<std::size_t>(w.indentation()) - blanks - around;
}

// An edit rule that is a condition, true when the value is wrong. The message shows as
// much of the rule as its line holds.
void EmitConditionCheck(ProgramWriter& w, const std::string& rule, const std::string& getLine) {
    const std::string message =
        InDoubleQuotesWithin(rule, StringRoom(w, 6, std::string("@24,0 SAY \"Field is invalid: \"").size()));
    w.Emit({{"rule", rule}, {"message", message}, {"get", getLine}}, {{"abandon", AbandonOnEscape(false)}}, R"(
        DO WHILE .T.
           IF $rule$
              @24,0 SAY SPACE(78)
              @24,0 SAY "Field is invalid: $message$"
              $get$
              READ
              $abandon$
           ELSE
              EXIT
           ENDIF
        ENDDO
    )");
}

bool IsNumberText(const std::string& text) {
    std::size_t at = text.size() > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    bool digits = false, point = false;
    for (; at < text.size(); ++at) {
        if (std::isdigit(static_cast<unsigned char>(text[at]))) {
            digits = true;
        } else if (text[at] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

// The CASE condition that accepts one %LIST item, compared as the field's type: text in
// quotes, a number, a date, true or false. Empty for an item that no value of the type
// can be (a letter on a numeric field).
std::string ListItemCondition(const FieldDef& field, const std::string& variable, const std::string& item) {
    const std::string value = Trim(item);
    if (field.fieldType == "N") return IsNumberText(value) ? variable + " = " + value : "";
    if (field.fieldType == "D") {
        const bool dateText = item.find_first_not_of("0123456789/ ") == std::string::npos;
        return dateText ? variable + " = CTOD(\"" + item + "\")" : "";
    }
    if (field.fieldType == "L") {
        const std::string letter = ToUpper(value);
        if (letter == "T" || letter == "Y") return variable;
        if (letter == "F" || letter == "N") return ".NOT. " + variable;
        return "";
    }
    return variable + " = \"" + InDoubleQuotes(item) + "\"";
}

// %LIST(...): the value must be one of the argument's items, each as long as the field.
// Without an item the field's type can hold there is nothing to check: the check would
// never let the value pass.
void EmitListCheck(ProgramWriter& w, const FieldDef& field, const FieldItem& item,
                   const std::string& argument) {
    const std::size_t width = field.length > 0 ? field.length : argument.size() + 1;
    std::string message;
    TemplateBlock cases;
    for (std::size_t at = 0; at < argument.size(); at += width) {
        const std::string value = argument.substr(at, width);
        const std::string condition = ListItemCondition(field, "MA_" + item.name, value);
        if (condition.empty()) continue;
        message += value + " ";
        cases.push_back("CASE " + condition);
        cases.push_back("   EXIT");
    }
    if (cases.empty()) return;
    const std::size_t room = StringRoom(w, 6, std::string("@24,0 SAY \"Must be: \"").size());
    w.Emit({{"message", InDoubleQuotesWithin(CutText(message, kWorkText), room)}, {"get", ValidationGetLine(item)}},
           {{"cases", cases}, {"abandon", AbandonOnEscape(false)}}, R"(
        DO WHILE .T.
           DO CASE
           $cases$
           OTHERWISE
              @24,0 SAY SPACE(78)
              @24,0 SAY "Must be: $message$"
              $get$
              READ
              $abandon$
           ENDCASE
        ENDDO
    )");
}

// How %FIND tells a value was typed and looks it up, by the field's type: a text by its
// characters (FIND takes them as typed), a number or a date by its value.
struct FindLookup {
    std::string typed;
    std::string find;
};
FindLookup FindLookupOf(const FieldDef& field, const std::string& name) {
    if (field.fieldType == "N") return {"MA_" + name + " # 0", "SEEK MA_" + name};
    if (field.fieldType == "D") return {"DTOC(MA_" + name + ") # \"  /  /  \"", "SEEK MA_" + name};
    return {"LEN(TRIM(MA_" + name + ")) # 0", "FIND &MA_" + name};
}

// %FIND(database,index) or %FIND(name): the value must be a key of that database. No
// index holds logical values, so a logical field has nothing to look up.
void EmitFindCheck(ProgramWriter& w, const FieldDef& field, const FieldItem& item, const std::string& argument) {
    if (field.fieldType == "L") return;
    const LookupFiles files = LookupFilesOf(argument);
    const FindLookup lookup = FindLookupOf(field, item.name);
    w.Emit({{"database", files.database},
            {"index", files.index},
            {"typed", lookup.typed},
            {"find", lookup.find},
            {"get", ValidationGetLine(item)}},
           {{"abandon", AbandonOnEscape(true)}}, R"(
        SELE J
        USE $database$ INDEX $index$
        DO WHILE .T.
           IF $typed$
              $find$
              IF  EOF()
                 @24,0 SAY SPACE(78)
                 @24,0 SAY "Not found on $database$ Database"
                 $get$
                 READ
                 $abandon$
              ELSE
                 EXIT
              ENDIF
           ELSE
              @24,0 SAY SPACE(78)
              @24,0 SAY "Field cannot be blank"
              $get$
              READ
              $abandon$
           ENDIF
        ENDDO
        SELE A
    )");
}

}  // namespace

namespace {

// A key field's value as text that sorts as the values do, in every dialect: numbers
// in their field width, dates as the eight digits yyyymmdd whatever SET CENTURY says
// (DTOS is not in dBASE III, and DTOC's two-digit year would put 2026 before 1976),
// logicals as T or F.
std::string KeyText(const FieldDef& field, const std::string& value) {
    if (field.fieldType == "N")
        return "STR(" + value + "," + std::to_string(field.length) + "," + std::to_string(field.decimals) + ")";
    if (field.fieldType == "D")
        return "STR(YEAR(" + value + ")*10000+MONTH(" + value + ")*100+DAY(" + value + "),8)";
    if (field.fieldType == "L") return "IIF(" + value + ",'T','F')";
    return value;
}

// The field that carries key position k: the last of the table, as the stored key names.
const FieldDef* KeyFieldAt(const FieldTable& fields, int k) {
    const FieldDef* found = nullptr;
    for (int n = 1; n <= fields.fieldCount; ++n)
        if (fields.slot(n).origin == std::string(1, static_cast<char>('0' + k))) found = &fields.slot(n);
    return found;
}

// An expression too long for one line, built in a memory variable piece by piece:
// STORE first TO var, then STORE var+next TO var for each further piece.
TemplateBlock StoredInPieces(const std::vector<std::string>& pieces, const std::string& variable) {
    TemplateBlock lines;
    for (const std::string& piece : pieces)
        lines.push_back("STORE " + (lines.empty() ? "" : variable + "+") + piece + " TO " + variable);
    return lines;
}

}  // namespace

KeyExpressions BuildKeyExpressions(const FieldTable& fields) {
    KeyExpressions keys;
    if (!fields.hasKeyFields || fields.highestKeyDigit < '0' || fields.highestKeyDigit > '9') return keys;
    const int highest = fields.highestKeyDigit - '0';
    for (int k = 0; k <= highest; ++k) {
        const std::string name = Trim(fields.keyFieldNames[static_cast<std::size_t>(k)]);
        // A key position no field carries is left out: "A++B" would not be an expression.
        if (name.empty()) continue;
        const FieldDef* field = KeyFieldAt(fields, k);
        FieldDef character;
        character.fieldType = "C";
        const FieldDef& typed = field ? *field : character;
        if (typed.fieldType == "M") continue;  // no index holds a memo
        keys.keyParts.push_back(KeyText(typed, name));
        // On the find screen a number left 0 or a date left blank is not typed: blanks,
        // which the TRIM of the key drops, so that the key fields before it find by
        // their start.
        const std::string variable = "MA_" + name;
        if (typed.fieldType == "N")
            keys.variableParts.push_back("IIF(" + variable + "=0,SPACE(" + std::to_string(typed.length) + ")," +
                                         KeyText(typed, variable) + ")");
        else if (typed.fieldType == "D")
            keys.variableParts.push_back("IIF(YEAR(" + variable + ")=0,SPACE(8)," + KeyText(typed, variable) + ")");
        else
            keys.variableParts.push_back(KeyText(typed, variable));
        if (typed.fieldType != "C") keys.characterOnly = false;
    }
    for (std::size_t i = 0; i < keys.keyParts.size(); ++i) {
        keys.key += (i ? "+" : "") + keys.keyParts[i];
        keys.variables += (i ? "+" : "") + keys.variableParts[i];
    }
    return keys;
}

namespace {

// Pieces of an expression, each a string constant of the text: "CUSTNO", "+STR(AMOUNT,8,2)".
std::vector<std::string> TextPieces(const std::vector<std::string>& parts) {
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < parts.size(); ++i) pieces.push_back(StringConstant((i ? "+" : "") + parts[i]));
    return pieces;
}

}  // namespace

void GenerateIND(ProgramWriter& w, const Compilation& c) {
    const FileDef& file = c.file();
    const KeyExpressions keys = BuildKeyExpressions(c.fields);
    // A key too long for its line is built in MH_Key and used by macro.
    TemplateBlock indexOn{"INDEX ON " + keys.key + " TO " + file.indexName.str()};
    if (indexOn.front().size() + 3 > kMaxLine) {
        indexOn = StoredInPieces(TextPieces(keys.keyParts), "MH_Key");
        indexOn.push_back("INDEX ON &MH_Key TO " + file.indexName.str());
    }
    w.BeginProcedure("IND", "Build Index if needed");
    w.Emit({{"index", Trim(file.indexName)},
            {"indexName", file.indexName},
            {"database", file.databaseName},
            {"databaseTrimmed", Trim(file.databaseName)}},
           {{"indexOn", indexOn}}, R"(
        IF .NOT. File("$index$.NDX")
           @24,0 SAY SPACE(78)
           @24,0 SAY "Please wait, file is being Indexed"
           SELECT A
           USE $database$
           $indexOn$
           @24,0 SAY SPACE(78)
        ENDIF
        USE $databaseTrimmed$ INDEX $indexName$
    )");
    w.EndProcedure();
}

namespace {

// The procedures of one line per selected field.
struct FieldLineProcedure {
    const char* code;
    const char* description;
    bool (*selects)(const FieldDef&);
    const char* line;
};

bool IsStoredWithVariable(const FieldDef& field) { return IsDatabaseField(field) && HasVariable(field); }

constexpr FieldLineProcedure kPUB{"PUB", "Define Public Fields", HasVariable, "PUBLIC MA_$fieldName$"};
constexpr FieldLineProcedure kREL{"REL", "Release Memory variables", HasVariable, "RELEASE MA_$fieldName$"};
// Calculated fields are never copied from or to the database; display fields are.
constexpr FieldLineProcedure kSTO{"STO", "Store file fields to memory variables", IsStoredWithVariable,
                                  "STORE $file$ -> $fieldName$ TO MA_$fieldName$"};
constexpr FieldLineProcedure kREP{"REP", "Replace file fields to memory variables", IsStoredWithVariable,
                                  "REPLACE $file$ -> $fieldName$ WITH MA_$fieldName$"};

void GenerateFieldLines(ProgramWriter& w, const Compilation& c, const FieldLineProcedure& procedure) {
    w.BeginProcedure(procedure.code, procedure.description);
    ForEachField(c, [&](const FieldDef& field) {
        if (procedure.selects(field))
            w.Emit({{"file", Trim(field.fileName)}, {"fieldName", field.fieldName}}, procedure.line);
    });
    w.EndProcedure();
}

}  // namespace

void GeneratePUB(ProgramWriter& w, const Compilation& c) { GenerateFieldLines(w, c, kPUB); }
void GenerateSTO(ProgramWriter& w, const Compilation& c) { GenerateFieldLines(w, c, kSTO); }
void GenerateREP(ProgramWriter& w, const Compilation& c) { GenerateFieldLines(w, c, kREP); }
void GenerateREL(ProgramWriter& w, const Compilation& c) { GenerateFieldLines(w, c, kREL); }

void GenerateCAL(ProgramWriter& w, const Compilation& c) {
    w.BeginProcedure("CAL", "Calculate and display Calculated fields");
    ForEachField(c, [&](const FieldDef& field) {
        const std::string calculation = Trim(field.calculation);
        if (calculation.empty()) return;
        // The picture trimmed: it is stored blank-padded to the field's width, and the
        // blanks would be picture positions of their own and overrun the work text.
        const std::string picture = Trim(field.picture);
        const TemplateVars vars{{"calculation", calculation},
                                {"fieldName", field.fieldName},
                                {"position", BuildFieldItem(field).position},
                                {"picture", StringConstant(picture)}};
        w.Emit(vars, "STORE $calculation$ TO MA_$fieldName$");
        if (picture.empty())
            w.EmitWorkText(vars, "$position$ SAY MA_$fieldName$");
        else
            w.EmitWorkText(vars, "$position$ SAY MA_$fieldName$ PICTURE $picture$");
    });
    w.EndProcedure();
}

namespace {

// What a field's variable holds before anything is typed: blanks, a zero with the
// field's decimals (a GET takes the decimals of its value), false, the blank date.
// Empty for a memo, which has no variable.
std::string EmptyValue(const FieldDef& field) {
    if (field.fieldType == "N")
        return field.decimals > 0 ? "0." + std::string(static_cast<std::size_t>(field.decimals), '0') : "0";
    if (field.fieldType == "L") return ".N.";
    if (field.fieldType == "D") return "CTOD(\"  /  /  \")";
    if (field.fieldType == "M") return "";
    return "SPACE(" + std::to_string(field.length) + ")";
}

}  // namespace

void GenerateINT(ProgramWriter& w, const Compilation& c) {
    w.BeginProcedure("INT", "Initialize memory fields from Init or empty");
    ForEachField(c, [&](const FieldDef& field) {
        const std::string initial = Trim(field.initialValue);
        const std::string value = initial.empty() ? EmptyValue(field) : initial;
        if (!value.empty()) w.Emit({{"value", value}, {"fieldName", field.fieldName}}, "STORE $value$ TO MA_$fieldName$");
    });
    w.EndProcedure();
}

void GenerateFND(ProgramWriter& w, const Compilation& c) {
    w.BeginProcedure("FND", "Find record by key function");
    w.Emit(R"(
        STORE " " TO MH_Find
        STORE " " TO MH_Answer
        STORE 0   TO MH_Rec
    )");
    // The key fields start blank, so that what is typed is the start of a key and not
    // typed over the key of the record shown. A number is left as shown: a numeric GET
    // takes a new number as soon as one is typed, and a zero of its own would be as wide
    // as any number (ten places and the decimals) and overrun the field on the screen.
    ForEachField(c, [&](const FieldDef& field) {
        if (IsKeyField(field) && HasVariable(field) && field.fieldType != "N")
            w.Emit({{"value", EmptyValue(field)}, {"fieldName", field.fieldName}}, "STORE $value$ TO MA_$fieldName$");
    });
    // The key fields are the open fields of the find screen; all others are shown.
    ForEachField(c, [&](const FieldDef& field) {
        const FieldItem item = BuildFieldItem(field);
        const TemplateVars vars{{"position", item.position}, {"name", item.name},
                                {"picture", item.picture}, {"range", item.range}};
        if (IsKeyField(field))
            w.EmitWorkText(vars, "$position$ GET MA_$name$ $picture$$range$");
        else if (field.fieldType == "M")
            w.EmitWorkText(vars, "$position$ SAY $name$");
        else
            w.EmitWorkText(vars, "$position$ SAY MA_$name$ $picture$");
    });
    w.EmitLine("@24,0 SAY SPACE(78)");
    if (c.indexed()) {
        // The key as typed, without its trailing blanks, so that the start of a key finds
        // the first record that begins with it. A key of numbers or dates is sought by
        // SEEK: its text may begin with blanks, which FIND would drop. A key not found
        // goes back to the record shown before, unless there was none (an empty
        // database, or the end a filter leaves), where GOTO would stop the program.
        const KeyExpressions keys = BuildKeyExpressions(c.fields);
        TemplateBlock buildKey;
        std::string typed = keys.variables;
        if (std::string("   STORE TRIM() TO MH_Find").size() + typed.size() > kMaxLine) {
            buildKey = StoredInPieces(keys.variableParts, "MH_Find");
            typed = "MH_Find";
        }
        w.Emit({{"keys", typed}, {"find", keys.characterOnly ? "FIND &MH_Find" : "SEEK MH_Find"}},
               {{"buildKey", buildKey}}, R"(
            @24,0 SAY "Enter data to find in open fields"
            READ
            $buildKey$
            IF LEN(TRIM($keys$)) # 0
               STORE TRIM($keys$) TO MH_Find
               STORE RECNO() TO MH_Rec
               $find$
               IF EOF()
                  IF MH_Rec <= RECCOUNT()
                     GOTO MH_Rec
                  ENDIF
                  @24,0 SAY SPACE(78)
                  @24,0 SAY "Record Not Found! Press any key to continue"
                  @24,45 GET MH_Answer
                  READ
               ENDIF
            ENDIF
        )");
    } else {
        w.Emit(R"(
            @24,0 SAY "Database is not indexed. Set a filter. Press any key."
            @24,60 GET MH_Answer
            READ
        )");
    }
    w.Emit(R"(
        RELEASE MH_Find,MH_Answer,MH_Rec
        @24,0 SAY SPACE(78)
    )");
    w.EndProcedure();
}

void GenerateVAL(ProgramWriter& w, const Compilation& c) {
    w.BeginProcedure("VAL", "Validate data module");
    ForEachField(c, [&](const FieldDef& field) {
        const EditRule rule = ReadEditRule(field.editRule);
        // A memo field has no variable to check.
        if (rule.checksNothing || !HasVariable(field)) return;
        const FieldItem item = BuildFieldItem(field);
        switch (rule.kind) {
            case EditRule::Kind::Condition: EmitConditionCheck(w, rule.text, ValidationGetLine(item)); break;
            case EditRule::Kind::List: EmitListCheck(w, field, item, rule.argument); break;
            case EditRule::Kind::Find: EmitFindCheck(w, field, item, rule.argument); break;
            case EditRule::Kind::None: break;
        }
    });
    w.EndProcedure();
}

}  // namespace qf
