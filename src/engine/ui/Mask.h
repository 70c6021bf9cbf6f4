#pragma once
// Clips the subtree below to this object's rectangle (its screen-aligned bounds,
// through the renderer's scissor rect), for drawing and for the pointer alike.
// The object's own graphic is drawn as the mask's background unless hidden.
#include "engine/core/Component.h"

namespace bl {

class Mask : public Component {
public:
    Mask() = default;
    std::string_view TypeName() const override { return "Mask"; }
    bool ShowMaskGraphic = true;
};

} // namespace bl
