#pragma once
// Fits its RectTransform to the device's safe area (the screen minus notches and
// rounded corners) and above the bottom reserve (a banner strip), by anchors, so
// everything below stays clear of them. Follows changes of the screen size, the
// safe area and the reserve.
#include "engine/core/Behaviour.h"
#include "engine/platform/Device.h"

namespace bl {

class SafeArea : public Behaviour {
public:
    SafeArea() = default;
    std::string_view TypeName() const override { return "SafeArea"; }

    // Off for a layer that belongs under the reserved strip (a backdrop behind it).
    bool ClearBottomReserve = true;

    // Applies the current safe area now.
    void Apply();
    // The anchors for a safe area inside a screen (pixels, top-left origin).
    static void AnchorsFor(const PixelRect& safe, int screenW, int screenH, Vec2& anchorMin, Vec2& anchorMax);

protected:
    void Awake() override;
    void OnEnable() override { Apply(); }
    void Update() override;
    // Again after the frame's updates: a reserve set during them (the banner panel
    // resized) is followed in the same frame, before drawing.
    void LateUpdate() override;

private:
    PixelRect Wanted() const;

    PixelRect m_applied{-1, -1, -1, -1};
    int m_screenW = -1, m_screenH = -1;
};

} // namespace bl
