#include "documenter/printing.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(OutputDeviceName, CutAtTheFirstBlank) {
    const std::pair<std::string, std::string> cases[] = {
        {"LPT1" + std::string(26, ' '), "LPT1"},
        {"MY FILE", "MY"},
        {" MANUAL.TXT", ""},
        {"", ""},
        {"MANUAL.TXT", "MANUAL.TXT"},
    };
    for (const auto& [entry, name] : cases) EXPECT_EQ(OutputDeviceName(entry), name) << entry;
}

TEST(TemplateNotFoundLine, KeepsTheBlanksOfTheName) {
    EXPECT_EQ(TemplateNotFoundLine("C:REZEZU.DAT   "), "Input manual file C:REZEZU.DAT    not found");
}

}  // namespace
}  // namespace qf
