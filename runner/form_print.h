#pragma once
// REPORT FORM and LABEL FORM: the text dBASE III prints for a report form (.FRM) or a
// label form (.LBL) over the records of a source. The printers know nothing of the
// interpreter: it hands them the records one by one and evaluates their expressions, and
// takes the printed lines (and the page ends, which only a printer acts on).
#include <functional>
#include <string>

#include "common/xbase/forms.h"

namespace qf {

// The value of a form's expression for the current record.
struct FormValue {
    enum class Type { Character, Numeric, Date, Logical };
    Type type = Type::Character;
    // As dBASE shows the value: a character value as it is, a date as DTOC gives it
    // (mm/dd/yy, mm/dd/yyyy with CENTURY on; blanks and slashes when empty), a number as
    // ? prints it.
    std::string text;
    double number = 0;     // a numeric value
    bool logical = false;  // a logical value
};

struct FormRecords {
    // Moves to the next record to print (the first on the first call); false when there
    // are no more. Scope, FOR and WHILE are the caller's.
    std::function<bool()> next;
    // An expression of the form, evaluated on the current record. The report takes its
    // columns' types from the first record, or from the blank record past the end (as
    // dBASE evaluates at the end of the file) when there is none.
    std::function<FormValue(const std::string& expression)> evaluate;
};

struct FormOutput {
    // One printed line, without its line end.
    std::function<void(const std::string& line)> line;
    // A new page: a form feed to the printer; nothing on the screen or in a file.
    std::function<void()> newPage;
};

struct ReportOptions {
    bool plain = false;    // PLAIN: no page numbers or dates, the headings once
    bool noEject = false;  // NOEJECT: no new page before the report
    bool summary = false;  // SUMMARY: totals only
    std::string heading;   // HEADING: beside the page number of every page
    std::string date;      // today as the date line shows it (as DTOC gives it)
};

void PrintReport(const xbase::ReportForm& form, const ReportOptions& options, const FormRecords& records,
                 const FormOutput& output);
void PrintLabels(const xbase::LabelForm& form, const FormRecords& records, const FormOutput& output);

}  // namespace qf
