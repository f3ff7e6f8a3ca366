// INT, CAL, PUB, REL, STO, REP, IND, FND and VAL: the procedures that move data between
// the database and the memory variables (one "MA_" variable per field, memo fields
// excepted), and that check and look up values.
#include <string>

#include "common/edit_rule.h"
#include "common/text_util.h"
#include "compiler/generators.h"

namespace qf {

namespace {

bool IsKeyField(const FieldDef& field) {
    return field.origin.size() == 1 && field.origin[0] >= '0' && field.origin[0] <= '9';
}

bool IsDatabaseField(const FieldDef& field) {
    return field.origin == "F" || field.origin == "D" || IsKeyField(field);
}

// Calls each(field) for the fields of the table in order.
template <typename Each>
void ForEachField(const Compilation& c, Each each) {
    for (int n = 1; n <= c.fields.fieldCount; ++n) each(c.fields.slot(n));
}

// The get line VAL shows again after a wrong value.
std::string ValidationGetLine(const FieldItem& item) {
    return item.position + " GET MA_" + item.name + " " + item.picture + " " + item.range;
}

// An edit rule that is a condition, true when the value is wrong.
void EmitConditionCheck(ProgramWriter& w, const std::string& rule, const std::string& getLine) {
    w.Emit({{"rule", rule}, {"message", InDoubleQuotes(rule)}, {"get", getLine}}, R"(
        DO WHILE .T.
           IF $rule$
              @24,0 SAY SPACE(78)
              @24,0 SAY "Field is invalid: $message$"
              $get$
              READ
           ELSE
              EXIT
           ENDIF
        ENDDO
    )");
}

// %LIST(...): the value must be one of the argument's items, each as long as the field.
void EmitListCheck(ProgramWriter& w, const FieldDef& field, const FieldItem& item,
                   const std::string& argument) {
    const std::size_t width = field.length > 0 ? field.length : argument.size() + 1;
    std::string message;
    w.Emit(R"(
        DO WHILE .T.
           DO CASE
    )");
    for (std::size_t at = 0; at < argument.size(); at += width) {
        const std::string value = argument.substr(at, width);
        message += value + " ";
        w.IndentIn();
        w.Emit({{"name", item.name}, {"value", InDoubleQuotes(value)}}, R"(
            CASE MA_$name$ = "$value$"
               EXIT
        )");
        w.IndentOut();
    }
    w.Emit({{"message", InDoubleQuotes(CutText(message, kWorkText))}, {"get", ValidationGetLine(item)}}, R"(
           OTHERWISE
              @24,0 SAY SPACE(78)
              @24,0 SAY "Must be: $message$"
              $get$
              READ
           ENDCASE
        ENDDO
    )");
}

// %FIND(database,index) or %FIND(name): the value must be a key of that database.
void EmitFindCheck(ProgramWriter& w, const FieldItem& item, const std::string& argument) {
    const std::size_t comma = argument.find(',');
    const std::string database = CutText(argument.substr(0, comma), 8);
    const std::string index = comma == std::string::npos ? database : CutText(argument.substr(comma + 1), 8);
    w.Emit({{"database", database}, {"index", index}, {"name", item.name}, {"get", ValidationGetLine(item)}}, R"(
        SELE J
        USE $database$ INDEX $index$
        DO WHILE .T.
           IF LEN(TRIM(MA_$name$)) # 0
              FIND &MA_$name$
              IF  EOF()
                 @24,0 SAY SPACE(78)
                 @24,0 SAY "Not found on $database$ Database"
                 $get$
                 READ
              ELSE
                 EXIT
              ENDIF
           ELSE
              @24,0 SAY SPACE(78)
              @24,0 SAY "Field cannot be blank"
              $get$
              READ
           ENDIF
        ENDDO
        SELE A
    )");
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
        const std::string plus = keys.key.empty() ? "" : "+";
        keys.key += plus + name;
        keys.variables += plus + "MA_" + name;
    }
    return keys;
}

void GenerateIND(ProgramWriter& w, const Compilation& c) {
    const FileDef& file = c.file();
    w.BeginProcedure("IND", "Build Index if needed");
    w.Emit({{"index", Trim(file.indexName)},
            {"indexName", file.indexName},
            {"database", file.databaseName},
            {"databaseTrimmed", Trim(file.databaseName)},
            {"key", BuildKeyExpressions(c.fields).key}},
           R"(
        IF .NOT. File("$index$.NDX")
           @24,0 SAY SPACE(78)
           @24,0 SAY "Please wait, file is being Indexed"
           SELECT A
           USE $database$
           INDEX ON $key$ TO $indexName$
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

bool HasVariable(const FieldDef& field) { return field.fieldType != "M"; }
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
                                {"picture", picture}};
        w.Emit(vars, "STORE $calculation$ TO MA_$fieldName$");
        if (picture.empty())
            w.EmitWorkText(vars, "$position$ SAY MA_$fieldName$");
        else
            w.EmitWorkText(vars, R"($position$ SAY MA_$fieldName$ PICTURE "$picture$")");
    });
    w.EndProcedure();
}

void GenerateINT(ProgramWriter& w, const Compilation& c) {
    w.BeginProcedure("INT", "Initialize memory fields from Init or empty");
    ForEachField(c, [&](const FieldDef& field) {
        const std::string initial = Trim(field.initialValue);
        const TemplateVars vars{{"initial", initial},
                                {"fieldName", field.fieldName},
                                {"length", std::to_string(field.length)}};
        if (!initial.empty())
            w.Emit(vars, "STORE $initial$ TO MA_$fieldName$");
        else if (field.fieldType == "N")
            w.Emit(vars, "STORE 0 TO MA_$fieldName$");
        else if (field.fieldType == "L")
            w.Emit(vars, "STORE .N. TO MA_$fieldName$");
        else if (field.fieldType == "D")
            w.Emit(vars, R"(STORE CTOD("  /  /  ") TO MA_$fieldName$)");
        else if (field.fieldType != "M")
            w.Emit(vars, "STORE SPACE($length$) TO MA_$fieldName$");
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
        w.Emit({{"keys", BuildKeyExpressions(c.fields).variables}}, R"(
            @24,0 SAY "Enter data to find in open fields"
            READ
            IF LEN(TRIM($keys$)) # 0
               STORE $keys$ TO MH_Find
               STORE RECNO() TO MH_Rec
               FIND &MH_Find
               IF EOF()
                  GOTO MH_Rec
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
        if (rule.checksNothing) return;
        const FieldItem item = BuildFieldItem(field);
        switch (rule.kind) {
            case EditRule::Kind::Condition: EmitConditionCheck(w, rule.text, ValidationGetLine(item)); break;
            case EditRule::Kind::List: EmitListCheck(w, field, item, rule.argument); break;
            case EditRule::Kind::Find: EmitFindCheck(w, item, rule.argument); break;
            case EditRule::Kind::None: break;
        }
    });
    w.EndProcedure();
}

}  // namespace qf
