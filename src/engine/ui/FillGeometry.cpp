/*
 * Turns a fill amount into geometry in the unit square. Build emits the filled region as quads and
 * Covers tests one point against the same region, so a change to one needs the matching change in
 * the other. The radial fill uses two measures: a math angle in degrees with y up, and a sweep,
 * the degrees turned from the origin; SweepTo and AngleAtSweep convert between them.
 */
#include "engine/ui/FillGeometry.h"

#include <algorithm>
#include <cmath>

namespace bl::FillGeometry {

namespace {
constexpr float kPi = 3.14159265358979f;

// Direction the radial sweep starts from, as a math angle in degrees (y up).
float OriginAngle(int origin) {
    switch (static_cast<FillOrigin>(origin)) {
    case FillOrigin::Bottom:
        return 270;
    case FillOrigin::Right:
        return 0;
    case FillOrigin::Top:
        return 90;
    case FillOrigin::Left:
        return 180;
    }
    return 90;
}

// fmod keeps the sign of its input, so negative results are shifted up: -45 becomes 315.
float Wrap360(float a) {
    a = std::fmod(a, 360.f);
    return a < 0 ? a + 360.f : a;
}

// How far (degrees) the sweep must turn to reach math angle `angle`.
float SweepTo(const FillSpec& s, float angle) {
    const float a0 = OriginAngle(s.Origin);
    // From Top (90) clockwise, the corner at 45 has sweep 45 and the one at 135 has 90 - 135 =
    // -45, wrapped to 315.
    return s.Clockwise ? Wrap360(a0 - angle) : Wrap360(angle - a0);
}

Vec2 BoundaryPoint(float mathAngleDeg) {
    const float r = mathAngleDeg * kPi / 180.f;
    const Vec2 d(std::cos(r), std::sin(r));
    // Stretches the direction until its larger component is 0.5, which puts the point on the
    // square's edge: 45 degrees gives (1, 1).
    const float t = 0.5f / std::max(std::abs(d.x), std::abs(d.y));
    return Vec2(0.5f) + d * t;
}

float AngleAtSweep(const FillSpec& s, float sweep) {
    const float a0 = OriginAngle(s.Origin);
    return s.Clockwise ? a0 - sweep : a0 + sweep;
}

// Quads past FillQuads::Max are dropped. The radial fill needs at most five, from six boundary
// points.
void AddQuad(FillQuads& out, Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    if (out.Count < FillQuads::Max) out.Quads[out.Count++] = {a, b, c, d};
}
} // namespace

void Build(const FillSpec& spec, FillQuads& out) {
    out.Count = 0;
    const float amount = Clamp01(spec.Amount);
    if (amount <= 0) return;
    switch (spec.Method) {
    case FillMethod::Horizontal: {
        const bool fromRight = spec.Origin == static_cast<int>(OriginHorizontal::Right);
        const float x0 = fromRight ? 1 - amount : 0, x1 = fromRight ? 1 : amount;
        AddQuad(out, {x0, 1}, {x1, 1}, {x1, 0}, {x0, 0});
        return;
    }
    case FillMethod::Vertical: {
        const bool fromTop = spec.Origin == 1;
        const float y0 = fromTop ? 1 - amount : 0, y1 = fromTop ? 1 : amount;
        AddQuad(out, {0, y1}, {1, y1}, {1, y0}, {0, y0});
        return;
    }
    case FillMethod::Radial360: {
        const float total = amount * 360.f;
        // Boundary points of the sector in sweep order: start, corners passed, end.
        std::array<std::pair<float, Vec2>, 6> pts{};
        int n = 0;
        pts[n++] = {0.f, BoundaryPoint(AngleAtSweep(spec, 0))};
        std::array<float, 4> corners{};
        const float cornerAngles[4] = {45, 135, 225, 315};
        for (int i = 0; i < 4; ++i)
            corners[i] = SweepTo(spec, cornerAngles[i]);
        std::sort(corners.begin(), corners.end());
        // A corner exactly at the start or end is skipped, as that point is already added. A
        // quarter from Top, clockwise, has total 90 and passes only the corner at sweep 45, giving
        // (0.5, 1), (1, 1), (1, 0.5).
        for (float c : corners)
            if (c > 0 && c < total) pts[n++] = {c, BoundaryPoint(AngleAtSweep(spec, c))};
        pts[n++] = {total, BoundaryPoint(AngleAtSweep(spec, total))};
        const Vec2 centre(0.5f);
        for (int i = 0; i + 1 < n; ++i) {
            // Keep every quad's points in one winding (clockwise on screen), whatever
            // the sweep direction.
            if (spec.Clockwise)
                AddQuad(out, centre, pts[i].second, pts[i + 1].second, pts[i + 1].second);
            else
                AddQuad(out, centre, pts[i + 1].second, pts[i].second, pts[i].second);
        }
        return;
    }
    }
}

bool Covers(const FillSpec& spec, const Vec2& p) {
    const float amount = Clamp01(spec.Amount);
    if (amount <= 0) return false;
    if (p.x < 0 || p.y < 0 || p.x > 1 || p.y > 1) return false;
    switch (spec.Method) {
    case FillMethod::Horizontal:
        return spec.Origin == static_cast<int>(OriginHorizontal::Right) ? p.x >= 1 - amount : p.x <= amount;
    case FillMethod::Vertical:
        return spec.Origin == 1 ? p.y >= 1 - amount : p.y <= amount;
    case FillMethod::Radial360: {
        if (amount >= 1) return true;
        const Vec2 d = p - Vec2(0.5f);
        // The centre has no angle, but every sector touches it.
        if (d == Vec2(0)) return true;
        const float angle = std::atan2(d.y, d.x) * 180.f / kPi;
        return SweepTo(spec, angle) <= amount * 360.f;
    }
    }
    return false;
}

} // namespace bl::FillGeometry
