#pragma once
// The banner of the third sandbox network: one at a time, for a banner placement,
// 320 x 50 units at the chosen position.
#include <string>

#include "services/adsdk/ads3/ThirdNetworkTypes.h"

namespace bl::svc::ads3 {

class Banner {
public:
    static void SetPosition(BannerPosition position);
    // Shows the placement's banner, loading it first when needed.
    static void Show(const std::string& placementId);
    // Takes the banner off screen; it stays loaded unless `destroy`.
    static void Hide(bool destroy = false);
    static bool IsVisible();
};

} // namespace bl::svc::ads3
