#pragma once
namespace bl {
class ComponentRegistry;
// VehicleController, OnScreenControls, VehicleLight.
void RegisterVehicleComponents(ComponentRegistry& registry);
} // namespace bl
