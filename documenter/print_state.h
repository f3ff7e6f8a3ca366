#pragma once
// Paging and fill mode of the printed manual: pages of 66 lines, each begun with a form
// feed line, the header line (or an empty line) and four empty lines; in fill mode text
// is joined into paragraphs broken at the last blank within 78 characters.
#include <string>

#include "common/platform/dos_files.h"

namespace qf {

// The text centred in 79 columns: (79 - n) div 2 - 1 blanks before its n non-blank-bounded
// characters, blanks after them up to 79.
std::string CenterText(const std::string& text);

class PrintState {
public:
    static constexpr int pageLength = 66;
    static constexpr std::size_t fillWidth = 78;
    static constexpr std::size_t fillCapacity = 255;
    static constexpr std::size_t lineCapacity = 80;

    // The lifetime of `output` must exceed that of the state.
    explicit PrintState(TextOutput& output) : output_(output) {}

    // One line of manual text (cut to 80 characters) through paging and fill mode.
    void PrintLine(const std::string& text);
    void AddWords(const std::string& text);
    // Writes the paragraph being filled, or an empty line when there is none.
    void FlushFill();
    void NewPage();

    // The header of the pages begun from now on: the centred title with today's date
    // over columns 3 to 10 and "PAGE" over columns 70 to 73.
    void SetPageHeader(const std::string& title, const std::string& date);
    void SetFillMode(bool on) { fillMode_ = on; }

    bool fillMode() const { return fillMode_; }
    int lineOnPage() const { return lineOnPage_; }
    int pageNumber() const { return pageNumber_; }
    const std::string& pageHeader() const { return pageHeader_; }
    const std::string& fillBuffer() const { return fillBuffer_; }

private:
    void WriteLine(const std::string& line);

    TextOutput& output_;
    int lineOnPage_ = 0;
    // Keeps counting past 255, so that long manuals stay numbered in order.
    int pageNumber_ = 0;
    std::string pageHeader_;
    bool fillMode_ = false;
    std::string fillBuffer_;
};

}  // namespace qf
