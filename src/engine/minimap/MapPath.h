#pragma once
// A line through world points drawn on the map it is a child of (any depth under
// the MiniMap's object): a route to follow. Segments are quads of Width canvas
// units with round joints, clipped to the map by its mask like every child. The
// points are world space; only their x and z matter.
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace bl {

class MiniMap;

class MapPath : public Graphic {
public:
    MapPath() { RaycastTarget = false; }
    std::string_view TypeName() const override { return "MapPath"; }

    float Width = 8; // canvas units of the map

    void SetPoints(std::vector<Vec3> worldPoints) { m_points = std::move(worldPoints); }
    const std::vector<Vec3>& Points() const { return m_points; }

    // The points in the map rect's space (from its centre), as drawn this frame.
    void MapPoints(std::vector<Vec2>& out) const;

    bool IsRaycastHit(const Vec2&) const override { return false; }
    void Populate(UiDrawContext& ctx) override;

protected:
    void Awake() override { EnsureRectTransform(*gameObject()); }

private:
    MiniMap* Map() const;
    std::vector<Vec3> m_points;
    std::vector<Vec2> m_scratch; // reused each frame
};

} // namespace bl
