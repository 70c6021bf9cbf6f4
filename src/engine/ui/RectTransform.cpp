/*
 * Computes a rectangle from its parent's rectangle, anchors, pivot and size delta, and keeps it
 * placed when any of these change. Rect and AnchoredPosition are derived on demand by walking up
 * the parents; only the local position and the layout fields are stored. Setters therefore read
 * the old anchored position or rect first, change the fields, write the local position back, then
 * pass the old rect down through NotifyChildren and ParentRectChanged. Screen tests go the other
 * way, from a pixel into local space.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/scene/Fields.h"

namespace bl {

namespace {
// Takes the parent rect as an argument so that it can also rebuild a rect for a parent size that
// no longer applies. With a parent 800 wide, anchors 0 to 1, size delta -20 and pivot 0.5, the
// width is 780 and the left edge is -390, as the pivot is the local origin.
UiRect RectFor(const UiRect& parent, const Vec2& aMin, const Vec2& aMax, const Vec2& pivot,
               const Vec2& sizeDelta) {
    const Vec2 size = parent.Size() * (aMax - aMin) + sizeDelta;
    const Vec2 min = -pivot * size;
    return {min.x, min.y, size.x, size.y};
}
bool IsSet(const Vec2& v) {
    return !std::isnan(v.x) && !std::isnan(v.y);
}
} // namespace

// With no RectTransform above, the empty rect makes the anchors add nothing: the size equals the
// size delta and the anchored position equals the local position.
UiRect RectTransform::ParentRect() const {
    if (auto* p = RectTransform::Of(Parent())) return p->Rect();
    return {};
}

UiRect RectTransform::Rect() const {
    return RectFor(ParentRect(), m_anchorMin, m_anchorMax, m_pivot, m_sizeDelta);
}

Vec2 RectTransform::AnchorReference(const UiRect& parentRect) const {
    // The pivot picks a point between the two anchors. For a parent spanning x -400 to 400 with
    // anchors 0.25 and 0.75, pivot 0 gives -200 and pivot 0.5 gives 0.
    const Vec2 anchor = m_anchorMin + (m_anchorMax - m_anchorMin) * m_pivot;
    return parentRect.Min() + parentRect.Size() * anchor;
}

Vec2 RectTransform::AnchoredPosition() const {
    return Vec2(LocalPosition()) - AnchorReference(ParentRect());
}

void RectTransform::SetAnchoredPosition(const Vec2& v) {
    const Vec2 p = AnchorReference(ParentRect()) + v;
    SetLocalPosition(Vec3(p, LocalPosition().z));
}

template <class F> void RectTransform::Relayout(F&& change) {
    // Both values depend on the fields that `change` overwrites, so they must be read before it
    // runs.
    const Vec2 anchored = AnchoredPosition();
    const UiRect oldRect = Rect();
    change();
    SetAnchoredPosition(anchored);
    NotifyChildren(oldRect);
}

void RectTransform::NotifyChildren(const UiRect& oldRect) {
    const UiRect now = Rect();
    // An equal rect ends the walk here, so a fixed-size child shields its own subtree from a
    // parent's resize.
    if (now == oldRect) return;
    for (Transform* child : Children())
        if (auto* rt = RectTransform::Of(child)) rt->ParentRectChanged(oldRect, now);
}

void RectTransform::ParentRectChanged(const UiRect& oldParent, const UiRect& newParent) {
    // The parent already has its new rect, so AnchoredPosition() would measure from the wrong
    // reference point. The old offset and old rect are rebuilt from `oldParent` instead.
    const Vec2 anchored = Vec2(LocalPosition()) - AnchorReference(oldParent);
    const UiRect oldRect = RectFor(oldParent, m_anchorMin, m_anchorMax, m_pivot, m_sizeDelta);
    const Vec2 p = AnchorReference(newParent) + anchored;
    SetLocalPosition(Vec3(p, LocalPosition().z));
    NotifyChildren(oldRect);
}

void RectTransform::SetAnchorMin(const Vec2& v) {
    Relayout([&] { m_anchorMin = v; });
}
void RectTransform::SetAnchorMax(const Vec2& v) {
    Relayout([&] { m_anchorMax = v; });
}
void RectTransform::SetPivot(const Vec2& v) {
    Relayout([&] { m_pivot = v; });
}
void RectTransform::SetSizeDelta(const Vec2& v) {
    Relayout([&] { m_sizeDelta = v; });
}

void RectTransform::SetLayout(const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& pivot,
                              const Vec2& sizeDelta, const Vec2& anchoredPosition) {
    // Drivers may repeat the same layout without moving the rect or walking its children.
    if (anchorMin == m_anchorMin && anchorMax == m_anchorMax && pivot == m_pivot &&
        sizeDelta == m_sizeDelta && AnchoredPosition() == anchoredPosition)
        return;
    const UiRect oldRect = Rect();
    m_anchorMin = anchorMin;
    m_anchorMax = anchorMax;
    m_pivot = pivot;
    m_sizeDelta = sizeDelta;
    SetAnchoredPosition(anchoredPosition);
    NotifyChildren(oldRect);
}

Vec2 RectTransform::OffsetMin() const {
    return AnchoredPosition() - m_sizeDelta * m_pivot;
}
Vec2 RectTransform::OffsetMax() const {
    return AnchoredPosition() + m_sizeDelta * (Vec2(1) - m_pivot);
}

void RectTransform::SetOffsetMin(const Vec2& v) {
    // The opposite corner is held fixed. With size delta 100, pivot 0.5 and anchored position 0
    // the offsets are -50 and 50; setting the minimum to -70 gives size delta 120 and anchored
    // position -10, which leaves the maximum at 50.
    const Vec2 max = OffsetMax();
    const UiRect oldRect = Rect();
    m_sizeDelta = max - v;
    SetAnchoredPosition(v + m_sizeDelta * m_pivot);
    NotifyChildren(oldRect);
}

void RectTransform::SetOffsetMax(const Vec2& v) {
    const Vec2 min = OffsetMin();
    const UiRect oldRect = Rect();
    m_sizeDelta = v - min;
    SetAnchoredPosition(min + m_sizeDelta * m_pivot);
    NotifyChildren(oldRect);
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    const int i = static_cast<int>(axis);
    Vec2 d = m_sizeDelta;
    // The anchors' span already supplies part of the size. A width of 300 in an 800 wide parent
    // with anchors 0 to 1 needs a size delta of -500; with coinciding anchors it is 300.
    d[i] = size - ParentRect().Size()[i] * (m_anchorMax[i] - m_anchorMin[i]);
    SetSizeDelta(d);
}

std::array<Vec3, 4> RectTransform::WorldCorners() const {
    const UiRect r = Rect();
    return {TransformPoint(Vec3(r.X, r.Y, 0)), TransformPoint(Vec3(r.X, r.Y + r.Height, 0)),
            TransformPoint(Vec3(r.X + r.Width, r.Y + r.Height, 0)),
            TransformPoint(Vec3(r.X + r.Width, r.Y, 0))};
}

UiRect RectTransform::WorldBounds() const {
    auto c = WorldCorners();
    // Starting from a real corner and taking minimum and maximum keeps the box right when rotation
    // or mirroring reorders the corners.
    Vec2 lo(c[0]), hi(c[0]);
    for (auto& p : c) {
        lo = glm::min(lo, Vec2(p));
        hi = glm::max(hi, Vec2(p));
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vec2& screenPoint,
                                                       Vec2& local) {
    // The screen looks along +Z at the canvas; intersect that ray with the rect's plane.
    const Vec3 normal = rect.Rotation() * Vec3(0, 0, 1);
    const Vec3 origin(screenPoint, 0);
    const Vec3 dir(0, 0, 1);
    const float denom = glm::dot(normal, dir);
    // A plane almost parallel to the ray has no usable crossing point, and dividing by `denom`
    // would blow up.
    if (std::abs(denom) < 1e-6f) return false;
    const float t = glm::dot(rect.Position() - origin, normal) / denom;
    const Vec3 hit = origin + dir * t;
    const Vec3 p = rect.InverseTransformPoint(hit);
    // `local` is written only on success, so callers must check the result before reading it.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    local = Vec2(p);
    return true;
}

bool RectTransform::RectangleContainsScreenPoint(const RectTransform& rect, const Vec2& screenPoint) {
    Vec2 local;
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, local) && rect.Rect().Contains(local);
}

void RectTransform::Awake() {
    // NaN marks an offset the file didn't give. Each setter holds the other corner, so applying
    // both in turn satisfies both, and either may be given alone.
    const bool hasMin = IsSet(m_fileOffsetMin), hasMax = IsSet(m_fileOffsetMax);
    if (hasMin) SetOffsetMin(m_fileOffsetMin);
    if (hasMax) SetOffsetMax(m_fileOffsetMax);
    m_fileOffsetMin = m_fileOffsetMax = Vec2(NAN);
}

void RectTransform::OnTransformChanged() {
    ++m_version;
    if (!m_attached) {
        // A UI object created at the parent's origin starts centred on its anchors
        // (anchored position 0), like a freshly added widget in an editor.
        m_attached = true;
        // Only the first change gets this treatment, and a non-zero local position is kept as
        // given. The flag is set before the move, so a nested notification can't repeat it.
        if (Parent() && RectTransform::Of(Parent()) && Vec2(LocalPosition()) == Vec2(0))
            SetAnchoredPosition(Vec2(0));
    }
}

// Each property drives one axis and passes the other's current value back, so separate curves for
// x and y can run together.
bool RectTransform::SetAnimatedFloat(std::string_view property, float value) {
    if (property == "anchoredPosition.x")
        SetAnchoredPosition({value, AnchoredPosition().y});
    else if (property == "anchoredPosition.y")
        SetAnchoredPosition({AnchoredPosition().x, value});
    else if (property == "sizeDelta.x")
        SetSizeDelta({value, m_sizeDelta.y});
    else if (property == "sizeDelta.y")
        SetSizeDelta({m_sizeDelta.x, value});
    else
        return false;
    return true;
}

void RectTransform::DescribeFields(FieldSet<RectTransform>& f) {
    // These go through the setters, so each assignment keeps the layout consistent, while the two
    // offsets are only stored until Awake.
    f.Property<Vec2>("pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
        .Property<Vec2>("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
        .Property<Vec2>("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
        .Property<Vec2>("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
        .Property<Vec2>("anchoredPosition", &RectTransform::AnchoredPosition,
                        &RectTransform::SetAnchoredPosition)
        .Field("offsetMin", &RectTransform::m_fileOffsetMin)
        .Field("offsetMax", &RectTransform::m_fileOffsetMax);
}

} // namespace bl
