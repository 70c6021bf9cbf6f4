#pragma once
// Owner of the shared driver-input record: the on-screen controls of the vehicle
// package. One instance per scene; it may stay disabled (the game writes the record
// itself) and still serves as the shared record. Vehicles read it every physics tick.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/vehicle/VehicleTypes.h"

namespace bl {

// How the package expects to be driven; the game puts it into Mobile (touch) mode.
enum class VehicleControllerMode : int { Keyboard = 0, Mobile = 1 };

class OnScreenControls : public Component {
public:
    ~OnScreenControls() override;
    std::string_view TypeName() const override { return "OnScreenControls"; }

    DriverInput Inputs;

    // The instance created last and not destroyed (enabled or not); null if none.
    static OnScreenControls* Instance();
    static VehicleControllerMode ControllerMode();
    static void SetControllerMode(VehicleControllerMode mode);

protected:
    void Awake() override;
    void OnDestroy() override;
};

} // namespace bl
