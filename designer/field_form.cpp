#include "designer/field_form.h"

#include <algorithm>
#include <string_view>

#include "common/edit_rule.h"
#include "common/field_checks.h"
#include "common/field_values.h"
#include "designer/form_input.h"
#include "designer/form_screens.h"

namespace qf {

namespace {

constexpr std::uint8_t kUpArrowChar = 0x18;

// Names compare as the 8 characters a form shows, blanks included.
bool SameName(const std::string& a, const std::string& b) { return PadRight(a, 8) == PadRight(b, 8); }
std::string FirstDatabaseName(const SystemDef& system) { return PadRight(system.files[0].databaseName, 8); }

// A picture of the default's making: "#" a position, with or without a point among them.
// It is redone to fit the field; any other picture is the user's own and kept.
bool IsDefaultShaped(const std::string& picture) {
    const std::string text = Trim(picture);
    const std::size_t point = text.find('.');
    const auto allPositions = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of('#') == std::string_view::npos;
    };
    if (point == std::string::npos) return allPositions(text);
    return allPositions(std::string_view(text).substr(0, point)) && allPositions(std::string_view(text).substr(point + 1));
}

}  // namespace

void Designer::EditFieldDefinition() {
    const int n = RequireFieldAtCursor();
    if (n == 0) return;
    const KeepCursor keep(*this);
    screen.CaptureScreen(savedScreen);
    FieldForm(*this).Run(n);
    screen.ShowScreen(savedScreen);
    changed = true;
}

bool FieldForm::ItemAsked(int item, const FieldDef& field) {
    const std::string& type = field.fieldType;
    const std::string& origin = field.origin;
    switch (item) {
        case 4: return type != "M";
        case 6: return origin != "C";
        case 7: return type == "N";
        case 8: return origin == "F" && type != "M";
        case 9:
        case 10: return type == "N" || type == "D";
        case 12:
        case 13:
        case 14: return type != "M";
        default: return true;
    }
}

void FieldForm::Run(int n) {
    d_.screen.ShowScreen(FieldFormScreen());
    current_ = n;
    ShowFieldDefinition();
    item_ = 1;
    EditUntilEsc(d_, [this] { EditFieldItem(); });
}

int FieldForm::RangeWidth() { return field().fieldType == "D" ? 8 : std::min<int>(field().length, 16); }

std::string FieldForm::RangePicture() {
    return field().fieldType == "D" ? "99/99/99" : std::string(static_cast<std::size_t>(RangeWidth()), '9');
}

// A bound left without digits (a date bound keeps its mask "  /  /  ") is no bound.
void FieldForm::EditBound(CountedString<16>& bound, int column) {
    EditMember(d_, bound, 11, column, RangeWidth(), RangePicture());
    if (!BoundGiven(field(), bound)) {
        bound = std::string(static_cast<std::size_t>(RangeWidth()), ' ');
        ShowRanges();
    }
}

// A numeric field with decimals shows them only through a picture with a point. Once the
// picture or the decimals are mended the warning goes.
void FieldForm::ShowPictureWarning(bool clearOtherwise) {
    const std::string warning = PictureDecimalsWarning(field());
    if (!warning.empty())
        d_.ShowWarning(Trim(field().fieldName) + ": " + warning);
    else if (clearOtherwise)
        d_.ClearMessage();
}

void FieldForm::ShowPicture() {
    const int width = std::min<int>(field().length, 76);
    DisplayField(d_.screen, 17, 3, std::string(76, ' '), 76);
    DisplayField(d_.screen, 17, 3, PadRight(field().picture, width), width);
}

void FieldForm::ShowRanges() {
    const int width = std::min<int>(field().length, 16);
    DisplayField(d_.screen, 11, 15, std::string(16, ' '), 16);
    DisplayField(d_.screen, 11, 55, std::string(16, ' '), 16);
    DisplayField(d_.screen, 11, 15, PadRight(field().lowValue, width), width);
    DisplayField(d_.screen, 11, 55, PadRight(field().highValue, width), width);
}

// The file name, edit rule and ranges, which the origin may have blanked or filled in.
void FieldForm::ShowFileNameAndRules() {
    DisplayField(d_.screen, 9, 62, PadRight(field().fileName, 8), 8);
    DisplayField(d_.screen, 10, 37, PadRight(field().editRule, 40), 40);
    ShowRanges();
}

void FieldForm::ShowFieldDefinition() {
    numberBox_ = static_cast<std::int16_t>(current_);
    sameAsBox_ = static_cast<std::int16_t>(current_);
    d_.screen.WriteAt(25, 1, std::string(70, ' '), kNormalAttr);

    const FieldDef& f = field();
    for (int column = 1; column <= kScreenColumns; ++column) {
        const int row = std::clamp<int>(f.row, 1, kImageRows);
        d_.screen.WriteCell(5, column, d_.savedScreen.character(row, column), d_.savedScreen.attribute(row, column));
        d_.screen.WriteCell(6, column, ' ', kNormalAttr);
    }
    for (int i = 0; i < f.length && f.column + i <= kScreenColumns; ++i)
        d_.screen.WriteCell(6, f.column + i, kUpArrowChar, kNormalAttr);

    DisplayNumber(d_.screen, 8, 18, numberBox_, 2);
    DisplayNumber(d_.screen, 8, 40, sameAsBox_, 2);
    DisplayField(d_.screen, 8, 62, PadRight(f.fieldName, 7), 7);
    DisplayField(d_.screen, 9, 24, PadRight(f.origin, 1), 1);
    DisplayField(d_.screen, 9, 37, PadRight(f.fieldType, 1), 1);
    DisplayNumber(d_.screen, 10, 23, f.decimals, 2);
    ShowFileNameAndRules();
    const int pictureWidth = std::min<int>(f.length, 76);
    const struct { int row; const std::string& value; int width; } longValues[] = {
        {14, f.description, 76}, {17, f.picture, pictureWidth}, {20, f.initialValue, 76}, {23, f.calculation, 76}};
    for (const auto& v : longValues) {
        DisplayField(d_.screen, v.row, 3, std::string(76, ' '), 76);
        DisplayField(d_.screen, v.row, 3, PadRight(v.value, v.width), v.width);
    }
    ShowPictureWarning(false);
}

void FieldForm::EditFieldItem() {
    if (ItemAsked(item_, field())) {
        FieldDef& f = field();
        switch (item_) {
            case 1: EditFieldNumber(); break;
            case 2: EditSameAs(); break;
            case 3: EditFieldName(); break;
            case 4: EditOrigin(); break;
            case 5: EditType(); break;
            case 6: EditFileName(); break;
            case 7: EditDecimals(); break;
            case 8: EditEditRule(); break;
            case 9: EditBound(f.lowValue, 15); break;
            case 10: EditBound(f.highValue, 55); break;
            case 11: EditMember(d_, f.description, 14, 3, 76, ""); break;
            case 12:
                EditMember(d_, f.picture, 17, 3, 75, "");
                ShowPictureWarning(true);
                break;
            case 13: EditMember(d_, f.initialValue, 20, 3, 75, ""); break;
            case 14: EditMember(d_, f.calculation, 23, 3, 75, ""); break;
        }
    }
    FinishItem();
}

void FieldForm::FinishItem() {
    if (PageStep(d_, d_.currentKey, current_, d_.fieldTable.fieldCount)) {
        ShowFieldDefinition();
        item_ = 1;
        return;
    }
    item_ = NextItem(d_.currentKey, item_, kItems);
}

void FieldForm::EditFieldNumber() {
    EditNumber(d_.screen, 8, 18, numberBox_, 2, "99", d_.currentKey);
    if (numberBox_ == current_) return;
    d_.MoveField(current_, numberBox_);
    ShowFieldDefinition();
    --item_;  // Enter or Down stays on Field Number
}

void FieldForm::EditSameAs() {
    EditNumber(d_.screen, 8, 40, sameAsBox_, 2, "999", d_.currentKey);
    const int source = sameAsBox_;
    if (source >= 1 && source <= d_.fieldTable.fieldCount && source != current_ &&
        d_.fieldTable.slot(source).length == field().length) {
        // The whole definition but the name and the place.
        FieldDef& to = field();
        FieldDef copied = d_.fieldTable.slot(source);
        copied.fieldName = to.fieldName;
        copied.row = to.row;
        copied.column = to.column;
        copied.length = to.length;
        to = copied;
        ShowFieldDefinition();
    } else if (source != current_) {
        d_.Beep();
    }
    sameAsBox_ = static_cast<std::int16_t>(current_);
    DisplayNumber(d_.screen, 8, 40, sameAsBox_, 2);
}

// What keeps the name from being taken: not a dBASE name, or another field's name.
std::string FieldForm::FieldNameFaultHere() {
    const std::string fault = FieldNameFault(field().fieldName);
    if (!fault.empty()) return fault;
    const int other = FieldNamed(d_.fieldTable, field().fieldName, current_);
    return other == 0 ? "" : NameTakenFault(other);
}

void FieldForm::EditFieldName() {
    FieldDef& f = field();
    EditUntilNoFault(
        d_,
        [&] {
            do EditMember(d_, f.fieldName, 8, 62, 7, "UUUUUUU");
            while (IsBlank(f.fieldName));  // asked again without a word
        },
        [this] { return FieldNameFaultHere(); });
}

// A default picture follows the decimals; a picture of the user's own is kept.
void FieldForm::EditDecimals() {
    FieldDef& f = field();
    const bool defaultPicture = IsDefaultPictureFor(f, f.decimals);
    EditUntilNoFault(
        d_, [&] { EditNumber(d_.screen, 10, 23, f.decimals, 2, "99", d_.currentKey); },
        [&] { return DecimalsFault(f.length, f.decimals); });
    if (defaultPicture) {
        f.picture = DefaultNumericPicture(f.length, f.decimals);
        ShowPicture();
    }
    ShowPictureWarning(true);
}

// A rule with nothing to check is kept as typed; the compiler writes no check for it.
void FieldForm::EditEditRule() {
    EditMember(d_, field().editRule, 10, 37, 40, "");
    if (ReadEditRule(field().editRule).checksNothing)
        d_.ShowWarning("Rule checks nothing: ( ) empty or unclosed");
    else
        d_.ClearMessage();
}

void FieldForm::EditOrigin() {
    FieldDef& f = field();
    do {
        d_.ShowMessage("(F)ile, (D)isplay, (C)alc, 0-9", kNormalAttr);
        EditMember(d_, f.origin, 9, 24, 1, "U");
        d_.ClearMessage();
    } while (kFieldOrigins.find(f.origin.str()[0]) == std::string_view::npos);

    const char origin = f.origin[0];
    if (origin != 'C' && IsBlank(f.fileName)) f.fileName = FirstDatabaseName(d_.system);
    if (origin == 'C') f.fileName = std::string(8, ' ');
    if (origin == 'C' || origin == 'D') {
        f.lowValue = std::string(16, ' ');
        f.highValue = std::string(16, ' ');
        f.editRule = std::string(40, ' ');
    }
    ShowFileNameAndRules();
}

// Passing over a numeric type keeps the user's own picture; a field becoming numeric
// takes the default.
void FieldForm::EditType() {
    FieldDef& f = field();
    const bool wasNumeric = f.fieldType == "N";
    d_.ShowMessage("(C)har, (N)umeric, (L)ogical, (D)ate", kNormalAttr);
    for (;;) {
        EditMember(d_, f.fieldType, 9, 37, 1, "U");
        d_.ClearMessage();
        switch (f.fieldType[0]) {
            case 'C': return;
            case 'N':
                if (f.length > 16) {
                    d_.ShowMessage("Numeric cannot be longer than 16", kNormalAttr);
                    break;
                }
                if (!wasNumeric || IsBlank(f.picture) || IsDefaultShaped(f.picture)) {
                    f.picture = DefaultNumericPicture(f.length, f.decimals);
                    ShowPicture();
                }
                return;
            case 'L':
                if (LogicalLengthFault(f.length).empty()) return;
                d_.ShowMessage(LogicalLengthFault(f.length), kNormalAttr);
                break;
            case 'D':
                if (f.length != 8) {
                    d_.ShowMessage("Date must be 8 position", kNormalAttr);
                    break;
                }
                if (IsBlank(f.initialValue)) {
                    f.initialValue = PadRight("DATE()", 76);
                    DisplayField(d_.screen, 20, 3, f.initialValue, 76);
                }
                return;
            case 'M':
                // A memo shows as the four cells "memo" on a dBASE screen. It lives in
                // the database, so it is always a file field.
                if (f.length != 4) {
                    d_.ShowMessage("Memo must be 4 position", kNormalAttr);
                    break;
                }
                if (f.origin != "F") {
                    f.origin = "F";
                    if (IsBlank(f.fileName)) f.fileName = FirstDatabaseName(d_.system);
                    DisplayField(d_.screen, 9, 24, "F", 1);
                    ShowFileNameAndRules();
                }
                return;
            default:
                d_.ShowMessage("(C)har, (N)umeric, (L)ogical, (D)ate, (M)emo", kNormalAttr);
                break;
        }
    }
}

bool FieldForm::ValidFileName(const std::string& name) {
    bool valid = false;
    if (!IsBlank(name))
        for (int s = 1; s <= d_.limits.fileSlots && !valid; ++s)
            valid = SameName(name, d_.system.files[static_cast<std::size_t>(s - 1)].databaseName);
    if (!valid) d_.ShowMessage("File is invalid", kErrorAttr);
    return valid;
}

void FieldForm::EditFileName() {
    do EditMember(d_, field().fileName, 9, 62, 8, "UUUUUUUU");
    while (!ValidFileName(field().fileName));
    d_.ClearMessage();
}

}  // namespace qf
