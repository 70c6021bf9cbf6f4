// One run seed feeds several generators through DeriveSeed.
#include <bit>
#include <cstdint>
#include <set>

#include <gtest/gtest.h>

#include "engine/core/Random.h"

namespace {

using bl::Random::DeriveSeed;

TEST(RandomTest, EveryBitOfTheRunSeedChangesEveryDerivedSeed) {
    // A seed cut to 32 bits anywhere on the way would make the upper half do nothing.
    const std::uint64_t runSeeds[] = {0, 1, 7, 0xffffffffull, 0x123456789abcdef0ull, ~0ull};
    for (std::uint64_t run : runSeeds)
        for (std::uint64_t stream = 0; stream < 4; ++stream)
            for (int bit = 0; bit < 64; ++bit) {
                const std::uint64_t a = DeriveSeed(run, stream);
                const std::uint64_t b = DeriveSeed(run ^ (1ull << bit), stream);
                // Both halves change, so a generator seeded with either half differs too.
                EXPECT_NE(a & 0xffffffffull, b & 0xffffffffull)
                    << run << " stream " << stream << " bit " << bit;
                EXPECT_NE(a >> 32, b >> 32) << run << " stream " << stream << " bit " << bit;
                EXPECT_GE(std::popcount(a ^ b), 12) << "one flipped bit moves many";
            }
}

TEST(RandomTest, StreamsOfOneRunAndNeighbouringRunsGetDistinctSeeds) {
    // Generator k of seed s must not be generator k+1 of seed s-1 or the like: any
    // collision would give two generators the same draws.
    std::set<std::uint64_t> seen;
    for (std::uint64_t run = 0; run < 256; ++run)
        for (std::uint64_t stream = 0; stream < 8; ++stream)
            EXPECT_TRUE(seen.insert(DeriveSeed(run, stream)).second) << run << " stream " << stream;
}

} // namespace
