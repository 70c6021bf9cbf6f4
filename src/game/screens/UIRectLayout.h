#pragma once
// Moves a full-width top bar below the notch of tall-notch phones (44 units).
#include "engine/core/Behaviour.h"

namespace bl {
class RectTransform;
}

class UIRectLayout : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "UIRectLayout"; }

    static constexpr float NotchOffset = 44; // canvas units

    // Applies the notch rule to `rect`; DeviceUtil decides whether this is such a phone.
    static void Apply(bl::RectTransform& rect, bool tallNotch);

protected:
    void Awake() override;
};
