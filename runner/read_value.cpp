#include "runner/read_value.h"

#include <utility>

namespace qf::runner {

GetValue GetValue::Character(std::string text) {
    GetValue value;
    value.kind = Kind::Character;
    value.width = static_cast<int>(text.size());
    value.text = std::move(text);
    return value;
}

GetValue GetValue::Number(double number, int width, int decimals) {
    GetValue value;
    value.kind = Kind::Numeric;
    value.number = number;
    value.width = width;
    value.decimals = decimals;
    return value;
}

GetValue GetValue::Date(GetDate date) {
    GetValue value;
    value.kind = Kind::Date;
    value.date = date;
    value.width = CurrentDateWindow().century ? 10 : 8;
    return value;
}

GetValue GetValue::Logical(bool logical) {
    GetValue value;
    value.kind = Kind::Logical;
    value.logical = logical;
    value.width = 1;
    return value;
}

GetValue GetValue::Memo(std::string text) {
    GetValue value;
    value.kind = Kind::Memo;
    value.text = std::move(text);
    value.width = 4;
    return value;
}

std::string DateDisplay(const GetDate& date) {
    return DateText(date.empty() ? 0 : DayFromCivil(date.year, date.month, date.day));
}

GetValue ToGetValue(const Value& value) {
    switch (value.type) {
        case 'N': return GetValue::Number(value.number, value.width, value.decimals);
        case 'D': {
            if (value.day == 0) return GetValue::Date({});
            const CivilDate date = CivilFromDay(value.day);
            return GetValue::Date({date.year, date.month, date.day});
        }
        case 'L': return GetValue::Logical(value.logical);
        case 'M': return GetValue::Memo(value.text);
        default: return GetValue::Character(value.text);
    }
}

Value FromGetValue(const GetValue& edited, const Value& original) {
    switch (edited.kind) {
        case GetValue::Kind::Numeric: return Value::Number(edited.number, original.width, original.decimals);
        case GetValue::Kind::Date:
            return Value::Date(edited.date.empty() ? 0 : DayFromCivil(edited.date.year, edited.date.month, edited.date.day));
        case GetValue::Kind::Logical: return Value::Logical(edited.logical);
        case GetValue::Kind::Memo: return Value::Memo(edited.text);
        case GetValue::Kind::Character: break;
    }
    return Value::Character(edited.text);
}

}  // namespace qf::runner
