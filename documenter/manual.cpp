#include "documenter/manual.h"

#include <cstdint>
#include <optional>

#include "common/text_util.h"
#include "documenter/keywords.h"
#include "documenter/listings.h"
#include "documenter/print_state.h"

namespace qf {

namespace {

constexpr std::size_t kTemplateLineLength = 80;
constexpr std::size_t kCommandLength = 4;   // ".." and two letters
constexpr std::size_t kArgumentStart = 4;   // column 5
constexpr std::size_t kSkipCountStart = 5;  // columns 6 and 7
constexpr std::size_t kSkipCountLength = 2;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

std::optional<int> ParseSkipCount(const std::string& text) {
    // A 16-bit signed number: blanks, an optional sign, then decimal digits or "$" and
    // hexadecimal digits, and nothing after them.
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return std::nullopt;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    const bool hex = i < text.size() && text[i] == '$';
    if (hex) ++i;
    if (i == text.size()) return std::nullopt;
    long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (hex ? !IsHexDigit(c) : !(c >= '0' && c <= '9')) return std::nullopt;
        value = value * (hex ? 16 : 10) + (hex ? HexValue(c) : c - '0');
        if (value > -static_cast<long>(INT16_MIN)) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT16_MAX) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

struct ManualPrinter::State {
    State(const SystemDef& system, const FieldTable& fields, const std::tm& today, TextOutput& output,
          std::function<void(const std::string&)> screenLine)
        : fields(fields), date(TodayText(today)), keywords(BuildKeywordTable(system, today)), print(output),
          screenLine(std::move(screenLine)) {}

    void DoDotCommand(const std::string& line);
    void SkipLines(const std::string& line);

    const FieldTable& fields;
    const std::string date;
    const KeywordTable keywords;
    PrintState print;
    std::function<void(const std::string&)> screenLine;
};

void ManualPrinter::State::SkipLines(const std::string& line) {
    const auto count = ParseSkipCount(line.size() > kSkipCountStart ? line.substr(kSkipCountStart, kSkipCountLength) : "");
    if (!count) {
        if (screenLine) {
            screenLine("Invalid command:");
            screenLine(line);
        }
        return;
    }
    for (int i = 0; i < *count; ++i) print.PrintLine("");
}

void ManualPrinter::State::DoDotCommand(const std::string& line) {
    const std::string command = line.substr(0, kCommandLength);
    const std::string argument = line.size() > kArgumentStart ? line.substr(kArgumentStart) : "";
    if (command == "..SK") {
        SkipLines(line);
    } else if (command == "..CE") {
        const std::string centred = CenterText(argument);
        print.FlushFill();
        print.PrintLine(centred);
    } else if (command == "..PG") {
        print.NewPage();
    } else if (command == "..HE") {
        print.SetPageHeader(argument, date);
    } else if (command == "..FI") {
        FieldReport(print, fields);
    } else if (command == "..FS") {
        FieldSummary(print, fields);
    } else if (command == "..IS") {
        IndexSentence(print, fields);
    } else if (command == "..GF") {
        PrintScreenText(print, LookupKeyword(keywords, "SNAME"));
    } else if (command == "..JN") {
        print.SetFillMode(true);
    } else if (command == "..JF") {
        print.SetFillMode(false);
        print.FlushFill();
    } else if (command == "..BK") {
        print.FlushFill();
    } else {
        print.PrintLine(line);
    }
}

ManualPrinter::ManualPrinter(const SystemDef& system, const FieldTable& fields, const std::tm& today, TextOutput& output,
                             std::function<void(const std::string&)> screenLine)
    : state_(std::make_unique<State>(system, fields, today, output, std::move(screenLine))) {}

ManualPrinter::~ManualPrinter() = default;

void ManualPrinter::Start() { state_->print.NewPage(); }

void ManualPrinter::ProcessLine(const std::string& templateLine) {
    std::string line = templateLine.substr(0, kTemplateLineLength);
    if (line.find("%%") != std::string::npos) SubstituteKeywords(line, state_->keywords);
    if (line.compare(0, 2, "..") == 0)
        state_->DoDotCommand(line);
    else
        state_->print.PrintLine(line);
}

void ManualPrinter::Finish() { state_->print.FlushFill(); }

}  // namespace qf
