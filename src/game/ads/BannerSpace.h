#pragma once
// Keeps a layout rectangle clear of the banner strip: its bottom edge sits on top of
// the banner panel while the panel is shown, and on the screen's edge otherwise.
// Put it on the container of the controls a banner must not cover (the HUD's wheel
// and gear, the hall's buttons).
#include "engine/core/Behaviour.h"

namespace bl {
class ComponentRegistry;
}

class BannerSpace : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "BannerSpace"; }

protected:
    // After Update, so a safe-area layout that reset the offsets this frame is
    // corrected before the frame is drawn.
    void LateUpdate() override;
};

// The HUD's and the hall's layouts name it, and their tests register only their own
// subsystem, so each registration function calls this; the first call registers.
void RegisterBannerSpace(bl::ComponentRegistry& registry);
