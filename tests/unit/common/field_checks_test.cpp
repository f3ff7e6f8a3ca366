#include "common/field_checks.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(FieldChecks, FieldNameFaults) {
    const std::pair<const char*, const char*> cases[] = {
        {"CUSTNO ", ""},
        {"a_1", ""},  // dBASE upper-cases it
        {"X", ""},
        {"PART_NO", ""},
        {"       ", "Name is blank"},
        {"", "Name is blank"},
        {"1ST    ", "Name must start with a letter"},
        {"_NAME  ", "Name must start with a letter"},
        {" NAME  ", "Name must start with a letter"},  // MA_ NAME is no variable
        {"A B    ", "Name may hold only letters, digits and _"},
        {"AB-C   ", "Name may hold only letters, digits and _"},
        {"NAME\x81", "Name may hold only letters, digits and _"},
    };
    for (const auto& [name, fault] : cases) EXPECT_EQ(FieldNameFault(name), fault) << '"' << name << '"';
}

TEST(FieldChecks, DbaseNames) {
    for (const char* name : {"QFMM", "m", "MENU_2"}) EXPECT_TRUE(IsDbaseName(name)) << name;
    for (const char* name : {"", "2MENU", "A;B", "A B", "MENU "}) EXPECT_FALSE(IsDbaseName(name)) << name;
}

TEST(FieldChecks, FieldNamedComparesTrimmedAndCaseBlind) {
    FieldTable table;
    table.fieldCount = 3;
    table.slot(1).fieldName = "NAME   ";
    table.slot(2).fieldName = "City";
    table.slot(3).fieldName = "name";
    table.slot(4).fieldName = "FREE   ";  // a free slot is no field
    EXPECT_EQ(FieldNamed(table, "NAME", 0), 1);
    EXPECT_EQ(FieldNamed(table, "NAME", 1), 3);
    EXPECT_EQ(FieldNamed(table, "CITY   ", 0), 2);
    EXPECT_EQ(FieldNamed(table, "CITY", 2), 0);
    EXPECT_EQ(FieldNamed(table, "FREE", 0), 0);
    EXPECT_EQ(NameTakenFault(12), "Name is used by field 12");
}

TEST(FieldChecks, LengthsOfLogicalAndNumericFields) {
    EXPECT_EQ(LogicalLengthFault(1), "");
    EXPECT_EQ(LogicalLengthFault(2), "Logical must be 1 position");
    EXPECT_EQ(LogicalLengthFault(0), "Logical must be 1 position");
    struct Case {
        int length, decimals;
        const char* fault;
    };
    const Case cases[] = {
        {1, 0, ""},
        {4, 2, ""},  // 9.99
        {3, 2, "2 decimals need at least 4 positions"},
        {2, 1, "1 decimal needs at least 3 positions"},
        {16, 14, ""},
        {16, 15, "15 decimals need at least 17 positions"},
        {5, -1, ""},  // no decimals to make room for
    };
    for (const Case& c : cases) EXPECT_EQ(DecimalsFault(c.length, c.decimals), c.fault) << c.length << "," << c.decimals;
}

}  // namespace
}  // namespace qf
