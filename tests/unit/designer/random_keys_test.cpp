// Long seeded runs of random editing keys: after every key the marker cells and the
// field table must still describe the same fields.
#include <random>

#include "designer_harness.h"

namespace qf::testing {
namespace {

// Weighted pieces of key script; each piece is one key or a short dialogue that ends
// where the edit loop takes over again.
struct KeyPiece {
    const char* script;
    int weight;
};

const KeyPiece kPieces[] = {
    {"{F5}", 30}, {"{Right}", 12}, {"{Left}", 12}, {"{Up}", 6}, {"{Down}", 6}, {"{Home}", 1},
    {"{Tab}", 3}, {"{BTab}", 3}, {"{Enter}", 3}, {"{End}", 1}, {"a", 6}, {"Z", 2}, {" ", 2},
    {"{BS}", 10}, {"{Ins}", 8}, {"{Del}", 8}, {"{F2}", 3}, {"{F3}", 3}, {"{F4}", 3},
    {"{C-c}", 3}, {"{C-r}", 3}, {"{F8}", 2}, {"{F9}", 4}, {"{PgUp}", 2}, {"{PgDn}", 2},
    {"{C-PgUp}", 2}, {"{C-PgDn}", 2}, {"{C-Right}", 3}, {"{C-Left}", 3}, {"{Esc}", 1},
    {"{Alt-x}", 1}, {"{C-a}", 1},
    {"{F1}", 1}, {"{F1}x", 1}, {"{F1}{F1}{Right}{Down}{Enter}", 2}, {"{F1}{F1}{Left}{Esc}{Esc}", 1},
    {"{F7}{Enter}", 1}, {"{F7}14{Enter}", 1}, {"{F7}999{Enter}{Enter}", 1},
    {"{F5}{F10}q{Enter}", 1},  // F5 always marks a change, so Quit asks and N stays
    {"{F10}cN", 1}, {"{F10}x", 1},
};

std::string PickPiece(std::mt19937& random) {
    static const std::discrete_distribution<int> choose = [] {
        std::vector<double> weights;
        for (const auto& piece : kPieces) weights.push_back(piece.weight);
        return std::discrete_distribution<int>(weights.begin(), weights.end());
    }();
    auto distribution = choose;
    return kPieces[static_cast<std::size_t>(distribution(random))].script;
}

class RandomKeys : public DesignerTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomKeys, KeepFieldsAndMarkersInStep) {
    const unsigned seed = GetParam();
    std::mt19937 random(seed);
    std::string script;
    for (int i = 0; i < 3000; ++i) script += PickPiece(random);
    // Clearing now and then lets the design start again from a blank canvas.
    script += "{F10}cY";

    std::vector<std::string> processed;
    std::string failure;
    designer.keyProcessed = [&](const Key& key) {
        processed.push_back(DescribeKey(key));
        if (failure.empty()) failure = CheckFieldInvariant(designer);
        if (!failure.empty()) throw ScriptExhausted();  // stop at the first broken key
    };
    Keys(script);
    if (!failure.empty()) {
        std::string last;
        const std::size_t from = processed.size() > 40 ? processed.size() - 40 : 0;
        for (std::size_t i = from; i < processed.size(); ++i) last += processed[i] + " ";
        FAIL() << "seed " << seed << ", after key " << processed.size() << ": " << failure
               << "\nlast keys: " << last;
    }
    EXPECT_FALSE(designer.quitRequested);
    EXPECT_EQ(console.keysLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Designer, RandomKeys, ::testing::Range(1u, 9u));

}  // namespace
}  // namespace qf::testing
