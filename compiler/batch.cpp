#include "compiler/batch.h"

#include <optional>

#include "common/batch_run.h"
#include "common/command_line.h"
#include "common/defstore.h"
#include "common/platform/console.h"
#include "common/platform/dos_files.h"
#include "common/platform/runtime_error.h"
#include "common/text_util.h"
#include "compiler/companions.h"
#include "compiler/generation.h"

namespace qf {

const char* const kCompilerHelp =
    "Without arguments qfcomp shows its front screen: System, Replace Database, Menu and\n"
    "Ver. Enter, Up and Down move between them; F1 compiles, F10 quits (from any entry).\n"
    "Each entry is checked as the command line checks it; a refused value is said in the\n"
    "frame and edited again. The listing shows 24 lines a page, each waiting for a key.\n"
    "\n"
    "  qfcomp NAME [--ver DB3+|DB3|CLIPPER] [--menu NAME] [--replace] [--no-companions]\n"
    "compiles without the front screen or a terminal and prints the same listing of files\n"
    "and line counts on standard output.\n"
    "  NAME       the definition: NAME.SPM and NAME.FLD in the current directory (or B:NAME)\n"
    "  --ver      the dialect, DB3+ unless given; DB3 also needs the screen file NAME.SCR\n"
    "  --menu     the menu screen module of the application, QFMM unless given: a letter,\n"
    "             then up to 7 letters, digits or _, not the name of a generated procedure\n"
    "  --replace  replace an existing database (it is kept otherwise)\n"
    "  --no-companions  leave out the files the application needs beside it (below)\n"
    "  --companions  taken for older scripts (they are written anyway); with it, one that\n"
    "             cannot be built makes the exit status 1\n"
    "\n"
    "Written under the output directory of QF.PRM: the empty database (.DBF, and .DBT for\n"
    "memo fields) when it is missing or replaced, the main program NAME.PRG and the\n"
    "procedure file NAME.PRC; and the companion files, each only where no file of its\n"
    "name exists: VAVERE.PRG, the sort/select program of option S (it creates VAVERE.DBF\n"
    "and VAVERE.NDX); NAME.FRM and NAME.LBL, a report and a label form of the database;\n"
    "for DB3+ the screen modules NAME.BIN (built from NAME.SCR), the menu's, ROZAV,\n"
    "VAVERE and RAZEZAVU (.BIN); for CLIPPER NAME.SCP, the screen procedures DB3, QFO and\n"
    "the menu's, compiled with NAME.PRG and NAME.PRC. One that needs NAME.SCR and finds\n"
    "none is listed as missing and named on standard error.\n"
    "Every file is written in full first and then all are put in place together: a\n"
    "compile that fails or is interrupted (Ctrl+C, kill, a closed terminal) leaves the old\n"
    "files; a reader of the listing that goes away (qfcomp NAME | head) stops nothing.\n"
    "A definition that would make a database or memory variables dBASE refuses (field\n"
    "names, logical and numeric sizes, records over 4000 bytes), one with an origin or a\n"
    "type the designer does not give (a damaged .FLD), or one without fields is listed, a\n"
    "line for each fault, and nothing is written.\n"
    "A numeric field with decimals whose picture has no point is compiled, with a\n"
    "warning line naming it.\n"
    "Exit status: 0 done, 1 no such definition, a refused definition, no screen file or a\n"
    "memo field first (or with --companions a companion not built), 2 bad arguments,\n"
    "otherwise the number of the failed file operation.\n";

namespace {

constexpr int kFailed = 1;

struct BatchOptions {
    std::string name;
    std::string ver = "DB3+";
    std::string menu = "QFMM";
    bool replace = false;
    bool companions = true;
    bool companionsAsked = false;  // --companions: one that cannot be built fails the run
};

// The options, or an error text.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, BatchOptions& options) {
    const CommandOption table[] = {
        {"--replace", nullptr,
         [&](const std::string&) -> std::optional<std::string> {
             options.replace = true;
             return std::nullopt;
         }},
        {"--companions", nullptr,
         [&](const std::string&) -> std::optional<std::string> {
             options.companionsAsked = true;
             return std::nullopt;
         }},
        {"--no-companions", nullptr,
         [&](const std::string&) -> std::optional<std::string> {
             options.companions = false;
             return std::nullopt;
         }},
        {"--ver", "--ver needs a value: DB3+, DB3 or CLIPPER",
         [&](const std::string& v) -> std::optional<std::string> {
             if (auto refusal = VerRefusal(v)) return "--ver " + *refusal;
             options.ver = ToUpper(Trim(v));
             return std::nullopt;
         }},
        {"--menu", "--menu needs a name",
         [&](const std::string& v) -> std::optional<std::string> {
             if (auto refusal = MenuRefusal(v)) return "--menu " + *refusal;
             options.menu = ToUpper(Trim(v));
             return std::nullopt;
         }},
    };
    return ParseCommandLine(args, table, options.name);
}

}  // namespace

int RunCompilerBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    BatchOptions options;
    if (auto error = ParseOptions(args, options)) return ReportBadArguments(err, "qfcomp", *error);
    return RunReportingFileErrors(out, err, [&](std::ostream& listing, std::ostream& errors) {
        Limits limits;
        SetLimits(limits);
        Compilation c;
        // Flushed a line at a time: the listing shows how far the compilation got.
        c.report = [&listing](const std::string& text) {
            listing << text;
            if (!text.empty() && text.back() == '\n') listing << std::flush;
        };
        ReadParams(c.params);
        UseParamDefaultsAsCurrentDirectory(c.params);
        SetChoices(c, options.name, options.replace ? 'Y' : 'N', options.menu, options.ver);

        if (auto missing = MissingDefinition(c.definitionName)) {
            errors << "qfcomp: " << *missing << "\n";
            return kFailed;
        }
        // Every file of the run is put in place at its end, together.
        FileReplacement files;
        c.files = &files;
        LoadDefinition(c, limits.maxFields);
        const GenerationResult result = GenerateSystem(c, HostLocalTime());
        if (result.end != GenerationEnd::Completed) {
            files.Commit();
            return kFailed;
        }
        listing << TotalLine(result.totalLines) << "\n";
        std::vector<std::string> refusals;
        if (options.companions) {
            listing << "Companion files:\n";
            refusals = WriteCompanions(c, BuildCompanions(c), [&](const std::string& line) {
                listing << "  " << line << "\n" << std::flush;
            });
        }
        files.Commit();
        for (const std::string& refusal : refusals) errors << "qfcomp: " << refusal << "\n";
        return options.companionsAsked && !refusals.empty() ? kFailed : 0;
    });
}

}  // namespace qf
