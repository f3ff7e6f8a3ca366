#include "documenter/text_lines.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(TextLines, LineEndsLengthAndEndOfText) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"", {}},
        {"\r\n", {""}},
        {"a\rb\r\n", {"a\rb"}},  // only LF ends a line
        {"a\r\n\x1A" "b\r\n", {"a"}},
        {std::string(80, 'x') + "\r\n", {std::string(80, 'x')}},
        {std::string(81, 'x') + "\r\ny", {std::string(80, 'x'), "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(TextLines(Bytes(c.bytes.begin(), c.bytes.end())), c.lines);
    }
    EXPECT_EQ(TextLines(Bytes{'a', 'b', 'c', '\r', '\n'}, 2), std::vector<std::string>{"ab"});
}

}  // namespace
}  // namespace qf
