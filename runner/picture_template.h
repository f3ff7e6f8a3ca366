#pragma once
// PICTURE clauses of SAY and GET: the functions after "@" and the template, the text a
// value shows through them, and the positions of a GET that typing fills.
//
// Template characters: 9 digit (and sign in a number), # digit, blank or sign, A letter,
// N letter or digit, X anything, L T F Y N, Y Y or N, ! anything upper-cased; in a
// number . places the decimal point and , shows between digits only. Any other
// character is a literal: shown, skipped by the cursor and, in a character GET, stored
// with the value unless @R is given. Functions: @! upper case, @A letters only, @R
// literals not stored, @Z zero shown blank, @B a number left-aligned.
#include <optional>
#include <string>

#include "runner/read_value.h"

namespace qf::runner {

struct Picture {
    std::string functions;  // the function letters, upper-cased
    std::string mask;       // the template; empty when there is none
    bool has(char function) const { return functions.find(function) != std::string::npos; }
};

// "@R (999)999-9999" gives functions "R" and template "(999)999-9999"; "999.99" only a
// template.
Picture ParsePicture(const std::string& text);

// The text a value shows through the picture, as SAY writes it and a GET first shows it.
// Numbers that do not fit show as asterisks; dates as DTOC gives them; logicals T or F (Y or N
// through the template Y); a memo as "memo", or "MEMO" when it holds text.
std::string FormatValue(const GetValue& value, const Picture& picture);
// What @ SAY shows of a value: without a picture as ? shows it, but a logical (T or F) and
// a memo ("memo" or "MEMO") as their GETs do, since the generated screens SAY a field in
// the cells its GET takes; a memo's text would run on over the rows below.
GetValue SayValue(const Value& value, const std::string& picture);
std::string SayText(const Value& value, const std::string& picture);

// The positions of a GET on a value: its width, which positions take typing, and the value
// an edited text stands for.
class EditLayout {
public:
    EditLayout(const GetValue& value, const Picture& picture);

    int width() const { return static_cast<int>(slots_.size()); }
    bool isInput(int position) const;  // 0-based
    bool isNumeric() const { return kind_ == GetValue::Kind::Numeric; }
    bool isMemo() const { return kind_ == GetValue::Kind::Memo; }
    // The position of a number's decimal point, or -1.
    int decimalPoint() const { return point_; }
    // The first input position at or after `position` (step 1) or at or before it (step -1);
    // -1 when there is none.
    int inputFrom(int position, int step) const;

    // What the position stores for a typed character; nothing when it refuses it.
    std::optional<char> accept(int position, unsigned char typed) const;

    // The text the GET shows for a value.
    std::string textOf(const GetValue& value) const { return FormatValue(value, picture_); }
    // The value the edited text stands for (`original` gives a text's length and a number's
    // width); nothing when the text is no value: a date that does not exist.
    std::optional<GetValue> valueOf(const std::string& text, const GetValue& original) const;

private:
    GetValue::Kind kind_;
    Picture picture_;
    std::string slots_;  // a template character or a literal per position
    int point_ = -1;
};

}  // namespace qf::runner
