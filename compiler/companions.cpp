#include "compiler/companions.h"

#include <memory>

#include "common/screen.h"
#include "common/screen_module.h"
#include "common/text_util.h"
#include "compiler/generators.h"
#include "compiler/program_writer.h"
#include "compiler/report_forms.h"
#include "compiler/say_screens.h"
#include "compiler/vavere_program.h"

namespace qf {

namespace {

class CollectedText final : public TextOutput {
public:
    explicit CollectedText(std::string& sink) : sink_(sink) {}
    void write(const std::string& bytes) override { sink_ += bytes; }
    void close() override {}

private:
    std::string& sink_;
};

// Program text written by generators through a writer of its own, whose report lines
// (the "Creating ..." of each procedure) are collected apart from the listing.
struct WrittenText {
    bool complete = false;
    std::string text;
    std::string report;
};

WrittenText WriteText(const Compilation& c, const std::function<bool(ProgramWriter&, const Compilation&)>& body) {
    WrittenText written;
    Compilation quiet = c;
    quiet.files = nullptr;
    quiet.report = [&written](const std::string& text) { written.report += text; };
    ProgramWriter w(quiet);
    w.Attach(std::make_unique<CollectedText>(written.text));
    written.complete = body(w, quiet);
    w.Close();
    return written;
}

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

std::vector<CompanionFile> BuildCompanions(const Compilation& c) {
    std::vector<CompanionFile> companions;
    const std::string menu = Trim(c.menuName);
    const auto always = [](std::function<Bytes()> bytes) {
        return [bytes = std::move(bytes)](std::string&) -> std::optional<Bytes> { return bytes(); };
    };
    const auto sayScreenModule = [&always](const SayScreen& (*screen)()) {
        return always([screen] { return BuildScreenModule(ImageOfSayScreen(screen())); });
    };
    if (c.isDb3Plus()) {
        // The designer's Save writes it; a definition from elsewhere comes without.
        const std::string screenFile = c.params.screenPath.str() + c.bareName + ".SCR";
        companions.push_back({c.bareName + ".BIN", "the screen module of the entry screen",
                              [screenFile, bareName = c.bareName](std::string& missing) -> std::optional<Bytes> {
                                  ScreenImage image;
                                  if (LoadScreenFile(screenFile, image)) return BuildScreenModule(image);
                                  missing = "File " + bareName + ".SCR missing";
                                  return std::nullopt;
                              }});
        companions.push_back({menu + ".BIN", "the screen module of the main menu", sayScreenModule(MenuHintScreen)});
        companions.push_back(
            {"ROZAV.BIN", "the screen module of options R, L and M", sayScreenModule(OutputDefinitionScreen)});
        companions.push_back(
            {"VAVERE.BIN", "the screen module of the sort/select program", sayScreenModule(SortSelectScreen)});
        companions.push_back({"RAZEZAVU.BIN", "the screen module shown while sorting", sayScreenModule(SortWaitScreen)});
    }
    companions.push_back({"VAVERE.PRG", "the sort/select program of option S", always([&c] {
                              return BytesOf(WriteText(c, [](ProgramWriter& w, const Compilation& quiet) {
                                                 GenerateVavereProgram(w, quiet);
                                                 return true;
                                             }).text);
                          })});
    if (c.flag(12))
        companions.push_back({c.bareName + ".FRM", "the report form of option R", always([&c] { return BuildReportForm(c); })});
    if (c.flag(8))
        companions.push_back({c.bareName + ".LBL", "the label form of option L", always([&c] { return BuildLabelForm(c); })});
    if (!c.isDb3Plus() && !c.isDb3()) {
        companions.push_back({c.bareName + ".SCP", "the screen procedures DB3, QFO and " + menu,
                              [&c](std::string& missing) -> std::optional<Bytes> {
                                  const WrittenText screens = WriteText(c, GenerateDb3ScreenProcedures);
                                  if (screens.complete) return BytesOf(screens.text);
                                  missing = screens.report;
                                  while (!missing.empty() && (missing.back() == '\n' || missing.back() == ' '))
                                      missing.pop_back();
                                  return std::nullopt;
                              }});
    }
    return companions;
}

std::vector<std::string> WriteCompanions(const Compilation& c, const std::vector<CompanionFile>& companions,
                                         const std::function<void(const std::string&)>& listing) {
    std::vector<std::string> refusals;
    FileReplacement ownFiles;
    FileReplacement& files = c.files ? *c.files : ownFiles;
    for (const CompanionFile& companion : companions) {
        const std::string dosName = c.params.outputPath.str() + companion.name;
        const std::string name = PadRight(companion.name, 14);
        if (FileExists(dosName)) {
            listing("Kept     " + name + "a file of this name is there already");
            continue;
        }
        std::string missing;
        const std::optional<Bytes> contents = companion.build(missing);
        if (!contents) {
            listing("Missing  " + name + missing + ": cannot be built");
            refusals.push_back(missing + ": " + companion.name + " not written");
        } else {
            files.Replace(dosName, *contents, FileLocation("write", dosName));
            listing("Written  " + name + companion.purpose);
        }
    }
    if (!c.files) ownFiles.Commit();
    return refusals;
}

}  // namespace qf
