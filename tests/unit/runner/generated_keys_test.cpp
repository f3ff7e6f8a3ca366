// The index key and the find key the compiler writes for a key with a date in it, run
// by the interpreter on a real table: records come in date order across the century and
// Find by a date finds its record, whether SET CENTURY is on or off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_util.h"
#include "common/xbase/dbf.h"
#include "compiler/generators.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/snippet.h"

namespace qf::runner {
namespace {

using testing::ScratchDir;
using testing::Snippet;

struct KeyField {
    const char* name;
    const char* type;
    int length;
};

// The key fields in key positions 0, 1, ... of a definition.
KeyExpressions KeyOf(const std::vector<KeyField>& key) {
    FieldTable fields;
    for (const KeyField& k : key) {
        FieldDef& f = fields.slot(++fields.fieldCount);
        const char origin = static_cast<char>('0' + fields.fieldCount - 1);
        f.fieldName = PadRight(k.name, 7);
        f.origin = std::string(1, origin);
        f.fieldType = k.type;
        f.length = static_cast<std::uint8_t>(k.length);
        fields.hasKeyFields = true;
        fields.highestKeyDigit = origin;
        fields.keyFieldNames[static_cast<std::size_t>(origin - '0')] = f.fieldName;
    }
    return BuildKeyExpressions(fields);
}

// DIARY.DBF: CODE C(2), WHEN D, NOTE C(10); rows of stored text.
void MakeDiary(const std::vector<std::vector<std::string>>& rows) {
    auto table = xbase::Table::Create("DIARY.DBF", {{"CODE", 'C', 2, 0}, {"WHEN", 'D', 8, 0}, {"NOTE", 'C', 10, 0}});
    for (const auto& row : rows) {
        const std::uint32_t r = table->appendBlank();
        for (std::size_t f = 0; f < row.size(); ++f) table->replace(r, f, row[f]);
    }
}

// The lines that index DIARY on the key, walk it into `order` (the notes, in key order)
// and `lengths` (each key's length), then seek what the find screen builds from `typed`
// (memory variable assignments) into `found` (the note, or EOF).
std::string Program(const KeyExpressions& key, const std::string& settings, const std::string& typed) {
    return settings +
           "USE DIARY\r\n"
           "INDEX ON " + key.key + " TO DIARY\r\n"
           "STORE \"\" TO order, lengths\r\n"
           "DO WHILE .NOT. EOF()\r\n"
           "   order = order + TRIM(NOTE) + \" \"\r\n"
           "   lengths = lengths + STR(LEN(" + key.key + "),2)\r\n"
           "   SKIP\r\n"
           "ENDDO\r\n" +
           typed +
           "STORE TRIM(" + key.variables + ") TO MH_Find\r\n"
           "SEEK MH_Find\r\n"
           "found = IIF(EOF(), \"EOF\", TRIM(NOTE))\r\n";
}

TEST(GeneratedKeys, ADateKeySortsAndFindsByItsFourDigitYear) {
    const KeyExpressions key = KeyOf({{"WHEN", "D", 8}});
    const struct {
        const char* settings;
        const char* typed;  // on the find screen
        const char* found;
    } cases[] = {
        {"", "12/31/26", "xmas26"},
        {"", "01/15/49", "jan49"},
        {"", "07/04/76", "july76"},
        {"", "07/05/76", "EOF"},
        {"SET CENTURY ON\r\n", "12/31/26", "xmas26"},
        {"SET CENTURY ON\r\n", "12/31/2026", "xmas26"},
        {"SET CENTURY ON\r\n", "07/04/1976", "july76"},
        {"SET CENTURY ON\r\n", "12/31/1926", "EOF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + c.typed);
        ScratchDir dir;
        MakeDiary({{"", "20261231", "xmas26"}, {"", "20490115", "jan49"}, {"", "19760704", "july76"}, {"", "", "none"}});
        Snippet run;
        ASSERT_EQ(run(Program(key, c.settings, std::string("MA_WHEN = CTOD(\"") + c.typed + "\")\r\n")), "");
        // A blank date first, then by year across the century.
        EXPECT_EQ(run.text("ORDER"), "none july76 xmas26 jan49 ");
        EXPECT_EQ(run.text("LENGTHS"), " 8 8 8 8");
        EXPECT_EQ(run.text("FOUND"), c.found);
    }
}

// On the find screen a date left blank is not typed: the key fields before it find the
// first record that begins with them, in date order.
TEST(GeneratedKeys, ADateLeftBlankFindsByTheFieldsBeforeIt) {
    const KeyExpressions key = KeyOf({{"CODE", "C", 2}, {"WHEN", "D", 8}});
    const struct {
        const char* typed;
        const char* found;
    } cases[] = {
        {"MA_CODE = \"AB\"\r\nMA_WHEN = CTOD(\"\")\r\n", "ab76"},
        {"MA_CODE = \"AB\"\r\nMA_WHEN = CTOD(\"12/31/26\")\r\n", "ab26"},
        {"MA_CODE = \"CD\"\r\nMA_WHEN = CTOD(\"\")\r\n", "cd49"},
        {"MA_CODE = \"CD\"\r\nMA_WHEN = CTOD(\"12/31/26\")\r\n", "EOF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ScratchDir dir;
        MakeDiary({{"AB", "20261231", "ab26"}, {"CD", "20490115", "cd49"}, {"AB", "19760704", "ab76"}});
        Snippet run;
        ASSERT_EQ(run(Program(key, "", c.typed)), "");
        EXPECT_EQ(run.text("ORDER"), "ab76 ab26 cd49 ");
        EXPECT_EQ(run.text("FOUND"), c.found);
    }
}

}  // namespace
}  // namespace qf::runner
