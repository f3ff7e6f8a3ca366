#include "documenter/print_state.h"

#include <algorithm>

namespace qf {

namespace {

constexpr int kHeaderWidth = 79;
constexpr char kFormFeed = '\x0C';
constexpr std::size_t kDatePosition = 2;    // columns 3 to 10
constexpr std::size_t kDateWidth = 8;
constexpr std::size_t kPageWordPosition = 69;  // columns 70 to 73
constexpr std::size_t kPageNumberPosition = 74;  // from column 75
constexpr int kFirstTextLine = 7;

}  // namespace

std::string CenterText(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::string body = first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
    const int pad = (kHeaderWidth - static_cast<int>(body.size())) / 2;
    std::string centred = std::string(static_cast<std::size_t>(std::max(pad - 1, 0)), ' ') + body;
    if (centred.size() < static_cast<std::size_t>(kHeaderWidth)) centred.resize(kHeaderWidth, ' ');
    return centred;
}

void PrintState::WriteLine(const std::string& line) { output_.write(line + "\r\n"); }

void PrintState::PrintLine(const std::string& text) {
    if (lineOnPage_ >= pageLength) NewPage();
    const std::string line = text.substr(0, lineCapacity);
    if (fillMode_) {
        if (line.empty())
            FlushFill();
        else
            AddWords(line);
        return;
    }
    WriteLine(line);
    ++lineOnPage_;
}

void PrintState::AddWords(const std::string& text) {
    fillBuffer_ = fillBuffer_.empty() ? text : fillBuffer_ + " " + text;
    if (fillBuffer_.size() > fillCapacity) fillBuffer_.resize(fillCapacity);
    if (fillBuffer_.size() <= fillWidth) return;
    // The break falls after the last blank within the width, or after the first
    // character when there is none.
    std::size_t k = fillWidth;
    while (k > 1 && fillBuffer_[k - 1] != ' ') --k;
    WriteLine(fillBuffer_.substr(0, k));
    ++lineOnPage_;
    fillBuffer_.erase(0, k);
}

void PrintState::FlushFill() {
    while (fillBuffer_.size() > fillWidth) AddWords("");
    WriteLine(fillBuffer_);
    ++lineOnPage_;
    fillBuffer_.clear();
}

void PrintState::NewPage() {
    FlushFill();
    WriteLine(std::string(1, kFormFeed));
    if (pageHeader_.empty()) {
        WriteLine("");
    } else {
        ++pageNumber_;
        // Written over what stands there; the header keeps its length.
        const std::string digits = std::to_string(pageNumber_);
        for (std::size_t i = 0; i < digits.size() && kPageNumberPosition + i < pageHeader_.size(); ++i)
            pageHeader_[kPageNumberPosition + i] = digits[i];
        WriteLine(pageHeader_);
    }
    for (int i = 0; i < 4; ++i) WriteLine("");
    lineOnPage_ = kFirstTextLine;
}

void PrintState::SetPageHeader(const std::string& title, const std::string& date) {
    pageHeader_ = CenterText(title);
    pageHeader_.erase(kDatePosition, kDateWidth);
    pageHeader_.insert(kDatePosition, date);
    pageHeader_.erase(kPageWordPosition, 4);
    pageHeader_.insert(kPageWordPosition, "PAGE");
    if (pageHeader_.size() > lineCapacity) pageHeader_.resize(lineCapacity);
}

}  // namespace qf
