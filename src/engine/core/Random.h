#pragma once
// The shared seedable random generator (mt19937). Seed it to repeat a run.
#include <cstdint>

#include "engine/core/Math.h"

namespace bl::Random {

void Seed(std::uint32_t seed);
float Value();                         // [0, 1]
float Range(float minInclusive, float maxInclusive);
int Range(int minInclusive, int maxExclusive);
Vec3 InsideUnitSphere();
Vec2 InsideUnitCircle();
Vec3 OnUnitSphere();

} // namespace bl::Random
