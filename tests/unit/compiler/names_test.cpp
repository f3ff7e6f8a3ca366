#include <gtest/gtest.h>

#include "compiler/generation.h"

namespace qf {
namespace {

TEST(CompilerNames, DefinitionAndBareName) {
    struct Case {
        const char* systemValue;
        const char* definition;
        const char* bare;
    };
    const Case cases[] = {
        {"SALES         ", "SALES", "SALES"},
        {"B:SALES       ", "B:SALES", "SALES"},
        {"  ORDERS      ", "ORDERS", "ORDERS"},
        {"ABCDEFGHIJKLMN", "ABCDEFGHIJ", "ABCDEFGH"},  // 10 used, 8 in the generated text
        {"C:LONGNAMEXYZ ", "C:LONGNAME", "LONGNAME"},
        {" B:SALES      ", "B:SALES", "B:SALES"},  // only a drive in the second position counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.systemValue);
        EXPECT_EQ(DefinitionNameOf(c.systemValue), c.definition);
        EXPECT_EQ(BareNameOf(c.systemValue), c.bare);
    }
}

}  // namespace
}  // namespace qf
