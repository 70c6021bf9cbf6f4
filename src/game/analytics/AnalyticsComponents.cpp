/*
 * Ties three component classes to the name strings that scene files use; changing a string breaks
 * the scenes that hold it.
 */
#include "game/analytics/AnalyticsComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/analytics/Analysis.h"
#include "game/analytics/GAWrapper.h"
#include "game/analytics/MobileNotifications.h"

void RegisterAnalyticsComponents(bl::ComponentRegistry& registry) {
    registry.Register<GAWrapper>("GAWrapper");
    registry.Register<Analysis>("Analysis");
    registry.Register<MobileNotifications>("MobileNotifications");
}
