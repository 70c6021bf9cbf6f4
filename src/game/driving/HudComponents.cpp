#include "game/driving/HudComponents.h"

#include "engine/scene/ComponentRegistry.h"

void RegisterHudComponents(bl::ComponentRegistry& registry) {}
