#pragma once
// Base of everything the UI draws (Image, Text): a colour, the raycast-target flag
// and a cross-fade tint that buttons animate. Drawn by UISystem in hierarchy order;
// later siblings are drawn on top and are hit first.
#include "engine/anim/IAnimatable.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/OverlayBatch.h"
#include "engine/ui/RectTransform.h"

namespace bl {

// What a graphic needs to draw itself into the frame's overlay batch.
struct UiDrawContext {
    OverlayBatch* Batch = nullptr;
    float Alpha = 1;        // product of the CanvasGroup alphas above
    float ScreenHeight = 0; // pixels; UI space is y-up, the batch is y-down
    float CanvasScale = 1;  // pixels per canvas unit
    // World point (screen pixels, y up) to the batch's pixel space.
    Vec2 ToPixels(const Vec3& world) const { return {world.x, ScreenHeight - world.y}; }
};

class Graphic : public Component, public IAnimatable {
public:
    ~Graphic() override;

    Color Colour{1, 1, 1, 1};
    // Only graphics with this flag can be hit by the pointer.
    bool RaycastTarget = true;

    RectTransform* rectTransform() const;

    // Fades the tint (multiplied into Colour when drawn) to `target` over
    // `durationSeconds` (0 = at once), on unscaled time when `ignoreTimeScale`.
    // Without `useAlpha` the tint keeps its current alpha.
    void CrossFadeColor(const bl::Color& target, float durationSeconds, bool ignoreTimeScale,
                        bool useAlpha = true);
    bl::Color CurrentTint() const { return m_tint; }
    // Colour * tint * group alpha: what the pixels get.
    bl::Color DrawColor(float groupAlpha) const;

    // True when the screen point (pixels, y up) hits this graphic.
    virtual bool IsRaycastHit(const Vec2& screenPoint) const;
    virtual void Populate(UiDrawContext& ctx) = 0;

    // Animation clips may drive "alpha" and "color.r/g/b/a".
    bool SetAnimatedFloat(std::string_view property, float value) override;

    // Advances the fade; UISystem calls it for graphics that are fading.
    bool TickFade(float scaledDt, float unscaledDt);

protected:
    void OnDisable() override;

private:
    bl::Color m_tint{1, 1, 1, 1};
    bl::Color m_fadeFrom{1, 1, 1, 1}, m_fadeTo{1, 1, 1, 1};
    float m_fadeTime = 0, m_fadeDuration = 0;
    bool m_fadeUnscaled = true;
    bool m_fading = false;
};

// Adds a RectTransform to `go` when its transform is a plain one.
RectTransform* EnsureRectTransform(GameObject& go);

} // namespace bl
