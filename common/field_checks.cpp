#include "common/field_checks.h"

#include "common/text_util.h"

namespace qf {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNameCharacter(char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

bool HoldsOnlyNameCharacters(const std::string& name) {
    for (char c : name)
        if (!IsNameCharacter(c)) return false;
    return true;
}

}  // namespace

bool IsDbaseName(const std::string& name) { return !name.empty() && IsLetter(name[0]) && HoldsOnlyNameCharacters(name); }

std::string UnpaddedName(const std::string& name) {
    const std::size_t last = name.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

std::string FieldNameFault(const std::string& name) {
    const std::string unpadded = UnpaddedName(name);
    if (unpadded.empty()) return "Name is blank";
    if (!IsLetter(unpadded[0])) return "Name must start with a letter";
    if (!HoldsOnlyNameCharacters(unpadded)) return "Name may hold only letters, digits and _";
    return "";
}

bool SameFieldName(const std::string& a, const std::string& b) { return ToUpper(Trim(a)) == ToUpper(Trim(b)); }

int FieldNamed(const FieldTable& table, const std::string& name, int except) {
    for (int n = 1; n <= table.fieldCount; ++n)
        if (n != except && SameFieldName(table.slot(n).fieldName, name)) return n;
    return 0;
}

std::string NameTakenFault(int otherField) { return "Name is used by field " + std::to_string(otherField); }

std::string LogicalLengthFault(int length) { return length == 1 ? "" : "Logical must be 1 position"; }

std::string DecimalsFault(int length, int decimals) {
    if (decimals <= 0 || decimals <= length - 2) return "";
    return std::to_string(decimals) + (decimals == 1 ? " decimal needs" : " decimals need") + " at least " +
           std::to_string(decimals + 2) + " positions";
}

}  // namespace qf
