#pragma once
// A realistic definition: the customer screen of system SALES on database CUST, indexed
// on CUSTNO+NAME, with fields of every type and origin and edit rules of each kind.
// Texts are blank-padded to their widths as the designer stores them; the database and
// index names are shorter than their 8 positions, so that lines using them as stored
// and lines using them trimmed differ.
#include <string>

#include "common/defstore.h"
#include "common/stored_screen.h"
#include "common/text_util.h"
#include "compiler/compilation.h"

namespace qf::testing {

struct FieldRow {
    const char* name;
    const char* origin;
    const char* type;
    int row, column, length, decimals;
    const char* low;
    const char* high;
    const char* rule;
    const char* picture;
    const char* initial;
    const char* calculation;
};

// name     origin type  row col len dec  low         high        edit rule                        picture       initial  calculation
inline const FieldRow kSalesFields[] = {
    {"CUSTNO",  "0", "C",  4, 17,  5, 0, "",         "",         "",                              "99999",     "",      ""},
    {"NAME",    "1", "C",  5, 17, 25, 0, "",         "",         "LEN(TRIM(MA_NAME)) = 0",        "@!",        "",      ""},
    {"CITY",    "F", "C",  6, 17, 20, 0, "",         "",         "SUBSTR(MA_CITY,1,1) = \" \"",   "",          "",      ""},
    {"STATE",   "F", "C",  6, 50,  2, 0, "",         "",         "%FIND(STATES)",                 "!!",        "",      ""},
    {"SEX",     "F", "C",  7, 17,  1, 0, "",         "",         "%LIST(MFX)",                    "!",         "\"M\"", ""},
    {"REGION",  "F", "C",  7, 50,  3, 0, "",         "",         "%list(NORSOUEASWES)",           "!!!",       "",      ""},
    {"REPCODE", "F", "C",  8, 17,  4, 0, "",         "",         "%FIND(REPS,REPCODE)",           "!!99",      "",      ""},
    {"JOINED",  "F", "D",  9, 17,  8, 0, "01/01/80", "12/31/99", "MA_JOINED > DATE()",            "",          "DATE()", ""},
    {"ACTIVE",  "F", "L",  9, 50,  1, 0, "",         "",         "%SORT(A)",                      "Y",         ".T.",   ""},
    {"BALANCE", "F", "N", 11, 17,  9, 2, "",         "50000",    "",                              "999999.99", "",      ""},
    {"CREDIT",  "D", "N", 12, 17,  9, 2, "0",        "",         "MA_CREDIT < 0",                 "999999.99", "",      ""},
    {"AVAIL",   "C", "N", 13, 17, 10, 2, "",         "",         "",                              "99999.99",  "",      "MA_CREDIT - MA_BALANCE"},
    {"NOTES",   "F", "M", 22, 17, 10, 0, "",         "",         "",                              "",          "",      ""},
};

// The saved screen: a double box with the labels, the field markers (■) where the fields
// are, and the memo field below the box on a row of its own.
inline const char* const kSalesScreen = R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                               CUSTOMER SALES                                 ║
╟──────────────────────────────────────────────────────────────────────────────╢
║  Customer No: ■■■■■                                                          ║
║  Name       : ■■■■■■■■■■■■■■■■■■■■■■■■■                                      ║
║  City       : ■■■■■■■■■■■■■■■■■■■■     State : ■■                            ║
║  Sex        : ■                        Region: ■■■                           ║
║  Rep code   : ■■■■                                                           ║
║  Joined     : ■■■■■■■■                 Active: ■                             ║
║                                                                              ║
║  Balance    : ■■■■■■■■■                                                      ║
║  Credit     : ■■■■■■■■■                                                      ║
║  Available  : ■■■■■■■■■■                                                     ║
║  Say "Hi" to every new customer                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝






                ■■■■■■■■■■
)";

inline Compilation SalesCompilation() {
    Compilation c;
    c.definitionName = "SALES";
    c.bareName = "SALES";
    SystemDef& s = c.system;
    s.systemName = PadRight("SALES", 8);
    s.copyrightDate = "1988";
    s.programmerName = PadRight("Pat Quill", 50);
    s.copyrightHolder = PadRight("Quill Software", 50);
    s.systemDescription = PadRight("Customer sales tracking", 76);
    for (int k = 1; k <= 20; ++k) s.flag(k) = "Y";
    s.files[0].databaseName = PadRight("CUST", 8);
    s.files[0].indexName = PadRight("CUSTIDX", 8);
    s.files[0].fileNoun = PadRight("customer list", 25);
    s.files[0].recordNoun = PadRight("customer", 20);

    FieldTable& t = c.fields;
    for (const FieldRow& row : kSalesFields) {
        FieldDef& f = t.slot(++t.fieldCount);
        const bool calculated = std::string(row.origin) == "C";
        const int shortWidth = std::min(row.length, 16);
        f.fieldName = PadRight(row.name, 7);
        f.fileName = PadRight(calculated ? "" : "CUST", 8);
        f.origin = row.origin;
        f.fieldType = row.type;
        f.decimals = static_cast<std::int16_t>(row.decimals);
        f.lowValue = PadRight(row.low, shortWidth);
        f.highValue = PadRight(row.high, shortWidth);
        f.editRule = PadRight(row.rule, 40);
        f.description = PadRight("", 76);
        f.picture = PadRight(row.picture, std::min(row.length, 76));
        f.initialValue = PadRight(row.initial, 76);
        f.calculation = PadRight(row.calculation, 76);
        f.row = static_cast<std::uint8_t>(row.row);
        f.column = static_cast<std::uint8_t>(row.column);
        f.length = static_cast<std::uint8_t>(row.length);
        const char origin = row.origin[0];
        if (origin >= '0' && origin <= '9') {
            t.hasKeyFields = true;
            if (origin > t.highestKeyDigit) t.highestKeyDigit = origin;
            t.keyFieldNames[static_cast<std::size_t>(origin - '0')] = f.fieldName;
        }
    }
    c.hasMemo = true;
    return c;
}

inline ScreenImage SalesScreen() { return BuildScreenImage({kSalesScreen, "", {}}); }

}  // namespace qf::testing
