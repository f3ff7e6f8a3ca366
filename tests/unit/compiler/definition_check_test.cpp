#include "compiler/definition_check.h"

#include <gtest/gtest.h>

#include "compiler_test_support.h"

namespace qf {
namespace {

using testing::Field;
using testing::Table;
using Lines = std::vector<std::string>;

struct FaultCase {
    const char* what;
    FieldTable fields;
    Lines faults;
};

TEST(DefinitionFaults, OneLinePerFaultNamingTheField) {
    const FaultCase cases[] = {
        {"every kind of field, each right",
         Table({Field("CUSTNO", "0", "C", 5), Field("PAID", "F", "L", 1), Field("DUES", "D", "N", 9, 2),
                Field("NOTES", "F", "M", 4), Field("JOINED", "F", "D", 8), Field("TOTAL", "C", "N", 9, 2)}),
         {}},
        {"no fields", Table({}), {"No fields are defined"}},
        {"names that are no dBASE names",
         Table({Field("", "F", "C", 5), Field("A B", "F", "C", 5), Field("1ST", "C", "C", 5), Field(" X", "F", "C", 1)}),
         {"Field 1 \"\": Name is blank", "Field 2 \"A B\": Name may hold only letters, digits and _",
          "Field 3 \"1ST\": Name must start with a letter", "Field 4 \" X\": Name must start with a letter"}},
        {"a name twice, trimmed and case-blind, a calculated field too",
         Table({Field("NAME", "F", "C", 5), Field("CITY", "F", "C", 5), Field("name", "C", "C", 5),
                Field("NAME", "D", "C", 5)}),
         {"Field 3 \"name\": Name is used by field 1", "Field 4 \"NAME\": Name is used by field 1"}},
        {"logical fields of other lengths",
         Table({Field("OK", "F", "L", 1), Field("WIDE", "F", "L", 3), Field("KEYED", "2", "L", 2)}),
         {"Field 2 \"WIDE\": Logical must be 1 position", "Field 3 \"KEYED\": Logical must be 1 position"}},
        {"decimals without room for the digits",
         Table({Field("A", "F", "N", 4, 2), Field("B", "D", "N", 3, 2), Field("C", "F", "N", 2, 1),
                Field("D", "F", "N", 2, 0)}),
         {"Field 2 \"B\": 2 decimals need at least 4 positions", "Field 3 \"C\": 1 decimal needs at least 3 positions"}},
        {"origins and types the field form never gives (a damaged .FLD)",
         Table({Field("A", "X", "C", 5), Field("B", "", "C", 5), Field("C", "F", "Q", 5), Field("D", "C", "", 5),
                Field("E", "F", "n", 5)}),
         {"Field 1 \"A\": Origin must be F, D, C or 0-9", "Field 2 \"B\": Origin must be F, D, C or 0-9",
          "Field 3 \"C\": Type must be C, N, L, D or M", "Field 4 \"D\": Type must be C, N, L, D or M",
          "Field 5 \"E\": Type must be C, N, L, D or M"}},
        {"a calculated field has no column to check",
         Table({Field("SUM", "C", "N", 3, 2), Field("FLAG", "C", "L", 3)}), {}},
        {"several faults of one field, and of several",
         Table({Field("1ST", "F", "L", 2), Field("OK", "F", "C", 1), Field("OK", "F", "N", 1, 1)}),
         {"Field 1 \"1ST\": Name must start with a letter", "Field 1 \"1ST\": Logical must be 1 position",
          "Field 3 \"OK\": Name is used by field 2", "Field 3 \"OK\": 1 decimal needs at least 3 positions"}},
    };
    for (const FaultCase& c : cases) EXPECT_EQ(DefinitionFaults(c.fields), c.faults) << c.what;
}

FieldDef WithPicture(FieldDef field, const std::string& picture) {
    field.picture = picture;
    return field;
}

// A numeric field with decimals whose own picture has no point shows none of them; a blank
// picture stands for the default, which has one.
TEST(DefinitionWarnings, PictureWithoutThePointOfItsDecimals) {
    const FieldTable fields = Table({
        WithPicture(Field("PRICE", "F", "N", 8, 2), "99999999"), WithPicture(Field("RATE", "C", "N", 5, 1), "@Z 99999"),
        WithPicture(Field("QTY", "F", "N", 5, 0), "99999"),      WithPicture(Field("COST", "F", "N", 8, 2), "99999.99"),
        WithPicture(Field("TAX", "D", "N", 8, 2), ""),           WithPicture(Field("CODE", "F", "C", 8, 2), "99999999"),
    });
    EXPECT_EQ(DefinitionWarnings(fields),
              (Lines{"Warning: Field 1 \"PRICE\": picture has no point for 2 decimals",
                     "Warning: Field 2 \"RATE\": picture has no point for 1 decimal"}));
}

// 49 character fields of 80 and the deletion flag: 3921 bytes.
FieldTable NearlyFullRecord() {
    FieldTable table;
    for (int n = 1; n <= 49; ++n) table.slot(++table.fieldCount) = Field("F" + std::to_string(n), "F", "C", 80);
    return table;
}

TEST(DefinitionFaults, RecordOfAtMost4000Bytes) {
    struct Case {
        const char* what;
        std::vector<FieldDef> more;
        Lines faults;
    };
    const Case cases[] = {
        {"4000 bytes", {Field("LAST", "F", "C", 79)}, {}},
        {"4001 bytes", {Field("LAST", "F", "C", 80)},
         {"Field 50 \"LAST\": Record passes 4000 bytes here (4001 bytes in all)"}},
        {"a memo takes 10 bytes", {Field("SOME", "F", "C", 70), Field("NOTES", "F", "M", 4)},
         {"Field 51 \"NOTES\": Record passes 4000 bytes here (4001 bytes in all)"}},
        {"calculated fields take none", {Field("CALC", "C", "C", 80), Field("LAST", "F", "C", 79)}, {}},
        {"named on the field that passes, counted to the end",
         {Field("OVER", "F", "C", 80), Field("MORE", "F", "C", 20), Field("1ST", "F", "C", 1)},
         {"Field 52 \"1ST\": Name must start with a letter",
          "Field 50 \"OVER\": Record passes 4000 bytes here (4022 bytes in all)"}},
    };
    for (const Case& c : cases) {
        FieldTable table = NearlyFullRecord();
        for (const FieldDef& field : c.more) table.slot(++table.fieldCount) = field;
        EXPECT_EQ(DefinitionFaults(table), c.faults) << c.what;
    }
}

}  // namespace
}  // namespace qf
