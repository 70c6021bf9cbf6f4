/*
 * Splits a point's offset from center into a length and an atan2 angle scaled by ang, from which
 * the other methods rebuild points.
 */
#include "game/framework/Polar.h"

#include <cmath>

Polar::Polar(bl::Vec2 c, bl::Vec2 pt) : center(c) {
    const bl::Vec2 d = pt - c;
    radius = glm::length(d);
    angle = std::atan2(d.y, d.x) * ang;
}

bl::Vec2 Polar::ToVector2() const {
    const float t = angle * rad;
    return center + radius * bl::Vec2(std::cos(t), std::sin(t));
}

bl::Vec2 Polar::ToVector2Start() const {
    const float t = angle * rad;
    // Sine and cosine trade places against ToVector2, so angle 0 lies along positive y instead of
    // positive x.
    return center + radius * bl::Vec2(std::sin(t), std::cos(t));
}
