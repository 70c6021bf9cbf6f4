#pragma once
// A billboard: every frame this object takes the camera's world rotation, so a
// flat sign or sprite always faces the player.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace bl {
class Camera;
}

class AlignToView : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "AlignToView"; }

    bl::Ref<bl::Camera> AlignToCamera; // none = the main camera, looked up once

protected:
    void Update() override;
};
