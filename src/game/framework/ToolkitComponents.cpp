/*
 * Gives the component registry the names and fields of three toolkit behaviours. The strings are
 * separate from the C++ identifiers, so renaming a member need not change the name used in data.
 */
#include "game/framework/ToolkitComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/framework/AnimationEvent.h"
#include "game/framework/AutoDesactive.h"
#include "game/framework/AutoDestroy.h"

void RegisterToolkitComponents(bl::ComponentRegistry& registry) {
    registry.Register<AutoDesactive>("AutoDesactive", [](bl::FieldSet<AutoDesactive>& f) {
        f.Field("Delay", &AutoDesactive::Delay)
            .Field("IgnoreTimeScale", &AutoDesactive::IgnoreTimeScale)
            .Field("DismissByAnimEvent", &AutoDesactive::DismissByAnimEvent)
            .Field("DismissWhenInvisible", &AutoDesactive::DismissWhenInvisible);
    });
    registry.Register<AutoDestroy>("AutoDestroy", [](bl::FieldSet<AutoDestroy>& f) { f.Field("delay", &AutoDestroy::delay); });
    // No field callback is passed, so this registration names no fields for it.
    registry.Register<AnimationEvent>("AnimationEvent");
}
