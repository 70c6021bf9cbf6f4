#pragma once
// A banner view of the first sandbox network: a strip of `size` at the top or
// bottom of the window, for one unit id. A new view is visible: it appears as
// soon as it has loaded unless Hide() was called. Events are raised on the main
// thread, at least one frame after their cause.
#include <memory>
#include <string>

#include "services/adsdk/AdEvent.h"
#include "services/adsdk/SandboxTypes.h"
#include "services/adsdk/ads1/FirstNetworkTypes.h"

namespace bl::svc::ads1 {

class BannerView {
    struct State;
    std::shared_ptr<State> m_state; // first: the events below refer into it

public:
    BannerView(std::string unitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    // No event follows a destroy. Safe to call from inside this view's own event.
    void Destroy();
    // Pixels, from the size and the device scale.
    float GetHeightInPixels() const;
    float GetWidthInPixels() const;
    ResponseInfo GetResponseInfo() const;
    const std::string& UnitId() const;
    AdSize Size() const;
    bool IsVisible() const; // loaded and not hidden
    ads::AdId SandboxId() const;

    ads::Event<>& OnAdLoaded;
    ads::Event<const std::string&>& OnAdFailedToLoad; // message
    ads::Event<>& OnAdOpening;                        // the user pressed the banner
    ads::Event<>& OnAdClosed;                         // the user came back from it
    ads::Event<>& OnAdLeavingApplication;             // follows OnAdOpening

private:
    ads::BannerRect Rect() const;
};

} // namespace bl::svc::ads1
