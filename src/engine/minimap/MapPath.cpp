/*
 * Draws a route as quads joined by circles: Populate projects the world points through the
 * enclosing map's current projection, converts them to pixels and batches the shapes, so the line
 * follows the map's view.
 */
#include "engine/minimap/MapPath.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/minimap/MiniMap.h"
#include "engine/ui/RectTransform.h"

namespace bl {

MiniMap* MapPath::Map() const {
    return gameObject()->GetComponentInParent<MiniMap>();
}

void MapPath::MapPoints(std::vector<Vec2>& out) const {
    out.clear();
    const MiniMap* map = Map();
    if (!map) return;
    const MiniMap::Projection project = map->MapProjection();
    for (const Vec3& p : m_points)
        out.push_back(project(p));
}

void MapPath::Populate(UiDrawContext& ctx) {
    MiniMap* map = Map();
    auto* mapRect = map ? RectTransform::Of(map->transform()) : nullptr;
    // MapPoints yields one entry per point, so this check also makes reading m_scratch[0] valid.
    if (!mapRect || m_points.size() < 2) return;
    const Color color = DrawColor(ctx.Alpha);
    if (color.a <= 0.001f) return;
    MapPoints(m_scratch);
    const Mat4& m = mapRect->LocalToWorldMatrix();
    const Vec2 centre = mapRect->Rect().Center();
    const Vec3 scale = mapRect->LossyScale();
    // Uneven scales are averaged into one line width; at scale 1.5 on both axes, Width 8 gives
    // half = 6.
    const float pxPerUnit = std::max(1e-6f, (std::abs(scale.x) + std::abs(scale.y)) * 0.5f);
    const float half = Width * 0.5f * pxPerUnit;
    auto toPixels = [&](Vec2 p) { return ctx.ToPixels(m * Vec4(p + centre, 0, 1)); };
    Vec2 prev = toPixels(m_scratch[0]);
    const float d = 2 * half;
    ctx.Batch->DrawShape({prev.x - half, prev.y - half, d, d}, OverlayShape::Circle, color);
    for (size_t i = 1; i < m_scratch.size(); ++i) {
        const Vec2 next = toPixels(m_scratch[i]);
        const Vec2 along = next - prev;
        const float len = std::sqrt(along.x * along.x + along.y * along.y);
        // prev stays put on a skip, so tiny steps add up until drawable, and the division below
        // never sees zero.
        if (len < 1e-3f) continue;
        // Perpendicular to the segment, half a width long: along (30, 40) with half 5 gives (-4,
        // 3).
        const Vec2 side = Vec2(-along.y, along.x) * (half / len);
        const Vec2 quad[4] = {prev + side, next + side, next - side, prev - side};
        ctx.Batch->DrawQuad(quad, nullptr, color);
        // Round joints (and the far end) close the gaps where segments turn.
        ctx.Batch->DrawShape({next.x - half, next.y - half, d, d}, OverlayShape::Circle, color);
        prev = next;
    }
}

} // namespace bl
