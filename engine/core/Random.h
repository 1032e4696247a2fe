#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace velmora {

// A small seedable generator with its own conversions, so a seed gives the same
// numbers on every platform and standard library.
class RandomGenerator {
  public:
    explicit RandomGenerator(std::uint32_t seed = 1) : engine_(seed) {}
    void Seed(std::uint32_t seed) { engine_.seed(seed); }

    // Uniform in [0, 1).
    double Next01() { return (engine_() >> 5) * (1.0 / 134217728.0); }
    // Uniform real in [min, max] (the upper end reachable only through rounding).
    float Range(float min, float max) {
        return static_cast<float>(min + (static_cast<double>(max) - min) * Next01());
    }
    // Uniform integer in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive) {
        if (maxExclusive <= min)
            return min;
        auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
        return static_cast<int>(min + static_cast<std::int64_t>(Below(span)));
    }
    // Uniform integer in [0, bound); 0 when bound is 0.
    std::uint64_t Below(std::uint64_t bound) {
        if (bound == 0)
            return 0;
        // Rejection sampling keeps it exactly uniform.
        std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % bound);
        if (bound > (std::uint64_t{1} << 32))
            return static_cast<std::uint64_t>(Next01() * bound);
        std::uint64_t x;
        do {
            x = engine_();
        } while (x >= limit);
        return x % bound;
    }

  private:
    std::mt19937 engine_;
};

// The general generator (random elements, bot draws, wheel jitter) and the shuffle
// generator (every list shuffle). Seeded by Globals at start; tests fix the seeds.
class Random {
  public:
    static RandomGenerator& General() { return general_; }
    static RandomGenerator& Shuffler() { return shuffler_; }
    static void Seed(std::uint32_t general, std::uint32_t shuffle) {
        general_.Seed(general);
        shuffler_.Seed(shuffle);
    }

    static float Range(float min, float max) { return general_.Range(min, max); }
    static int Range(int min, int maxExclusive) { return general_.Range(min, maxExclusive); }
    static float Value() { return static_cast<float>(general_.Next01()); }

  private:
    static inline RandomGenerator general_{1};
    static inline RandomGenerator shuffler_{2};
};

// Fisher–Yates from the last element down: each position i from the end down to 1
// swaps with a position drawn uniformly from 0..i.
template <typename T>
void Shuffle(std::vector<T>& list, RandomGenerator& rng = Random::Shuffler()) {
    for (std::size_t i = list.size(); i-- > 1;) {
        std::size_t j = static_cast<std::size_t>(rng.Below(i + 1));
        using std::swap;
        swap(list[i], list[j]);
    }
}

// A uniformly drawn element; nullptr for an empty list.
template <typename T>
const T* RandomElement(const std::vector<T>& list, RandomGenerator& rng = Random::General()) {
    if (list.empty())
        return nullptr;
    return &list[static_cast<std::size_t>(rng.Below(list.size()))];
}

}  // namespace velmora
