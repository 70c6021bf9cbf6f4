#include "engine/ui/ScaleToFit.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace bl {

float ScaleToFit::ScaleFor(Vec2 content, Vec2 room, float maxScale) {
    float scale = std::max(0.f, maxScale);
    if (content.x > 0) scale = std::min(scale, std::max(0.f, room.x) / content.x);
    if (content.y > 0) scale = std::min(scale, std::max(0.f, room.y) / content.y);
    // A zero scale would make every child unreachable and its rect degenerate; a
    // rect with no room yet (before the first layout) keeps a small one.
    return std::max(scale, 0.01f);
}

void ScaleToFit::Awake() {
    EnsureRectTransform(*gameObject());
}

void ScaleToFit::Apply() {
    auto* rt = RectTransform::Of(transform());
    if (!rt) return;
    // The rect's own size does not depend on its scale: it is what the anchors give.
    const UiRect rect = rt->Rect();
    if (rect.Width <= 0 || rect.Height <= 0) return;
    const float s = ScaleFor(ContentSize, rect.Size(), MaxScale);
    const Vec3 scale(s, s, rt->LocalScale().z);
    if (rt->LocalScale() != scale) rt->SetLocalScale(scale);
}

} // namespace bl
