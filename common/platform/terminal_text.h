#pragma once
// Text a program writes on a terminal or a standard stream outside its full screen:
// listings, run-time error reports, --help. It is CP437 text, partly built from stored
// definitions, so it reaches the terminal as the glyphs the full screen would show.
#include <ostream>
#include <streambuf>
#include <string>

namespace qf {

// CP437 text in the terminal's encoding (UTF-8, as the full screen is drawn): every byte
// as its glyph, control bytes 00h-1Fh and 7Fh included (00h as a blank), so that no
// stored byte acts on the terminal. Only the line end "\n" stays as it is.
std::string TerminalText(const std::string& cp437);

// Passes everything written through TerminalText to the stream buffer of `target`.
// Unbuffered, so it may share its target with raw writes (a manual on standard output).
class TerminalTextBuffer : public std::streambuf {
public:
    explicit TerminalTextBuffer(std::streambuf* target) : target_(target) {}

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    std::streambuf* target_;
};

// An output stream writing TerminalText of its text to another stream.
class TerminalTextStream : public std::ostream {
public:
    explicit TerminalTextStream(std::ostream& target);

private:
    TerminalTextBuffer buffer_;
};

}  // namespace qf
