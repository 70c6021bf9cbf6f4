/*
 * Each frame, copies the visible banner panel's height into the lower offset of its own rectangle,
 * or 0 when there is no active panel.
 */
#include "game/ads/BannerSpace.h"

#include "engine/core/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/UIBanner.h"

void BannerSpace::LateUpdate() {
    auto* rect = dynamic_cast<bl::RectTransform*>(transform());
    if (!rect) return;
    float bottom = 0;
    if (UIBanner* banner = UIBanner::Instance())
        if (banner->Banner && banner->Banner->gameObject()->ActiveInHierarchy())
            bottom = banner->Banner->SizeDelta().y;
    const bl::Vec2 offset = rect->OffsetMin();
    // Writes only on a change, so an unchanged layout is not touched every frame.
    if (offset.y != bottom) rect->SetOffsetMin({offset.x, bottom});
}

void RegisterBannerSpace(bl::ComponentRegistry& registry) {
    if (!registry.Find("BannerSpace")) registry.Register<BannerSpace>("BannerSpace");
}
