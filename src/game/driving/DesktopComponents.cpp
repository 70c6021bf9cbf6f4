/*
 * Registers DesktopControls by name with three settable fields; Bindings is not among them, since
 * Awake loads it when LoadBindings is set.
 */
#include "game/driving/DesktopComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/driving/DesktopControls.h"

void RegisterDesktopComponents(bl::ComponentRegistry& registry) {
    registry.Register<DesktopControls>("DesktopControls", [](bl::FieldSet<DesktopControls>& f) {
        f.Field("LoadBindings", &DesktopControls::LoadBindings)
            .Field("HoldRadiusFraction", &DesktopControls::HoldRadiusFraction)
            .Field("PressAngle", &DesktopControls::PressAngle);
    });
}
