#pragma once
// A Transform laid out as a rectangle inside its parent's rectangle: anchors (fractions
// of the parent rect), a pivot (fraction of its own rect), an anchored position (pivot
// relative to the anchor reference point) and a size delta (size beyond the anchors'
// span). Units are canvas units; under a screen-space canvas the world space is screen
// pixels with the origin at the bottom-left, y up.
//
// The local position stays the source of truth (tweens and SetPosition move it); the
// anchored position is derived from it. When a parent's rect changes, children keep
// their anchored position and size delta, so stretched children follow the parent.
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/anim/IAnimatable.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace bl {

template <class T> class FieldSet;

// A rectangle: x, y of its lower-left corner, then width and height.
struct UiRect {
    float X = 0, Y = 0, Width = 0, Height = 0;
    Vec2 Min() const { return {X, Y}; }
    Vec2 Max() const { return {X + Width, Y + Height}; }
    Vec2 Size() const { return {Width, Height}; }
    Vec2 Center() const { return {X + Width * 0.5f, Y + Height * 0.5f}; }
    bool Contains(const Vec2& p) const {
        return p.x >= X && p.y >= Y && p.x <= X + Width && p.y <= Y + Height;
    }
    bool operator==(const UiRect&) const = default;
};

enum class RectAxis { Horizontal = 0, Vertical = 1 };

class RectTransform : public Transform, public IAnimatable {
public:
    RectTransform() { m_isRect = true; }
    // `t` as a RectTransform, or null when it is a plain Transform (no cast).
    static RectTransform* Of(Transform* t) {
        return t && t->IsRect() ? static_cast<RectTransform*>(t) : nullptr;
    }
    static const RectTransform* Of(const Transform* t) {
        return t && t->IsRect() ? static_cast<const RectTransform*>(t) : nullptr;
    }
    std::string_view TypeName() const override { return "RectTransform"; }

    Vec2 AnchorMin() const { return m_anchorMin; }
    void SetAnchorMin(const Vec2& v);
    Vec2 AnchorMax() const { return m_anchorMax; }
    void SetAnchorMax(const Vec2& v);
    Vec2 Pivot() const { return m_pivot; }
    void SetPivot(const Vec2& v);
    Vec2 SizeDelta() const { return m_sizeDelta; }
    void SetSizeDelta(const Vec2& v);
    // The pivot's offset from the anchor reference point, canvas units.
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(const Vec2& v);
    // Lower-left and upper-right corners relative to the lower-left and upper-right
    // anchors, canvas units.
    Vec2 OffsetMin() const;
    void SetOffsetMin(const Vec2& v);
    Vec2 OffsetMax() const;
    void SetOffsetMax(const Vec2& v);
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);

    // The rectangle in local space (relative to the pivot), canvas units.
    UiRect Rect() const;
    // The parent's rect in the parent's local space; empty when the parent is no RectTransform.
    UiRect ParentRect() const;
    // Corners in world space (screen pixels under an overlay canvas): bottom-left,
    // top-left, top-right, bottom-right.
    std::array<Vec3, 4> WorldCorners() const;
    // Axis-aligned box around the world corners.
    UiRect WorldBounds() const;

    // Screen point (pixels, origin bottom-left) to a point in `rect`'s local space,
    // relative to its pivot, through the rect's plane (no camera: screen-space
    // overlay). False when the rect's plane is edge-on to the screen.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vec2& screenPoint,
                                                   Vec2& local);
    // True when the screen point lies inside the rect.
    static bool RectangleContainsScreenPoint(const RectTransform& rect, const Vec2& screenPoint);

    // Canvas-level drivers (Canvas, SafeArea) set the whole layout in one go.
    void SetLayout(const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& pivot, const Vec2& sizeDelta,
                   const Vec2& anchoredPosition);

    // Bumped on every change of this rect or of anything above it; drawing and
    // raycast caches compare it.
    uint32_t LayoutVersion() const { return m_version; }

    static void DescribeFields(FieldSet<RectTransform>& f);

    // Animation clips may drive "anchoredPosition.x/y" and "sizeDelta.x/y".
    bool SetAnimatedFloat(std::string_view property, float value) override;

protected:
    void Awake() override;
    void OnTransformChanged() override;

private:
    Vec2 AnchorReference(const UiRect& parentRect) const;
    // Keeps the anchored position across a change made by `change`.
    template <class F> void Relayout(F&& change);
    void ParentRectChanged(const UiRect& oldParent, const UiRect& newParent);
    void NotifyChildren(const UiRect& oldRect);

    Vec2 m_anchorMin{0.5f, 0.5f};
    Vec2 m_anchorMax{0.5f, 0.5f};
    Vec2 m_pivot{0.5f, 0.5f};
    Vec2 m_sizeDelta{100, 100};
    uint32_t m_version = 1;
    bool m_attached = false;
    // Offsets read from a scene file are applied once the other fields are in (files
    // list keys in any order, and offsets depend on the anchors and the pivot).
    Vec2 m_fileOffsetMin{NAN, NAN};
    Vec2 m_fileOffsetMax{NAN, NAN};
};

} // namespace bl
