#include "engine/content/FallZone.h"
#include "engine/content/KeyboardDriver.h"
#include "engine/content/Sandbox.h"
#include "engine/content/WheelVisual.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/vehicle/VehicleController.h"

namespace bl {

void RegisterContentComponents(ComponentRegistry& r) {
    r.Register<FallZone>("FallZone");
    r.Register<KeyboardDriver>("KeyboardDriver", [](FieldSet<KeyboardDriver>& f) {
        f.Field("vehicle", &KeyboardDriver::vehicle)
            .Field("pedalRise", &KeyboardDriver::pedalRise)
            .Field("pedalFall", &KeyboardDriver::pedalFall)
            .Field("steerSpeed", &KeyboardDriver::steerSpeed)
            .Field("steerReturn", &KeyboardDriver::steerReturn);
    });
    r.Register<WheelVisual>("WheelVisual", [](FieldSet<WheelVisual>& f) {
        f.Field("vehicle", &WheelVisual::vehicle).Field("wheel", &WheelVisual::wheel);
    });
}

} // namespace bl
