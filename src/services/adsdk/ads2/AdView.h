#pragma once
// A banner view of the second sandbox network (window width, 50 units high) for
// one placement id. It appears only when shown after it has loaded; events are
// raised on the main thread, at least one frame after their cause.
#include <string>

#include "services/adsdk/ads2/SecondNetworkAd.h"
#include "services/adsdk/ads2/SecondNetworkTypes.h"

namespace bl::svc::ads2 {

class AdView : public SecondNetworkAd {
public:
    AdView(std::string placementId, AdViewSize size);

    bool IsValid() const; // loaded (shown or not)
    // Puts a loaded view on screen; false (and nothing happens) before it loaded.
    bool Show(AdPosition position = AdPosition::Bottom);
    float HeightInPixels() const;
};

} // namespace bl::svc::ads2
