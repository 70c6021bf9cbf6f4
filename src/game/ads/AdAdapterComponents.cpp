/*
 * One call wires the ad code into the engine: Ads receives factory lambdas rather than finished
 * adapters, so no adapter is constructed in this function itself, and the registry learns to
 * create two banner components by name, UIBanner with two named fields.
 */
#include "game/ads/AdAdapterComponents.h"

#include <memory>

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdMob/AdMob.h"
#include "game/ads/Ads.h"
#include "game/ads/BannerAd.h"
#include "game/ads/FBAd/FBAd.h"
#include "game/ads/PylonAd/PylonAd.h"
#include "game/ads/UIBanner.h"

void RegisterAdAdapterComponents(bl::ComponentRegistry& registry) {
    Ads::SetAdapterFactories({
        [] { return std::unique_ptr<AdBase>(std::make_unique<AdMob>()); },
        [] { return std::unique_ptr<AdBase>(std::make_unique<FBAd>()); },
        [] { return std::unique_ptr<AdBase>(std::make_unique<PylonAd>()); },
    });
    registry.Register<UIBanner>("UIBanner", [](bl::FieldSet<UIBanner>& f) {
        f.Field("BannerCanvas", &UIBanner::BannerCanvas).Field("Banner", &UIBanner::Banner);
    });
    registry.Register<BannerAd>("BannerAd");
}
