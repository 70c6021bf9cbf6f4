/*
 * Adds FallZone and WheelVisual to the component registry, the first without file fields, the
 * second with the two that tie it to a vehicle's wheel.
 */
#include "engine/content/ContentComponents.h"

#include "engine/content/FallZone.h"
#include "engine/content/WheelVisual.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/vehicle/VehicleController.h"

namespace bl {

void RegisterContentComponents(ComponentRegistry& r) {
    r.Register<FallZone>("FallZone");
    r.Register<WheelVisual>("WheelVisual", [](FieldSet<WheelVisual>& f) {
        f.Field("vehicle", &WheelVisual::vehicle).Field("wheel", &WheelVisual::wheel);
    });
}

} // namespace bl
