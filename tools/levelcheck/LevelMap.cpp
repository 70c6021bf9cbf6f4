/*
 * Turns a loaded level into flat pictures in two stages joined by a LevelMap. CaptureLevelMap
 * reads the live colliders, renderers and Level component and reduces them to world (x, z)
 * outlines, each with a height and a fill; the driven paths, hits, falls and caption texts stay at
 * their defaults for the caller to fill in. Draw then needs no scene: it frames the points of
 * interest, paints shapes from low to high, and lays the route, paths and symbols on top.
 * DrawLevelMap wraps that in a caption and legend, DrawLevelThumbnail cuts it to a square, and
 * DrawMapIndex tiles such squares.
 */
#include "LevelMap.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/spline/Spline.h"
#include "game/core/FinishPoint.h"
#include "game/core/Level.h"

namespace {

constexpr int kCaptionH = 48;
constexpr int kLegendH = 64;
// The legend's columns have fixed positions and the last symbol starts at x = 684 (390 + 90 + 70 +
// 78 + 56), so a narrower picture would cut it off.
constexpr int kMinFramedW = 860; // room for the legend
constexpr int kMinFramedH = 320;
constexpr float kMargin = 25;    // metres around what matters
// Compared after the margin is added on both sides: a 5 m span becomes 55 m and is then raised to
// 60 m.
constexpr float kMinExtent = 60; // metres: a short level is not blown up to a few metres
const Rgba kStrip = Rgba::Hex("#1B1F27");
const Rgba kText = Rgba::Hex("#E8ECF2");
const Rgba kDimText = Rgba::Hex("#9AA4B2");

using bl::Vec2;
using bl::Vec3;

// From here on a Vec2's y holds the world z.
Vec2 XZ(const Vec3& p) {
    return {p.x, p.z};
}

// Twice the signed area of the triangle o, a, b: positive for a left turn at a, zero when the
// three are in line.
float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex hull by the monotone chain method: the sorted points are walked forwards for the lower
// side and backwards for the upper. Points in one line collapse to their two ends, which
// FillPolygon then skips as no area.
std::vector<Vec2> Hull(std::vector<Vec2> pts) {
    std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (pts.size() < 3) return pts;
    std::vector<Vec2> h(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        // The <= also drops points in line with their neighbours, and duplicates.
        while (k >= 2 && Cross(h[k - 2], h[k - 1], pts[i]) <= 0)
            --k;
        h[k++] = pts[i];
    }
    // Starts at the second to last point, since the last already ends the lower chain. The limit t
    // keeps the popping from eating into that chain.
    for (size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Cross(h[k - 2], h[k - 1], pts[i]) <= 0)
            --k;
        h[k++] = pts[i];
    }
    // The walk back ends on the starting point again, so the repeated entry goes.
    h.resize(k - 1);
    return h;
}

// The polygon's corners lie on the circle, so its edges run up to about 2 % of r inside it.
void AddCircle(std::vector<Vec2>& out, Vec2 c, float r) {
    constexpr int n = 16;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * i / n;
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
}

// A radius can follow just one factor, so under uneven scaling the widest axis wins and the circle
// stays a circle. The abs keeps a mirrored object's radius positive.
float MaxScale(const bl::Transform* t) {
    const Vec3 s = glm::abs(t->LossyScale());
    return std::max({s.x, s.y, s.z});
}

// The footprint(s) of a collider: one hull, or one triangle each for a mesh.
void Footprints(const bl::Collider& c, std::vector<std::pair<std::vector<Vec2>, float>>& out) {
    // Each entry added to `out` pairs an outline with its highest world y, which later decides the
    // drawing order. A collider of a type not tested here adds nothing.
    const bl::Transform* t = c.transform();
    if (auto* box = dynamic_cast<const bl::BoxCollider*>(&c)) {
        std::vector<Vec2> pts;
        float top = -INFINITY;
        const Vec3 half = box->Size() * 0.5f;
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i pick the signs: i = 5 (binary 101) is the corner +x, -y, +z.
            // All eight are needed because a tilted box can show six corners from above.
            const Vec3 local = c.Center() + Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                                 i & 4 ? half.z : -half.z);
            const Vec3 w = t->TransformPoint(local);
            pts.push_back(XZ(w));
            top = std::max(top, w.y);
        }
        out.push_back({Hull(pts), top});
    } else if (auto* cap = dynamic_cast<const bl::CapsuleCollider*>(&c)) {
        Vec3 axis(0);
        // Half the length of the straight part, without the round ends: height 2 and radius 0.5
        // give 0.5. A capsule shorter than its diameter gives 0 and becomes a sphere. The clamp
        // keeps the index inside the vector.
        axis[std::clamp(cap->Direction(), 0, 2)] = std::max(0.f, cap->Height() * 0.5f - cap->Radius());
        const float r = cap->Radius() * MaxScale(t);
        const Vec3 a = t->TransformPoint(c.Center() - axis), b = t->TransformPoint(c.Center() + axis);
        std::vector<Vec2> pts;
        AddCircle(pts, XZ(a), r);
        AddCircle(pts, XZ(b), r);
        // The hull around the two end circles is the capsule's outline from above, whether it
        // stands, lies or leans.
        out.push_back({Hull(pts), std::max(a.y, b.y) + r});
    } else if (auto* sphere = dynamic_cast<const bl::SphereCollider*>(&c)) {
        const Vec3 p = t->TransformPoint(c.Center());
        const float r = sphere->Radius() * MaxScale(t);
        std::vector<Vec2> pts;
        AddCircle(pts, XZ(p), r);
        // The circle's points are already in order around a convex shape, so no Hull is needed.
        out.push_back({pts, p.y + r});
    } else if (auto* mesh = dynamic_cast<const bl::MeshCollider*>(&c)) {
        const auto& v = mesh->Vertices();
        const auto& idx = mesh->Indices();
        // Stops before an incomplete last triple, and the next line skips a triangle whose index
        // points past the vertices.
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
            const Vec3 a = t->TransformPoint(v[idx[i]]), b = t->TransformPoint(v[idx[i + 1]]),
                       d = t->TransformPoint(v[idx[i + 2]]);
            // One height per triangle lets the sort in Draw put the upper parts of a hill over the
            // lower ones, which a single outline could not do.
            out.push_back({{XZ(a), XZ(b), XZ(d)}, std::max({a.y, b.y, d.y})});
        }
    }
}

// Expects t in 0..1, or a channel could leave the byte range. The difference is taken as int, so
// it may be negative: 100 towards 50 at 0.4 gives 80.
Rgba Lerp(Rgba a, Rgba b, float t) {
    auto l = [t](std::uint8_t x, std::uint8_t y) { return std::uint8_t(std::lround(x + (y - x) * t)); };
    return {l(a.R, b.R), l(a.G, b.G), l(a.B, b.B), l(a.A, b.A)};
}

// The colour's own alpha is ignored, so the fill is opaque. Clamping comes first because a channel
// outside 0..1 would wrap in the byte.
Rgba FromColor(const bl::Color& c) {
    auto u = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return {u(c.r), u(c.g), u(c.b), 255};
}

// Asphalt and paving are grey in every world; other drivable ground keeps a hint of
// its own colour (grass, sand, a mesa) so a designer recognises it.
// A terrain collider (a mesh) is never a road, and often leaves its drawing to
// children (the desert, the quay): their colour tints it.
Rgba SurfaceFill(const bl::Collider& collider) {
    const bl::GameObject* go = collider.gameObject();
    const bool terrain = dynamic_cast<const bl::MeshCollider*>(&collider) != nullptr;
    const auto* r = go->GetComponent<bl::MeshRenderer>();
    // Only terrain looks among its children; another surface without a renderer of its own gets
    // the plain ground colour.
    if (!r && terrain) r = go->GetComponentInChildren<bl::MeshRenderer>();
    if (!r) return MapColors::Ground;
    const bl::Color c = r->FileColor();
    // The spread between the strongest and weakest channel tells grey from coloured. (0.40, 0.42,
    // 0.45) spreads 0.05, so it counts as paving or road, and its brightness of about 0.42 makes
    // it road. Grey terrain skips this test and is tinted like the rest.
    const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    if (hi - lo < 0.2f && !terrain)
        return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b > 0.5f ? MapColors::Pavement : MapColors::Road;
    return Lerp(MapColors::Ground, FromColor(c), 0.4f);
}

// Uses the same tests as CaptureLevelMap except the one for a rigidbody. A water plane that
// carries only a trigger therefore still counts as water.
bool HasSolidCollider(const bl::GameObject* go) {
    for (const bl::Collider* c : go->GetComponents<bl::Collider>())
        if (c->IsActiveAndEnabled() && !c->IsTrigger() && !c->IsQueryOnly()) return true;
    return false;
}

// Large, flat, blue and without a collider: a sea, a river, a pond.
bool IsWater(const bl::MeshRenderer& r, bl::Bounds& bounds) {
    const bl::Color c = r.FileColor();
    // Blue must beat red clearly but may fall just short of green, so teal (0.2, 0.5, 0.5) passes
    // and green (0.2, 0.6, 0.5) does not.
    if (!(c.b > c.r + 0.1f && c.b >= c.g - 0.02f)) return false;
    // `bounds` is written only after the colour test passes, so the caller may use it only when
    // the result is true.
    bounds = r.WorldBounds();
    const Vec3 s = bounds.Size();
    return !bounds.IsEmpty() && s.y < 0.5f && s.x * s.z > 20.f && !HasSolidCollider(r.gameObject());
}

std::vector<PixelPoint> ToPixels(const MapView& v, const std::vector<Vec2>& pts) {
    std::vector<PixelPoint> out;
    out.reserve(pts.size());
    for (Vec2 p : pts)
        out.push_back(v.ToPixel(p));
    return out;
}

// `centre` is used when the outline is too small or empty, as in the legend. It also seeds the
// extent, so an empty outline measures 0 x 0 and takes the fixed 14 px square.
void DrawChequer(MapImage& img, const std::vector<PixelPoint>& outline, PixelPoint centre) {
    float x0 = centre.X, x1 = centre.X, y0 = centre.Y, y1 = centre.Y;
    for (auto p : outline)
        x0 = std::min(x0, p.X), x1 = std::max(x1, p.X), y0 = std::min(y0, p.Y), y1 = std::max(y1, p.Y);
    std::vector<PixelPoint> shape = outline;
    if (x1 - x0 < 12 || y1 - y0 < 12 || shape.size() < 3) {
        // Too small to read at this scale: a square of fixed size instead.
        x0 = centre.X - 7, x1 = centre.X + 7, y0 = centre.Y - 7, y1 = centre.Y + 7;
        shape = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    }
    const int ix0 = int(std::floor(x0)), iy0 = int(std::floor(y0));
    // The shape is filled into a mask of its own first, so the squares follow a slanted outline
    // instead of its bounding box. Mask pixel (x, y) is image pixel (ix0 + x, iy0 + y).
    MapImage mask(int(std::ceil(x1)) - ix0 + 1, int(std::ceil(y1)) - iy0 + 1, {0, 0, 0, 0});
    std::vector<PixelPoint> local;
    for (auto p : shape)
        local.push_back({p.X - ix0, p.Y - iy0});
    mask.FillPolygon(local, {255, 255, 255, 255});
    // About five squares along the longer side, but at least 3 px each: 40 px gives 8, the fixed
    // 14 px square gives 3.
    const int cell = std::max(3, int(std::max(x1 - x0, y1 - y0) / 5));
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x)
            if (mask.At(x, y).A)
                img.Set(ix0 + x, iy0 + y,
                        ((x / cell + y / cell) & 1) ? Rgba{20, 20, 20, 255} : Rgba{250, 250, 250, 255});
    // Polyline does not close a shape by itself, so the first point is repeated at the end.
    std::vector<PixelPoint> closed = shape;
    closed.push_back(shape.front());
    img.Polyline(closed, 2, Rgba::Hex("#E02828"));
}

// The line goes first so that the disc covers its inner end. `ahead` has to lie farther from p
// than the disc's rim or the direction cannot be seen.
void DrawStart(MapImage& img, PixelPoint p, PixelPoint ahead, float r) {
    img.Line(p, ahead, 3, Rgba::Hex("#FFFFFF"));
    img.FillCircle(p, r + 1.5f, Rgba::Hex("#FFFFFF"));
    img.FillCircle(p, r, MapColors::Start);
}

void DrawHit(MapImage& img, PixelPoint p) {
    // This ring covers radii 3.5 to 8.5 and the coloured one 4.75 to 7.25, which leaves a 1.25 px
    // dark rim on both sides.
    img.Ring(p, 6, 5, Rgba::Hex("#000000A0"));
    img.Ring(p, 6, 2.5f, MapColors::Hit);
}

void DrawFall(MapImage& img, PixelPoint p) {
    // Both white strokes come before both coloured ones; drawing the cross stroke by stroke would
    // let the second white line cut the first coloured one.
    for (int pass = 0; pass < 2; ++pass) {
        const float w = pass ? 3.f : 6.f;
        const Rgba c = pass ? MapColors::Fall : Rgba::Hex("#FFFFFF");
        img.Line({p.X - 8, p.Y - 8}, {p.X + 8, p.Y + 8}, w, c);
        img.Line({p.X - 8, p.Y + 8}, {p.X + 8, p.Y - 8}, w, c);
    }
}

// The largest of 1, 2, 2.5, 5 x 10^k metres that is at most `px` pixels long.
float ScaleBarMetres(float scale, float px) {
    // Candidates rise in order, so the last that fits is the largest: at 5 px per metre and 140
    // px, 25 m (125 px) fits and 50 m does not. If none fits, 1 m is returned even though it is
    // longer than `px`.
    float best = 1;
    for (float decade = 1; decade <= 10000; decade *= 10)
        for (float m : {1.f, 2.f, 2.5f, 5.f})
            if (m * decade * scale <= px) best = m * decade;
    return best;
}

// `top` is the first row below the map; the strip runs from there to the image's bottom edge.
void DrawLegend(MapImage& img, const MapView& view, int top) {
    img.FillRect(0, top, img.Width(), img.Height(), kStrip);
    const float y = top + 24.f;
    // Scale bar.
    const float metres = ScaleBarMetres(view.Scale, 140);
    // A bar of at most 140 px from x = 14 ends by 154, clear of the speed scale at 190.
    const float len = metres * view.Scale;
    img.FillRect(14, int(y) - 2, 14 + int(std::lround(len)), int(y) + 2, kText);
    img.FillRect(14, int(y) - 7, 16, int(y) + 7, kText);
    img.FillRect(12 + int(std::lround(len)), int(y) - 7, 14 + int(std::lround(len)), int(y) + 7, kText);
    img.Text(14, y + 24, fmt::format("{:g} m", metres), 15, kText);
    // Speed scale.
    const int gx = 190, gw = 170;
    // Dividing by gw - 1 makes the last column exactly SpeedScaleKmh, and using SpeedColor keeps
    // the scale equal to the colours of the driven path.
    for (int x = 0; x < gw; ++x)
        img.FillRect(gx + x, int(y) - 6, gx + x + 1, int(y) + 6, SpeedColor(SpeedScaleKmh * x / (gw - 1)));
    img.Text(gx, y + 24, "0", 15, kText);
    const std::string top_ = fmt::format("{:g} km/h", SpeedScaleKmh);
    img.Text(gx + gw - MapImage::TextWidth(top_, 15), y + 24, top_, 15, kText);
    img.Text(gx + gw / 2.f - MapImage::TextWidth("speed", 15) / 2, y + 24, "speed", 15, kDimText);
    // Symbols.
    float x = 390;
    // The route colour is translucent, so it is laid over road grey to look as it does on a road.
    img.FillRect(int(x), int(y) - 5, int(x) + 26, int(y) + 5, Rgba::Hex("#8A8E95"));
    img.FillRect(int(x), int(y) - 5, int(x) + 26, int(y) + 5, MapColors::Route);
    img.Text(x + 32, y + 5, "route", 15, kText);
    x += 90;
    DrawStart(img, {x + 6, y}, {x + 6, y - 12}, 6);
    img.Text(x + 18, y + 5, "start", 15, kText);
    x += 70;
    // The empty outline asks for the fixed-size square.
    DrawChequer(img, {}, {x + 6, y});
    img.Text(x + 20, y + 5, "finish", 15, kText);
    x += 78;
    DrawHit(img, {x + 6, y});
    img.Text(x + 18, y + 5, "hit", 15, kText);
    x += 56;
    DrawFall(img, {x + 6, y});
    img.Text(x + 20, y + 5, "fall", 15, kText);
}

// North is up: an arrow and "N" at the caption's right end.
void DrawNorth(MapImage& img) {
    const float nx = img.Width() - 40.f, y = 24;
    img.FillPolygon({{nx, y - 14}, {nx - 7, y + 12}, {nx, y + 7}, {nx + 7, y + 12}}, kText);
    img.Text(nx + 12, y + 8, "N", 18, kText, true);
}

} // namespace

// Three equal steps between four colours, each a third of the scale. At 25 km/h t is 1.5, halfway
// between the second and third colour.
Rgba SpeedColor(float kmh) {
    static const Rgba stops[] = {Rgba::Hex("#2B6CFF"), Rgba::Hex("#1FD1A5"), Rgba::Hex("#FFE14D"),
                                 Rgba::Hex("#FF3B2F")};
    const float t = std::clamp(kmh / SpeedScaleKmh, 0.f, 1.f) * 3;
    // At the top of the scale t is 3; the limit of 2 keeps stops[i + 1] inside the table, and the
    // blend then lands on the last colour.
    const int i = std::min(2, int(t));
    return Lerp(stops[i], stops[i + 1], t - i);
}

// The shapes are collected even when `levelRoot` is null or has no Level; route, start and finish
// then keep their defaults.
LevelMap CaptureLevelMap(const bl::GameObject* levelRoot, int groundLayer) {
    LevelMap m;
    std::vector<std::pair<std::vector<Vec2>, float>> feet;
    for (const bl::Collider* c : bl::GameObject::FindObjectsOfType<bl::Collider>()) {
        // Triggers hold nothing; bodies (traffic, the bus) move; crowns and lamp heads stop
        // only the camera.
        if (!c->IsActiveAndEnabled() || c->IsTrigger() || c->IsQueryOnly() || c->AttachedRigidbody())
            continue;
        const bl::GameObject* go = c->gameObject();
        const bool surface = go->layer == groundLayer;
        const Rgba fill = surface ? SurfaceFill(*c) : MapColors::Obstacle;
        // The buffer is reused and its outlines were moved out in the round before, so it must be
        // emptied first.
        feet.clear();
        Footprints(*c, feet);
        for (auto& [outline, top] : feet)
            m.Shapes.push_back({surface ? MapShape::Kind::Surface : MapShape::Kind::Obstacle,
                                std::move(outline), top, fill});
    }
    for (const bl::Renderer* r : bl::Renderer::LiveRenderers()) {
        const auto* mr = dynamic_cast<const bl::MeshRenderer*>(r);
        bl::Bounds b;
        if (!mr || !mr->IsActiveAndEnabled() || !IsWater(*mr, b)) continue;
        // Water is drawn as the rectangle of its world bounds, so a turned or winding surface
        // covers more of the map than it does of the level.
        m.Shapes.push_back({MapShape::Kind::Water,
                            {{b.Min.x, b.Min.z}, {b.Max.x, b.Min.z}, {b.Max.x, b.Max.z}, {b.Min.x, b.Max.z}},
                            b.Max.y,
                            MapColors::Water});
    }

    const Level* level = levelRoot ? levelRoot->GetComponent<Level>() : nullptr;
    if (!level) return m;
    if (const bl::Spline* route = level->Spline.Get()) {
        const float length = route->Length();
        // Samples every 0.5 m, or coarser on long routes to stay near 2000 points: 300 m uses 0.5
        // m, 1500 m uses 0.75 m.
        const float step = std::max(0.5f, length / 2000);
        for (float d = 0; d < length; d += step)
            m.Route.push_back(XZ(route->EvaluatePositionAtDistance(d)));
        // The loop stops short of the end, so the end point is added on its own.
        m.Route.push_back(XZ(route->EvaluatePositionAtDistance(length)));
    }
    m.RouteWidth = level->PathWidth;
    if (const bl::Transform* start = level->StartPos.Get()) {
        m.Start = XZ(start->Position());
        const Vec2 f = XZ(start->Forward());
        // A start that faces straight up or down has no direction on the map and cannot be
        // normalized; the default, north, stays.
        if (glm::length(f) > 1e-4f) m.StartForward = glm::normalize(f);
    }
    if (const FinishPoint* finish = level->EndPoints.Get()) {
        for (const bl::BoxCollider* box : finish->gameObject()->GetComponents<bl::BoxCollider>()) {
            if (!box->IsTrigger()) continue;
            feet.clear();
            Footprints(*box, feet);
            // A box adds exactly one footprint, so front() exists. The first trigger box decides
            // and later ones are ignored.
            m.Finish = feet.front().first;
            break;
        }
        // Without a trigger box the finish becomes a 6 m square around the object's position.
        if (m.Finish.empty()) {
            const Vec2 p = XZ(finish->transform()->Position());
            m.Finish = {p + Vec2(-3, -3), p + Vec2(3, -3), p + Vec2(3, 3), p + Vec2(-3, 3)};
        }
    }
    return m;
}

namespace {

// A revive or a reset puts the bus back on the route: no line across the jump.
bool Teleported(const TrackPoint& a, const TrackPoint& b) {
    // Assumes close samples: at 50 km/h the bus covers 12 m in about 0.86 s, and a longer gap
    // between two points would cut normal driving too.
    return glm::distance(a.Pos, b.Pos) > 12.f;
}

// Splits a path at each jump. The first point opens a run, so back() has something to return; an
// empty path gives no runs.
std::vector<std::vector<Vec2>> Runs(const std::vector<TrackPoint>& path) {
    std::vector<std::vector<Vec2>> runs;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i == 0 || Teleported(path[i - 1], path[i])) runs.emplace_back();
        runs.back().push_back(path[i].Pos);
    }
    return runs;
}

MapPicture Draw(const LevelMap& map, int mapSize, bool framed) {
    // What matters: the route, the start, the finish and where the bus went.
    Vec2 lo(INFINITY), hi(-INFINITY);
    auto take = [&](Vec2 p) { lo = glm::min(lo, p), hi = glm::max(hi, p); };
    for (Vec2 p : map.Route)
        take(p);
    for (Vec2 p : map.Finish)
        take(p);
    // The start is taken unconditionally, which keeps the area finite when all the lists are
    // empty. Hits are left out and do not widen the view.
    take(map.Start);
    for (const auto& attempt : map.Attempts)
        for (const auto& t : attempt)
            take(t.Pos);
    for (Vec2 p : map.Falls)
        take(p);
    const Vec2 centre = (lo + hi) * 0.5f;
    // For 300 x 40 m of content the area is 350 x 90 m; at a mapSize of 1100 that is about 3.14 px
    // per metre and 1100 x 283 px.
    Vec2 extent = glm::max(hi - lo + Vec2(2 * kMargin), Vec2(kMinExtent));
    const float scale = mapSize / std::max(extent.x, extent.y);
    int w = int(std::ceil(extent.x * scale)), h = int(std::ceil(extent.y * scale));
    if (framed)
        w = std::max(w, kMinFramedW), h = std::max(h, kMinFramedH);
    else
        w = h = std::max(w, h); // a thumbnail fills its square with the surroundings
    // Raising the pixel size must not stretch the map, so the area in metres is worked out again:
    // 283 px raised to 320 shows about 102 m instead of 90.
    extent = Vec2(w, h) / scale;

    MapPicture pic;
    pic.MapW = w;
    pic.MapH = h;
    MapView local;
    local.Scale = scale;
    // Half the width is added because the left edge has the largest x. With centre 0 and 350 m
    // across, x = 175 lands on pixel 0 and x = -175 on the right edge.
    local.East = centre.x + extent.x * 0.5f; // image x grows towards -x (east)
    local.North = centre.y + extent.y * 0.5f;
    MapImage area(w, h, MapColors::Void);

    std::vector<size_t> order(map.Shapes.size());
    std::iota(order.begin(), order.end(), 0);
    // The large offset lifts obstacles above surfaces and water, whatever their height, while they
    // still sort by height among themselves.
    auto key = [&](size_t i) {
        const MapShape& s = map.Shapes[i];
        return s.Type == MapShape::Kind::Obstacle ? 1e6f + s.Top : s.Top;
    };
    // Stable, so shapes of equal height keep their capture order; water is captured after the
    // surfaces and covers ground at the same level.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    for (size_t i : order) {
        const MapShape& s = map.Shapes[i];
        auto px = ToPixels(local, s.Outline);
        area.FillPolygon(px, s.Fill);
        if (s.Type == MapShape::Kind::Obstacle && px.size() >= 3) {
            // An edge keeps a thin obstacle (a kerb, a post) visible at any scale.
            px.push_back(px.front());
            area.Polyline(px, 1, MapColors::ObstacleEdge);
        }
    }

    // The band has the route's real width but never less than 4 px, so it stays visible on a long
    // level.
    area.Polyline(ToPixels(local, map.Route), std::max(4.f, map.RouteWidth * scale), MapColors::Route);
    for (size_t a = 0; a < map.Attempts.size(); ++a) {
        const auto& attempt = map.Attempts[a];
        if (a + 1 < map.Attempts.size()) {
            // Earlier attempts: thin, so the reported one reads on top.
            for (const auto& run : Runs(attempt))
                area.Polyline(ToPixels(local, run), 1.5f, Rgba::Hex("#FFFFFF80"));
            continue;
        }
        // A dark edge under the coloured path keeps it readable over the light route band.
        const float width = framed ? 4.f : 2.5f;
        // The whole dark edge goes down before the coloured segments; alternating them would let a
        // later edge cover colour already drawn.
        for (const auto& run : Runs(attempt))
            area.Polyline(ToPixels(local, run), width + 2, Rgba::Hex("#000000B0"));
        // Each segment has its own colour, from the mean speed of its two ends, so the path cannot
        // be one Polyline. The jump test matches the one in Runs, so edge and colour break at the
        // same places.
        for (size_t i = 1; i < attempt.size(); ++i) {
            if (Teleported(attempt[i - 1], attempt[i])) continue;
            const PixelPoint p0 = local.ToPixel(attempt[i - 1].Pos), p1 = local.ToPixel(attempt[i].Pos);
            area.Line(p0, p1, width, SpeedColor(0.5f * (attempt[i - 1].SpeedKmh + attempt[i].SpeedKmh)));
        }
    }
    Vec2 finish(0);
    for (Vec2 p : map.Finish)
        finish += p / float(map.Finish.size());
    DrawChequer(area, ToPixels(local, map.Finish), local.ToPixel(finish));
    const float startR = std::max(6.f, 2.5f * scale);
    const PixelPoint start = local.ToPixel(map.Start);
    // The pointer is 2.2 disc radii long in pixels; dividing by the scale turns that into metres,
    // which ToPixel multiplies back.
    DrawStart(area, start, local.ToPixel(map.Start + map.StartForward * (startR * 2.2f / scale)), startR);
    for (Vec2 p : map.Hits)
        DrawHit(area, local.ToPixel(p));
    for (Vec2 p : map.Falls)
        DrawFall(area, local.ToPixel(p));

    if (!framed) {
        pic.Image = std::move(area);
        pic.View = local;
        return pic;
    }
    pic.Image = MapImage(w, kCaptionH + h + kLegendH, kStrip);
    pic.Image.Blit(area, 0, kCaptionH);
    pic.View = local;
    // Moves the view down by the caption, so ToPixel gives positions in the finished picture and
    // not in the bare map.
    pic.View.Top = kCaptionH;
    const std::string title = fmt::format("Level {}", map.Level);
    // Text returns the width it drew, and each part of the caption starts where the one before
    // ended.
    float x = 14 + pic.Image.Text(14, 33, title, 26, kText, true);
    if (!map.World.empty()) x += pic.Image.Text(x, 33, "   " + map.World, 18, kDimText);
    pic.Image.Text(x, 33, "   " + map.Result, 18,
                   map.Completed ? Rgba::Hex("#7CE08A") : Rgba::Hex("#FF8A80"));
    DrawLegend(pic.Image, pic.View, kCaptionH + h);
    DrawNorth(pic.Image);
    return pic;
}

} // namespace

MapPicture DrawLevelMap(const LevelMap& map, int mapSize) {
    return Draw(map, mapSize, true);
}

MapImage DrawLevelThumbnail(const LevelMap& map, int size) {
    MapPicture pic = Draw(map, size, false);
    MapImage out(size, size, MapColors::Void);
    // Rounding up in Draw can make the map a pixel larger than `size`; Blit drops what falls
    // outside.
    out.Blit(pic.Image, (size - pic.MapW) / 2, (size - pic.MapH) / 2);
    return out;
}

MapImage DrawMapIndex(const std::vector<MapIndexEntry>& entries, int columns) {
    // Also guards the front() below, which needs at least one entry.
    if (entries.empty()) return MapImage(320, 80, kStrip);
    // The first thumbnail's width sets the cell, both ways, for the whole sheet, so the thumbnails
    // should be squares of one size.
    const int thumb = entries.front().Thumbnail.Width();
    const int pad = 10, header = 52;
    // At least one column, which the divisions below rely on, and no more than there are entries,
    // so a short list leaves no empty space on the right.
    columns = std::max(1, std::min(columns, int(entries.size())));
    // Rounds up: 13 entries in 6 columns need 3 rows.
    const int rows = (int(entries.size()) + columns - 1) / columns;
    MapImage img(pad + columns * (thumb + pad), header + rows * (thumb + pad) + pad, kStrip);
    int completed = 0;
    for (const auto& e : entries)
        completed += e.Completed;
    img.Text(pad + 4, 34, fmt::format("{} levels, {} completed by the autopilot", entries.size(), completed),
             22, kText, true);
    for (size_t i = 0; i < entries.size(); ++i) {
        const int x = pad + int(i % columns) * (thumb + pad), y = header + int(i / columns) * (thumb + pad);
        const Rgba frame = entries[i].Completed ? Rgba::Hex("#3FAF55") : Rgba::Hex("#E0453A");
        // The frame is a larger rectangle that the thumbnail then covers, leaving a 3 px border.
        // That is less than half the 10 px gap, so neighbours do not touch.
        img.FillRect(x - 3, y - 3, x + thumb + 3, y + thumb + 3, frame);
        img.Blit(entries[i].Thumbnail, x, y);
        const std::string n = std::to_string(entries[i].Level);
        const float tw = MapImage::TextWidth(n, 24, true);
        // The badge grows with the number's width, 7 px on either side, and comes after the
        // thumbnail to stay on top of it.
        img.FillRect(x, y, x + int(tw) + 14, y + 32, frame);
        img.Text(x + 7, y + 25, n, 24, Rgba::Hex("#FFFFFF"), true);
    }
    return img;
}
