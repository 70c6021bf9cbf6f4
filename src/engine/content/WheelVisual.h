#pragma once
// Puts a wheel mesh where the vehicle's simulated wheel is (suspension travel,
// steering and spin). The object must be a direct child of the vehicle's object:
// wheel poses are relative to the chassis body, whose origin is that object's.
#include "engine/core/Behaviour.h"

namespace bl {

class VehicleController;

class WheelVisual : public Behaviour {
public:
    std::string_view TypeName() const override { return "WheelVisual"; }

    Ref<VehicleController> vehicle; // none = the controller on the parent object
    int wheel = 0;                  // index into the vehicle's wheel settings

protected:
    void LateUpdate() override;
};

} // namespace bl
