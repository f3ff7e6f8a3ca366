#include "compiler/generation.h"

#include <array>

#include "common/field_checks.h"
#include "common/field_values.h"
#include "common/text_util.h"
#include "compiler/database.h"
#include "compiler/definition_check.h"
#include "compiler/generators.h"
#include "compiler/program_writer.h"

namespace qf {

namespace {
constexpr int kCompilerModuleFlags = 17;

std::string EightPositions(const std::string& value) { return PadRight(ToUpper(value), 8); }

// The procedures a procedure file may hold; the menu screen procedure must not be one.
constexpr std::array<const char*, 20> kGeneratedProcedures{"ST2", "IND", "FMT", "PUB", "CAL", "INT", "STO",
                                                            "REP", "REL", "ADD", "UPD", "DIS", "FND", "RPT",
                                                            "LAB", "MM",  "HLP", "VAL", "DB3", "QFO"};
}  // namespace

std::optional<std::string> VerRefusal(const std::string& ver) {
    const std::string typed = Trim(ver);
    const std::string upper = ToUpper(typed);
    if (upper == "DB3+" || upper == "DB3" || upper == "CLIPPER") return std::nullopt;
    return "must be DB3+, DB3 or CLIPPER, not \"" + typed + "\"";
}

std::optional<std::string> MenuRefusal(const std::string& menu) {
    const std::string typed = Trim(menu);
    if (typed.size() > 8 || !IsDbaseName(typed))
        return "needs a name of a letter and up to 7 letters, digits or _, not \"" + typed + "\"";
    const std::string upper = ToUpper(typed);
    for (const char* procedure : kGeneratedProcedures)
        if (upper == procedure) return "cannot be " + upper + ", the name of a generated procedure";
    return std::nullopt;
}

std::string DefinitionNameOf(const std::string& systemValue) { return Trim(systemValue.substr(0, 10)); }

std::string BareNameOf(const std::string& systemValue) {
    const std::string definitionName = DefinitionNameOf(systemValue);
    if (systemValue.size() >= 2 && systemValue[1] == ':')
        return definitionName.size() > 2 ? definitionName.substr(2, 8) : std::string();
    return definitionName.substr(0, 8);
}

void SetSystemValue(Compilation& c, const std::string& systemValue) {
    c.definitionName = DefinitionNameOf(systemValue);
    c.bareName = BareNameOf(systemValue);
}

void SetChoices(Compilation& c, const std::string& systemValue, char replace, const std::string& menu,
                const std::string& ver) {
    SetSystemValue(c, systemValue);
    c.replace = replace;
    c.menuName = EightPositions(menu);
    c.ver = EightPositions(ver);
}

void LoadDefinition(Compilation& c, int maxFields) {
    for (int k = 1; k <= kCompilerModuleFlags; ++k) c.system.flag(k) = "Y";
    ReadFields(c.fields, c.definitionName, maxFields);
    ReadSystem(c.system, c.definitionName);
    c.hasMemo = false;
    for (int n = 1; n <= c.fields.fieldCount; ++n) {
        FieldDef& field = c.fields.slot(n);
        TakeStoredDefaults(field);
        if (field.fieldType == "N") field.picture = NumericPictureOf(field);
        if (field.fieldType == "M") c.hasMemo = true;
    }
}

namespace {

// The files gathered in a set of the caller's, or in one put in place here at the end.
class GatheredFiles {
public:
    explicit GatheredFiles(Compilation& c) : c_(c), given_(c.files != nullptr) {
        if (!given_) c_.files = &own_;
    }
    ~GatheredFiles() {
        if (!given_) c_.files = nullptr;
    }
    GatheredFiles(const GatheredFiles&) = delete;
    GatheredFiles& operator=(const GatheredFiles&) = delete;
    GenerationResult Done(GenerationResult result) {
        if (!given_) own_.Commit();
        return result;
    }

private:
    Compilation& c_;
    bool given_;
    FileReplacement own_;
};

GenerationResult GenerateFiles(Compilation& c, const std::tm& today) {
    BuildDatabase(c, today);

    ProgramWriter w(c);
    if (c.flag(1)) GenerateMainProgram(w, c);

    w.Create(c.params.outputPath.str() + c.definitionName + ".PRC");
    if (c.flag(1)) GenerateST2(w, c);
    if (c.indexed()) GenerateIND(w, c);
    if (c.flag(4)) GenerateFMT(w, c);
    if (c.flag(10)) GeneratePUB(w, c);
    if (c.flag(2)) GenerateCAL(w, c);
    if (c.flag(7)) GenerateINT(w, c);
    if (c.flag(14)) GenerateSTO(w, c);
    if (c.flag(11)) GenerateREP(w, c);
    if (c.flag(17)) GenerateREL(w, c);
    if (c.flag(1) && !GenerateADD(w, c)) {
        w.Close();
        return {GenerationEnd::Stopped, w.totalLines()};
    }
    if (c.flag(15)) GenerateUPD(w, c);
    if (c.flag(3)) GenerateDIS(w, c);
    if (c.flag(5)) GenerateFND(w, c);
    if (c.flag(12)) GenerateRPT(w, c);
    if (c.flag(8)) GenerateLAB(w, c);
    if (c.flag(9)) GenerateMM(w, c);
    if (c.flag(16)) GenerateVAL(w, c);
    if (c.flag(6)) GenerateHLP(w, c);
    if (c.isDb3() && !GenerateDb3ScreenProcedures(w, c)) {
        w.Close();
        return {GenerationEnd::ScreenFileMissing, w.totalLines()};
    }
    w.Close();
    return {GenerationEnd::Completed, w.totalLines()};
}

}  // namespace

GenerationResult GenerateSystem(Compilation& c, const std::tm& today) {
    const std::vector<std::string> faults = DefinitionFaults(c.fields);
    if (!faults.empty()) {
        for (const std::string& fault : faults) c.report(fault + "\n");
        return {GenerationEnd::Rejected, 0};
    }
    for (const std::string& warning : DefinitionWarnings(c.fields)) c.report(warning + "\n");
    GatheredFiles files(c);
    return files.Done(GenerateFiles(c, today));
}

std::string TotalLine(int totalLines) {
    return std::string(20, ' ') + PadLeft(std::to_string(totalLines), 4) + " lines total";
}

}  // namespace qf
