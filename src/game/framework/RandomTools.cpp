/*
 * Draws random integers from one lazily created generator shared by the whole program, and turns
 * them into indices, plain or weighted.
 */
#include "game/framework/RandomTools.h"

#include <chrono>
#include <ctime>
#include <optional>

namespace {
std::optional<std::mt19937>& Generator() {
    static std::optional<std::mt19937> g;
    return g;
}

// The seed lies in 0 to 999, so an unseeded run follows one of at most 1000 sequences.
std::uint32_t LocalMilliseconds() {
    // The millisecond part does not depend on the time zone, only on the clock.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000);
}
} // namespace

std::mt19937& RandomTools::Rand() {
    auto& g = Generator();
    if (!g) g.emplace(LocalMilliseconds());
    return *g;
}

void RandomTools::Reseed(std::uint32_t seed) { Generator().emplace(seed); }

int RandomTools::RangeInclusive(int lo, int hi) {
    // An empty or one-value range uses up no draw.
    if (hi <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hi)(Rand());
}

int RandomTools::PickRandomIndex(int count) { return count <= 0 ? 0 : RangeInclusive(0, count - 1); }

// Weights {2, 3, 5} with r = 4: 2 is too small, r becomes 2, and 3 covers it, giving index 1.
int RandomTools::WeightedIndex(const std::vector<int>& weights, int r) {
    for (size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] >= r) return static_cast<int>(i);
        r -= weights[i];
    }
    return 0;
}
