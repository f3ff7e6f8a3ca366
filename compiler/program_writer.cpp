#include "compiler/program_writer.h"

#include <algorithm>
#include <vector>

#include "common/field_values.h"
#include "common/text_util.h"

namespace qf {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string Number(int value) { return std::to_string(value); }

// The part of a template that holds its lines: a first line that is empty (right after
// R"( ) and a last line of blanks only (before )" ) are not lines of the template.
std::string_view TemplateBody(std::string_view text) {
    if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
    const std::size_t blanks = TrailingBlanks(text);
    if (blanks < text.size() && text[text.size() - blanks - 1] == '\n') text.remove_suffix(blanks + 1);
    return text;
}

// Calls each(line) for every line of the body, the text between line ends.
template <typename Each>
void ForEachLine(std::string_view body, Each each) {
    std::size_t start = 0;
    while (true) {
        const std::size_t end = body.find('\n', start);
        each(body.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

// The line with every $name$ replaced, into `out`.
void Substitute(const TemplateVars& vars, std::string_view line, std::string& out) {
    out.clear();
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t open = line.find('$', at);
        if (open == std::string_view::npos) {
            out.append(line.substr(at));
            break;
        }
        out.append(line.substr(at, open - at));
        const std::size_t close = line.find('$', open + 1);
        if (close == std::string_view::npos)
            throw TemplateError("unclosed $ in template line: " + std::string(line));
        const std::string_view name = line.substr(open + 1, close - open - 1);
        if (name.empty()) {
            out.push_back('$');
        } else {
            const auto value = std::find_if(vars.begin(), vars.end(),
                                            [name](const auto& var) { return var.first == name; });
            if (value == vars.end())
                throw TemplateError("template value $" + std::string(name) + "$ not given");
            out.append(value->second);
        }
        at = close + 1;
    }
}

// The block that a template line of nothing but "$name$" stands for, if it names one.
const TemplateBlock* BlockNamed(const TemplateBlocks& blocks, std::string_view line) {
    if (line.size() < 3 || line.front() != '$' || line.back() != '$') return nullptr;
    const auto block = blocks.find(line.substr(1, line.size() - 2));
    return block == blocks.end() ? nullptr : &block->second;
}

// A date field takes mm/dd/yy, and the two-digit-year window reads those years as 1950
// to 2049: the widest range for a date field with one bound. Written with four-digit
// years, they mean these days whatever SET EPOCH or SET CENTURY the application runs
// under (01/01/50 would be read as 2050, after 12/31/49, under a later epoch).
const std::string kFirstTypedDate = "01/01/1950";
const std::string kLastTypedDate = "12/31/2049";

// The largest number a numeric field of its length and decimals shows (9999.99 for 7,2),
// or the smallest (-999.99: the sign takes a position); 0 when nothing fits.
std::string NumericExtreme(const FieldDef& field, bool lowest) {
    const int width = field.length - (lowest ? 1 : 0);
    const int decimals = std::max<int>(field.decimals, 0);
    const int whole = decimals > 0 ? width - decimals - 1 : width;
    if (width <= 0 || whole < 0) return "0";
    std::string number(static_cast<std::size_t>(whole), '9');
    if (decimals > 0) number += "." + std::string(static_cast<std::size_t>(decimals), '9');
    return (lowest ? "-" : "") + number;
}

}  // namespace

std::string CutText(std::string text, std::size_t limit) {
    if (text.size() > limit) text.resize(limit);
    return text;
}

void FitWorkText(std::string& text) {
    if (text.size() > kWorkText && text.find_first_not_of(' ', kWorkText) == std::string::npos)
        text.resize(kWorkText);
}

FieldItem BuildFieldItem(const FieldDef& field) {
    FieldItem item;
    const bool shownOnly = field.origin == "D" || field.origin == "C";
    item.position = "@" + Number(field.row - 1) + "," + Number(field.column - 1);
    item.word = shownOnly ? "SAY" : "GET";
    item.name = Trim(field.fieldName);
    const std::string picture = Trim(field.picture);
    if (!picture.empty()) item.picture = "PICTURE " + StringConstant(picture);
    if (!shownOnly) {
        // A bound without digits (a date bound keeps its mask "  /  /  ") is none.
        const std::string low = BoundGiven(field, field.lowValue) ? Trim(field.lowValue) : "";
        const std::string high = BoundGiven(field, field.highValue) ? Trim(field.highValue) : "";
        // RANGE takes both bounds: a bound left blank is the widest the field takes.
        if (field.fieldType == "N" && (!low.empty() || !high.empty())) {
            item.range = " RANGE " + (low.empty() ? NumericExtreme(field, true) : low) + "," +
                         (high.empty() ? NumericExtreme(field, false) : high);
        } else if (field.fieldType == "D" && (!low.empty() || !high.empty())) {
            item.range = " RANGE CTOD(\"" + (low.empty() ? kFirstTypedDate : low) + "\"), CTOD(\"" +
                         (high.empty() ? kLastTypedDate : high) + "\")";
        }
    }
    return item;
}

ProgramWriter::ProgramWriter(const Compilation& compilation) : compilation_(compilation) {}

ProgramWriter::~ProgramWriter() = default;

namespace {

// Program text handed, once complete, to the files a compilation puts in place together.
class GatheredOutput final : public TextOutput {
public:
    GatheredOutput(FileReplacement& files, std::string dosName)
        : files_(files), dosName_(std::move(dosName)) {}
    void write(const std::string& bytes) override { text_ += bytes; }
    void close() override {
        if (closed_) return;
        closed_ = true;
        files_.Replace(dosName_, Bytes(text_.begin(), text_.end()), FileLocation("write", dosName_));
    }

private:
    FileReplacement& files_;
    std::string dosName_;
    std::string text_;
    bool closed_ = false;
};

}  // namespace

void ProgramWriter::Create(const std::string& dosName) {
    if (compilation_.files && DeviceOf(dosName) == Device::None) {
        Attach(std::make_unique<GatheredOutput>(*compilation_.files, dosName));
        return;
    }
    Attach(OpenTextOutput(dosName, FileLocation("write", dosName)));
}

void ProgramWriter::Attach(std::unique_ptr<TextOutput> output) {
    if (output_) Close();
    output_ = std::move(output);
}

void ProgramWriter::Close() {
    if (!output_) return;
    std::unique_ptr<TextOutput> output = std::move(output_);
    output->close();
}

void ProgramWriter::EmitLine(std::string_view text) {
    line_.assign(static_cast<std::size_t>(std::clamp(indentation_, 0, 80)), ' ');
    line_.append(text);
    if (line_.size() > kMaxLine) {
        ++cutLines_;
        line_.resize(kMaxLine);
    }
    line_.append(kLineEnd);
    output_->write(line_);
    ++lineCount_;
}

void ProgramWriter::Emit(const TemplateVars& vars, const TemplateBlocks& blocks, std::string_view text) {
    EmitTemplate(vars, blocks, text, false);
}

void ProgramWriter::EmitWorkText(const TemplateVars& vars, std::string_view text) {
    EmitTemplate(vars, {}, text, true);
}

void ProgramWriter::EmitTemplate(const TemplateVars& vars, const TemplateBlocks& blocks, std::string_view text,
                                 bool workText) {
    const std::string_view body = TemplateBody(text);
    std::size_t common = std::string_view::npos;
    ForEachLine(body, [&](std::string_view line) {
        const std::size_t blanks = LeadingBlanks(line);
        if (blanks < line.size()) common = std::min(common, blanks);
    });
    ForEachLine(body, [&](std::string_view line) {
        const std::size_t blanks = LeadingBlanks(line);
        const std::size_t own = blanks > common ? blanks - common : 0;
        const int level = indentation_;
        indentation_ += static_cast<int>(own);
        if (const TemplateBlock* block = BlockNamed(blocks, line.substr(blanks))) {
            for (const std::string& blockLine : *block) EmitLine(blockLine);
        } else {
            Substitute(vars, line.substr(blanks), assembled_);
            if (workText) FitWorkText(assembled_);
            EmitLine(assembled_);
        }
        indentation_ = level;
    });
}

void ProgramWriter::EmitComment(const std::string& text) {
    EmitLine("*");
    EmitLine("* " + text);
    EmitLine("*");
}

void ProgramWriter::EmitHeader(const std::string& moduleText, const std::string& description) {
    const SystemDef& system = compilation_.system;
    const std::string stars(80, '*');
    EmitLine(stars);
    EmitComment("System             : " + system.systemName.str());
    EmitComment("System Description : " + system.systemDescription.str());
    EmitComment("Module             : " + moduleText);
    EmitComment("Module Description : " + description);
    EmitComment("Written by         : " + system.programmerName.str());
    EmitComment("Copyright (c) " + system.copyrightDate.str() + " by " + system.copyrightHolder.str());
    EmitLine(stars);
}

void ProgramWriter::BeginModule(const std::string& code) {
    // The listing's counts stand in one column: a code of more than three letters (the
    // menu's) takes its room from the count.
    const std::string shown = Trim(code);
    countWidth_ = std::max<int>(1, 4 - std::max<int>(0, static_cast<int>(shown.size()) - 3));
    Report("Creating " + compilation_.bareName + "." + (shown.size() < 3 ? PadRight(shown, 3) : shown) + " ");
    EmitLine("PROCEDURE " + code);
    ResetLineCount();
}

void ProgramWriter::EndModule() {
    for (int i = 0; i < 3; ++i) EmitLine("");
    ReportLineCount();
}

void ProgramWriter::BeginProcedure(const std::string& code, const std::string& description) {
    BeginModule(code);
    EmitHeader(compilation_.bareName + "." + code, description);
}

void ProgramWriter::EndProcedure() {
    EmitLine("RETURN");
    EndModule();
}

void ProgramWriter::ReportLineCount() {
    Report(PadLeft(IntToStr(lineCount_), countWidth_) + " lines.\n");
    countWidth_ = 4;
    totalLines_ = static_cast<std::int16_t>(totalLines_ + lineCount_);
}

void ProgramWriter::Report(const std::string& text) const {
    if (compilation_.report) compilation_.report(text);
}

}  // namespace qf
