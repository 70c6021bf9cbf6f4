#include "game/analytics/AnalyticsComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/analytics/GAWrapper.h"

void RegisterAnalyticsComponents(bl::ComponentRegistry& registry) {
    registry.Register<GAWrapper>("GAWrapper");
}
