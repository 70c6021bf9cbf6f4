#pragma once
// Which part of an image a fill amount shows, in the image's normalised space
// ((0,0) lower-left, (1,1) upper-right). The filled region is returned as convex
// quads (a triangle repeats its last point), which the image draws with exact
// texture and shape coordinates; Covers answers the same question per point.
#include <array>

#include "engine/core/Math.h"
#include "engine/ui/UiTypes.h"

namespace bl {

struct FillSpec {
    FillMethod Method = FillMethod::Horizontal;
    int Origin = 0;        // see FillOrigin / OriginHorizontal
    bool Clockwise = true; // radial fills only
    float Amount = 1;      // 0..1
};

struct FillQuads {
    static constexpr int Max = 8;
    std::array<std::array<Vec2, 4>, Max> Quads{};
    int Count = 0;
};

namespace FillGeometry {

// The filled region as quads in normalised space.
void Build(const FillSpec& spec, FillQuads& out);
// True when the normalised point lies in the filled part.
bool Covers(const FillSpec& spec, const Vec2& point);

} // namespace FillGeometry

} // namespace bl
