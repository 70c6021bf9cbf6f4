/*
 * Polls the device on each update and turns its free area into anchors, but only when that area or
 * the screen size differs from what was last applied. Apply records the values it used, so the
 * polling goes quiet until the next change.
 */
#include "engine/ui/SafeArea.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace bl {

void SafeArea::AnchorsFor(const PixelRect& safe, int screenW, int screenH, Vec2& anchorMin, Vec2& anchorMax) {
    // An empty screen or area gives full stretch, which also avoids dividing by zero.
    if (screenW <= 0 || screenH <= 0 || safe.Width <= 0 || safe.Height <= 0) {
        anchorMin = Vec2(0);
        anchorMax = Vec2(1);
        return;
    }
    const float w = float(screenW), h = float(screenH);
    // Device rects are y-down; anchors count from the bottom.
    anchorMin = Vec2(float(safe.X) / w, float(screenH - (safe.Y + safe.Height)) / h);
    // On a 2000 px high screen, Y 100 and Height 1800 give y anchors 0.05 and 0.95.
    anchorMax = Vec2(float(safe.X + safe.Width) / w, float(screenH - safe.Y) / h);
    anchorMin = glm::clamp(anchorMin, Vec2(0), Vec2(1));
    anchorMax = glm::clamp(anchorMax, Vec2(0), Vec2(1));
}

void SafeArea::Awake() {
    EnsureRectTransform(*gameObject());
}

PixelRect SafeArea::Wanted() const {
    return ClearBottomReserve ? Device::LayoutArea() : Device::SafeArea();
}

void SafeArea::Apply() {
    auto* rt = RectTransform::Of(transform());
    // Nothing is recorded here, so the next update tries again.
    if (!rt) return;
    m_applied = Wanted();
    m_screenW = Device::ScreenWidth();
    m_screenH = Device::ScreenHeight();
    Vec2 aMin, aMax;
    AnchorsFor(m_applied, m_screenW, m_screenH, aMin, aMax);
    rt->SetLayout(aMin, aMax, rt->Pivot(), Vec2(0), Vec2(0));
}

void SafeArea::Update() {
    if (Wanted() != m_applied || Device::ScreenWidth() != m_screenW || Device::ScreenHeight() != m_screenH)
        Apply();
}

void SafeArea::LateUpdate() {
    Update();
}

} // namespace bl
