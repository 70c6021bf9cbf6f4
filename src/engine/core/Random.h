#pragma once
// The shared seedable random generator (mt19937). Seed it to repeat a run.
#include <cstdint>

#include "engine/core/Math.h"

namespace bl::Random {

void Seed(std::uint32_t seed);
// A seed for generator number `stream` of a run seeded with `runSeed`: one seed
// (all 64 bits of it) drives several generators without their draws being alike.
std::uint64_t DeriveSeed(std::uint64_t runSeed, std::uint64_t stream);
float Value();                         // [0, 1]
float Range(float minInclusive, float maxInclusive);
int Range(int minInclusive, int maxExclusive);
Vec3 InsideUnitSphere();
Vec2 InsideUnitCircle();
Vec3 OnUnitSphere();

} // namespace bl::Random
