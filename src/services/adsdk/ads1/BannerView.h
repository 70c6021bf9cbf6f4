#pragma once
// A banner view of the first sandbox network: a strip of `size` at the top or
// bottom of the window, for one unit id. A new view is visible: it appears as
// soon as it has loaded unless Hide() was called. Events are raised on the main
// thread, at least one frame after their cause.
#include <string>

#include "services/adsdk/AdEvent.h"
#include "services/adsdk/ads1/FirstNetworkAd.h"

namespace bl::svc::ads1 {

class BannerView : public FirstNetworkAd {
public:
    BannerView(std::string unitId, AdSize size, AdPosition position);

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    // Pixels, from the size and the device scale.
    float GetHeightInPixels() const;
    float GetWidthInPixels() const;
    AdSize Size() const;
    bool IsVisible() const; // loaded and not hidden

    ads::Event<>& OnAdLoaded;
    ads::Event<const std::string&>& OnAdFailedToLoad; // message
    ads::Event<>& OnAdOpening;                        // the user pressed the banner
    ads::Event<>& OnAdClosed;                         // the user came back from it
    ads::Event<>& OnAdLeavingApplication;             // follows OnAdOpening

private:
    ads::BannerRect Rect() const;

    AdSize m_size;
    AdPosition m_position;
    bool m_hidden = false;
};

} // namespace bl::svc::ads1
