#pragma once
// A lamp of a vehicle (brake, reverse, indicator): the vehicle controller above it
// switches it with the lamp state; its Visuals (lamp meshes, light objects) are
// activated while it is on. RenderMode tells the renderer how to light it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/vehicle/VehicleTypes.h"

namespace bl {

class VehicleLight : public Component {
public:
    std::string_view TypeName() const override { return "VehicleLight"; }

    VehicleLamp Lamp = VehicleLamp::Brake;
    LightRenderMode RenderMode() const { return m_renderMode; }
    void SetRenderMode(LightRenderMode mode) { m_renderMode = mode; }
    std::vector<Ref<GameObject>> Visuals;

    bool IsOn() const { return m_on; }
    void SetOn(bool on);

private:
    LightRenderMode m_renderMode = LightRenderMode::Auto;
    bool m_on = false;
};

} // namespace bl
