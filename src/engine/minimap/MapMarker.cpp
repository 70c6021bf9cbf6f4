#include "engine/minimap/MapMarker.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/minimap/MiniMap.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace bl {

void MapMarker::Awake() {
    EnsureRectTransform(*gameObject());
}

MiniMap* MapMarker::Map() const {
    return gameObject()->GetComponentInParent<MiniMap>();
}

void MapMarker::Apply() {
    MiniMap* map = Map();
    auto* rt = RectTransform::Of(transform());
    if (!map || !rt) return;
    Transform* target = Target ? Target.Get() : map->Target.Get();
    if (!target) return;
    // The point is relative to the map's centre; place the marker in its parent's
    // space through the world, so a marker nested under other rects lands there too.
    auto* mapRect = RectTransform::Of(map->transform());
    auto* parent = RectTransform::Of(rt->Parent());
    if (!mapRect || !parent) return;
    const MiniMap::Projection project = map->MapProjection();
    const Vec2 onMap = project(target->Position()) + mapRect->Rect().Center();
    const Vec3 world = mapRect->LocalToWorldMatrix() * Vec4(onMap, 0, 1);
    const Vec3 local = parent->InverseTransformPoint(world);
    const UiRect pr = parent->Rect();
    if (rt->AnchorMin() != Vec2(0.5f)) rt->SetAnchorMin(Vec2(0.5f));
    if (rt->AnchorMax() != Vec2(0.5f)) rt->SetAnchorMax(Vec2(0.5f));
    const Vec2 anchored = Vec2(local) - pr.Center();
    if (glm::any(glm::greaterThan(glm::abs(rt->AnchoredPosition() - anchored), Vec2(1e-3f))))
        rt->SetAnchoredPosition(anchored);
    if (RotateWithTarget) {
        // The heading's direction on the map, as an angle from the map's up.
        const Vec3 ahead = target->Position() + target->Forward();
        const Vec2 d = project(ahead) - project(target->Position());
        if (d.x * d.x + d.y * d.y > 1e-10f)
            rt->SetLocalRotation(EulerToQuat(Vec3(0, 0, -glm::degrees(std::atan2(d.x, d.y)))));
    }
}

} // namespace bl
