#include "game/analytics/AnalyticsComponents.h"

#include "engine/scene/ComponentRegistry.h"

void RegisterAnalyticsComponents(bl::ComponentRegistry& registry) {}
