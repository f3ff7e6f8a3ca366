#pragma once
// The listings of the definition that dot commands put into the manual: the field
// report (..FI), the field summary (..FS), the index sentence (..IS) and the screen
// text (..GF). Every line goes through PrintLine.
#include <string>

#include "common/defstore.h"
#include "documenter/print_state.h"

namespace qf {

// A block of lines for every field; a new page follows each block that ends on line 50
// or later, so no block begins low on a page.
void FieldReport(PrintState& print, const FieldTable& fields);
// Name, type and length, then the description, of every field.
void FieldSummary(PrintState& print, const FieldTable& fields);
// The key fields in their order, or that the file is not indexed.
void IndexSentence(PrintState& print, const FieldTable& fields);
// The lines of systemName + ".SPR", or a line saying it was not found.
void PrintScreenText(PrintState& print, const std::string& systemName);

}  // namespace qf
