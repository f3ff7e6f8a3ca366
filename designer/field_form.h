#pragma once
// DEFINE FIELD'S DATA: the F6 form that edits one FieldDef of the table in place, item by
// item, checking as it goes, and pages to the previous or next field without closing.
#include <string>

#include "designer/designer.h"

namespace qf {

class FieldForm {
public:
    // The lifetime of `designer` must exceed that of the form.
    explicit FieldForm(Designer& designer) : d_(designer) {}

    // Shows the form over the canvas (already captured in savedScreen) for field n and
    // edits until a key with the Esc character ends an item.
    void Run(int n);

    static constexpr int kItems = 14;
    // Whether item (1-14) is asked for this field; a skipped item passes the movement on.
    static bool ItemAsked(int item, const FieldDef& field);

private:
    FieldDef& field() { return d_.fieldTable.slot(current_); }
    void ShowFieldDefinition();
    void EditFieldItem();
    void FinishItem();

    void EditFieldNumber();
    void EditSameAs();
    void EditFieldName();
    std::string FieldNameFaultHere();
    void EditOrigin();
    void EditType();
    void EditFileName();
    void EditDecimals();
    void EditEditRule();
    int RangeWidth();
    std::string RangePicture();
    void EditBound(CountedString<16>& bound, int column);
    void ShowPicture();
    void ShowPictureWarning(bool clearOtherwise);
    void ShowRanges();
    void ShowFileNameAndRules();
    bool ValidFileName(const std::string& name);

    Designer& d_;
    int current_ = 1;
    int item_ = 1;
    std::int16_t numberBox_ = 1;
    std::int16_t sameAsBox_ = 1;
};

}  // namespace qf
