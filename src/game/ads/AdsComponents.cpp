#include "game/ads/AdsComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/ads/AdAdapterComponents.h"
#include "game/ads/Ads.h"

void RegisterAdsComponents(bl::ComponentRegistry& registry) {
    registry.Register<Ads>("Ads");
    RegisterAdAdapterComponents(registry);
}
