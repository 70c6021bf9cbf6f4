#include "game/screens/ScreensComponents.h"

#include "engine/scene/ComponentRegistry.h"

void RegisterScreensComponents(bl::ComponentRegistry& registry) {}
