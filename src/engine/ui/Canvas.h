#pragma once
// A screen-space overlay canvas: the root of a UI tree. It sizes its RectTransform
// to the screen in canvas units and scales it to pixels, so children lay out
// against the reference resolution whatever the window size. Canvases draw in
// ascending sorting order; within a canvas, in hierarchy order.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace bl {

class RectTransform;

enum class CanvasScaleMode : int { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

class Canvas : public Component {
public:
    Canvas() = default;
    ~Canvas() override;
    std::string_view TypeName() const override { return "Canvas"; }

    int SortingOrder = 0;
    CanvasScaleMode ScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 ReferenceResolution{1920, 1080};
    // 0 = match the width, 1 = match the height, in between blends (logarithmically).
    float MatchWidthOrHeight = 0;
    // Pixels per canvas unit in ConstantPixelSize mode.
    float ConstantScaleFactor = 1;

    // Pixels per canvas unit as of the last layout.
    float ScaleFactor() const { return m_scaleFactor; }
    RectTransform* rectTransform() const;
    // True for a canvas with no canvas above it (the ones UISystem drives).
    bool IsRootCanvas() const;
    // Lays the canvas out for a screen of `widthPx` x `heightPx`.
    void UpdateLayout(int widthPx, int heightPx);

    static float ComputeScaleFactor(const Vec2& screenPx, const Vec2& reference, float matchWidthOrHeight);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float m_scaleFactor = 1;
};

} // namespace bl
