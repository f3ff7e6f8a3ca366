#pragma once
// What a GET edits: a character text of its width, a number with its width and
// decimals, a date (shown as DTOC gives it: mm/dd/yy, mm/dd/yyyy with CENTURY on), a
// logical, or a memo (shown as "memo", or "MEMO" when it holds text, and edited in the
// memo editor). The interpreter converts its own values to and from these.
#include <string>

#include "runner/value.h"

namespace qf::runner {

// A calendar date; year 0 is the empty date.
struct GetDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool empty() const { return year == 0; }
    bool operator==(const GetDate&) const = default;
};

struct GetValue {
    enum class Kind { Character, Numeric, Date, Logical, Memo };
    Kind kind = Kind::Character;
    std::string text;   // Character: exactly its width; Memo: the memo
    double number = 0;  // Numeric
    int width = 0;      // Numeric: the positions it is shown in; Character: the text's length
    int decimals = 0;   // Numeric
    GetDate date;       // Date
    bool logical = false;

    static GetValue Character(std::string text);
    static GetValue Number(double number, int width, int decimals = 0);
    static GetValue Date(GetDate date);
    static GetValue Logical(bool logical);
    static GetValue Memo(std::string text = {});

    bool operator==(const GetValue&) const = default;
};

// The values a GET edits, and back: `original` gives what a GET value does not hold (a
// number's width and decimals).
GetValue ToGetValue(const Value& value);
Value FromGetValue(const GetValue& edited, const Value& original);

// The date as DTOC shows it ("  /  /  " for the empty date).
std::string DateDisplay(const GetDate& date);

}  // namespace qf::runner
