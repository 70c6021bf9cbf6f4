#include "game/core/GameCoreComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/core/Launch.h"

void RegisterGameCoreComponents(bl::ComponentRegistry& registry) {
    registry.Register<Launch>("Launch");
}
