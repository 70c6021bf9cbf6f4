/*
 * Makes the Ads controller creatable from scene data, with its rewarded placement list as a
 * settable field, and adds the adapters' components too.
 */
#include "game/ads/AdsComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/ads/AdAdapterComponents.h"
#include "game/ads/Ads.h"

void RegisterAdsComponents(bl::ComponentRegistry& registry) {
    // Placements are AdPlacement values: 2 SkipReward, 3 Revive, 4 Coin, 5 CarSkin.
    registry.Register<Ads>("Ads", [](bl::FieldSet<Ads>& f) {
        f.Field("rewardedVideoPlacements", &Ads::rewardedVideoPlacements);
    });
    RegisterAdAdapterComponents(registry);
}
