/*
 * Draws numbers, ranges and points from one shared generator with a fixed starting seed, so a run
 * repeats only if the calls come in the same order; DeriveSeed is plain arithmetic that leaves the
 * generator alone.
 */
#include "engine/core/Random.h"

#include <cmath>
#include <random>

namespace bl::Random {

namespace {
std::mt19937& Gen() {
    static std::mt19937 g(12345u);
    return g;
}
} // namespace

void Seed(std::uint32_t seed) { Gen().seed(seed); }

std::uint64_t DeriveSeed(std::uint64_t runSeed, std::uint64_t stream) {
    // The stream-th output of a SplitMix64 sequence started at the run seed: its
    // finaliser spreads every input bit over the whole result.
    std::uint64_t z = runSeed + (stream + 1) * 0x9e3779b97f4a7c15ull;
    // Without the + 1 above, run seed 0 with stream 0 would give z = 0, which these steps leave at
    // 0.
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

float Value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(Gen()); }

float Range(float a, float b) {
    if (b < a) std::swap(a, b);
    return a + (b - a) * Value();
}

int Range(int minInclusive, int maxExclusive) {
    // An empty or reversed range uses no draw: (5, 2) returns 5, while the float version swaps its
    // ends.
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Gen());
}

Vec3 InsideUnitSphere() {
    while (true) {
        Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        // Rejecting the cube's corners keeps points evenly spread, so the number of draws per call
        // varies.
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec2 InsideUnitCircle() {
    while (true) {
        Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec3 OnUnitSphere() {
    while (true) {
        Vec3 p = InsideUnitSphere();
        float l = glm::length(p);
        // Retries near the centre, where the division could be by zero.
        if (l > 1e-4f) return p / l;
    }
}

} // namespace bl::Random
