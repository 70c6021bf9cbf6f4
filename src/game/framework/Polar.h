#pragma once
// A point around a centre by radius and angle (degrees).
#include "engine/core/Math.h"

struct Polar {
    // pi/180 and 180/pi as the game's data was tuned with them (float precision).
    static constexpr float rad = 0.01745329238474369f;
    static constexpr float ang = 57.2957763671875f;

    bl::Vec2 center{0, 0};
    float radius = 0;
    float angle = 0; // degrees

    Polar() = default;
    Polar(bl::Vec2 c, bl::Vec2 pt);
    Polar(bl::Vec2 c, float r, float a) : center(c), radius(r), angle(a) {}

    // center + radius (cos, sin): counter-clockwise from the x axis.
    bl::Vec2 ToVector2() const;
    // center + radius (sin, cos): clockwise from the vertical axis.
    bl::Vec2 ToVector2Start() const;
};
