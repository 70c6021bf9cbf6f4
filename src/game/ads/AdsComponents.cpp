#include "game/ads/AdsComponents.h"

#include "engine/scene/ComponentRegistry.h"

void RegisterAdsComponents(bl::ComponentRegistry& registry) {}
