#include "game/driving/DrivingComponents.h"

#include "engine/scene/ComponentRegistry.h"

void RegisterDrivingComponents(bl::ComponentRegistry& registry) {}
