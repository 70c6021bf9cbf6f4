/*
 * Tells the registry which vehicle components exist and which of their values can be set by name.
 * The strings are the keys used in data, so renaming one breaks data that uses it.
 */
#include "engine/vehicle/VehicleComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/vehicle/OnScreenControls.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleLight.h"

namespace bl {

void RegisterVehicleComponents(ComponentRegistry& registry) {
    registry.Register<VehicleController>("VehicleController", [](FieldSet<VehicleController>& f) {
        // Properties go through getter and setter, because a plain write would bypass the setter's
        // work: SetTopSpeed, for one, rejects non-finite values and passes the rest to a running
        // simulation.
        f.Property<float>("mass", &VehicleController::Mass, &VehicleController::SetMass);
        f.Property<float>("topSpeed", &VehicleController::TopSpeed, &VehicleController::SetTopSpeed);
        f.Property<float>("reverseTopSpeed", &VehicleController::ReverseTopSpeed, &VehicleController::SetReverseTopSpeed);
        f.Property<float>("maxSteerAngle", &VehicleController::MaxSteerAngle, &VehicleController::SetMaxSteerAngle);
        f.Property<float>("brakeForce", &VehicleController::BrakeForce, &VehicleController::SetBrakeForce);
        f.Property<bool>("semiAutomaticGear", &VehicleController::SemiAutomaticGear,
                         &VehicleController::SetSemiAutomaticGear);
        f.Field("useSharedInput", &VehicleController::UseSharedInput);
        f.Field("wheelVisuals", &VehicleController::WheelVisuals);
        // Plain fields are enough for the volumes, since the controller copies them into the
        // simulation before each physics step.
        f.Field("engineIdleVolume", &VehicleController::EngineIdleVolume);
        f.Field("engineMinVolume", &VehicleController::EngineMinVolume);
        f.Field("engineMaxVolume", &VehicleController::EngineMaxVolume);
    });
    // Registered without a field list, so it exposes no values here.
    registry.Register<OnScreenControls>("OnScreenControls");
    registry.Register<VehicleLight>("VehicleLight", [](FieldSet<VehicleLight>& f) {
        // Compared whenever a lamp changes, so it decides which signals this light follows.
        f.Field("lamp", &VehicleLight::Lamp);
        f.Property<LightRenderMode>("renderMode", &VehicleLight::RenderMode, &VehicleLight::SetRenderMode);
        f.Field("visuals", &VehicleLight::Visuals);
    });
}

} // namespace bl
