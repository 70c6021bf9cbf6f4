#pragma once
// Shrinks its RectTransform uniformly, about its pivot, until a content box of
// ContentSize fits in the rect its layout gives it: a card or panel designed at one
// size stays whole on a shorter or narrower screen (above a banner strip, at 4:3)
// instead of being cut or running into its neighbours. It never grows past
// MaxScale. Typical use: on the safe-area rect of a screen whose card is centred in
// it, with ContentSize the card's whole design (what sticks out of it included) plus
// the room to keep around it.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace bl {

class ScaleToFit : public Behaviour {
public:
    std::string_view TypeName() const override { return "ScaleToFit"; }

    // Canvas units of the design that must stay visible, centred on the pivot.
    Vec2 ContentSize{0, 0};
    // Largest scale applied, 1 = the designed size.
    float MaxScale = 1;

    // The scale that fits `content` into a rect of `room` (both in the same units).
    static float ScaleFor(Vec2 content, Vec2 room, float maxScale);
    // Applies the current fit now.
    void Apply();

protected:
    void Awake() override;
    void OnEnable() override { Apply(); }
    void Update() override { Apply(); }
    // Again after the frame's updates: a rect resized by a safe area during them is
    // followed before drawing.
    void LateUpdate() override { Apply(); }
};

} // namespace bl
