#include "common/field_values.h"

#include <algorithm>

#include "common/text_util.h"

namespace qf {

namespace {

bool IsNumeric(const FieldDef& field) { return field.fieldType == "N"; }

std::string OnePositionEach(int length) { return std::string(static_cast<std::size_t>(std::max(length, 0)), '#'); }

}  // namespace

bool BoundGiven(const FieldDef& field, const std::string& bound) {
    if (!IsNumeric(field) && field.fieldType != "D") return !Trim(bound).empty();
    return std::any_of(bound.begin(), bound.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string DefaultNumericPicture(int length, int decimals) {
    if (decimals <= 0 || decimals > length - 2) return OnePositionEach(length);
    return OnePositionEach(length - decimals - 1) + "." + OnePositionEach(decimals);
}

bool IsDefaultPictureFor(const FieldDef& field, int decimals) {
    const std::string picture = Trim(field.picture);
    return picture == OnePositionEach(field.length) || picture == DefaultNumericPicture(field.length, decimals);
}

void TakeStoredDefaults(FieldDef& field) {
    // Blanks as wide as the bound was stored, so that a blank bound stays as it is.
    for (CountedString<16>* bound : {&field.lowValue, &field.highValue})
        if (!BoundGiven(field, *bound)) *bound = std::string(bound->size(), ' ');
    if (IsNumeric(field) && field.decimals > 0 && Trim(field.picture) == OnePositionEach(field.length))
        field.picture = DefaultNumericPicture(field.length, field.decimals);
}

std::string NumericPictureOf(const FieldDef& field) {
    const std::string picture = Trim(field.picture);
    return picture.empty() ? DefaultNumericPicture(field.length, field.decimals) : picture;
}

std::string PictureDecimalsWarning(const FieldDef& field) {
    if (!IsNumeric(field) || field.decimals <= 0) return "";
    if (NumericPictureOf(field).find('.') != std::string::npos) return "";
    return "picture has no point for " + std::to_string(field.decimals) + (field.decimals == 1 ? " decimal" : " decimals");
}

}  // namespace qf
