#include <gtest/gtest.h>

#include <filesystem>

#include "common/screen.h"
#include "tests/support/scratch_dir.h"

namespace qf {
namespace {

using testing::ScratchDir;

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    return bytes;
}

TEST(LoadScreenFile, NeedsAllThirtyBlocks) {
    ScratchDir dir;
    const std::pair<std::size_t, bool> cases[] = {{0, false}, {3839, false}, {3840, true}, {4000, true}};
    for (const auto& [size, loaded] : cases) {
        ScratchDir::Write("Orders.Scr", Pattern(size));
        ScreenImage image;
        EXPECT_EQ(LoadScreenFile("ORDERS.SCR", image), loaded) << size << " bytes";
        if (loaded) {
            EXPECT_EQ(std::string(image.bytes.begin(), image.bytes.end()), Pattern(3840)) << size << " bytes";
        }
    }
    ScreenImage image;
    EXPECT_FALSE(LoadScreenFile("MISSING.SCR", image));
    std::filesystem::create_directory("DIR.SCR");
    EXPECT_FALSE(LoadScreenFile("DIR.SCR", image));
}

TEST(SaveScreenFile, WritesExactlyTheImage) {
    ScratchDir dir;
    ScreenImage image;
    const std::string bytes = Pattern(3840);
    std::copy(bytes.begin(), bytes.end(), image.bytes.begin());
    ScratchDir::Write("A.SCR", Pattern(5000));
    ASSERT_TRUE(SaveScreenFile("a.scr", image));
    EXPECT_EQ(ScratchDir::Read("A.SCR"), bytes);
    ScreenImage back;
    ASSERT_TRUE(LoadScreenFile("A.SCR", back));
    EXPECT_EQ(back, image);
    EXPECT_FALSE(SaveScreenFile("NODIR\\A.SCR", image));
    EXPECT_EQ(ScratchDir::Entries(), std::vector<std::string>{"A.SCR"});
}

}  // namespace
}  // namespace qf
