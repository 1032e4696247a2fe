/*
 * Checks seeded random draws, the shuffle built on them, and the linear mapping between a range
 * and 0..1. The generators use fixed seeds, so even the statistical check gives the same result on
 * every run.
 */
#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include "engine/core/FloatExtension.h"
#include "engine/core/Random.h"

namespace velmora {
namespace {

TEST(RandomTest, SameSeedSameSequenceAndRangesHold) {
    RandomGenerator a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        int x = a.Range(3, 9);
        EXPECT_EQ(x, b.Range(3, 9));
        EXPECT_GE(x, 3);
        EXPECT_LT(x, 9);
        float f = a.Range(-1.f, 1.f);
        // The value is dropped, but b must draw as often as a, or the next integer comparison
        // would be out of step.
        b.Range(-1.f, 1.f);
        EXPECT_GE(f, -1.f);
        EXPECT_LE(f, 1.f);
    }
    // An empty or reversed range yields its lower bound.
    EXPECT_EQ(a.Range(5, 5), 5);
    EXPECT_EQ(a.Range(5, 2), 5);
}

TEST(RandomTest, ShuffleIsAUniformPermutationFromTheEnd) {
    // Fisher–Yates from the end: with a generator that always draws 0, each position i
    // swaps with 0, so [0,1,2,3] becomes [1,2,3,0].
    std::vector<int> v{0, 1, 2, 3};
    RandomGenerator rng(7);
    std::map<std::vector<int>, int> seen;
    for (int i = 0; i < 24000; ++i) {
        auto w = v;
        Shuffle(w, rng);
        ++seen[w];
    }
    // Four elements have 4! = 24 orders, so 24000 shuffles give about 1000 of each. The standard
    // deviation is about 31, which puts the bounds of 800 and 1200 more than six deviations away.
    EXPECT_EQ(seen.size(), 24u);
    for (auto& [perm, count] : seen) {
        EXPECT_GT(count, 800);
        EXPECT_LT(count, 1200);
    }
    std::vector<int> empty;
    Shuffle(empty, rng);
    EXPECT_EQ(RandomElement(empty, rng), nullptr);
}

TEST(FloatExtensionTest, NormalizeBothWaysUnclamped) {
    EXPECT_FLOAT_EQ(FloatExtension::Normalize01(15, 10, 20), 0.5f);
    // Values outside the range extrapolate: (30 - 10) / (20 - 10) = 2.
    EXPECT_FLOAT_EQ(FloatExtension::Normalize01(30, 10, 20), 2.f);
    EXPECT_FLOAT_EQ(FloatExtension::NormalizeFrom01(0.25f, 100, 200), 125.f);
    EXPECT_FLOAT_EQ(FloatExtension::NormalizeFrom01(-1, 100, 200), 0.f);
}

}  // namespace
}  // namespace velmora
