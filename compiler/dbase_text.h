#pragma once
// Texts of the definition written into generated dBASE text: as string constants, and
// cut to the room a command line leaves. dBASE reads the byte 1Ah as the end of a
// program file, so it never stands in the generated text itself.
#include <cstddef>
#include <string>

namespace qf {

// The text made fit to stand between double quotes: each double quote closes the
// string, is added between single quotes and opens it again (Say "Hi" becomes
// Say "+'"'+"Hi"+'"'+"), and a 1Ah byte is added as CHR(26) the same way.
std::string InDoubleQuotes(const std::string& text);

// The longest start of the text, in whole characters, whose InDoubleQuotes form takes
// at most `room` characters; in that form.
std::string InDoubleQuotesWithin(const std::string& text, std::size_t room);

// A string constant holding the text: in double quotes, else in single quotes or
// brackets when the text holds a double quote (@R "X"9 becomes '@R "X"9'), and
// pieces joined by + when it holds all three.
std::string StringConstant(const std::string& text);

}  // namespace qf
