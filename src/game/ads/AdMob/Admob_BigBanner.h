#pragma once
// The first network's large banner (a medium rectangle at the bottom), kept loaded
// and hidden until it is asked for. Off when its unit id is empty.
#include <memory>
#include <string>

#include "game/ads/AdTypes.h"

namespace bl::svc::ads1 {
class BannerView;
}

class AdMob;

class Admob_BigBanner {
public:
    Admob_BigBanner();
    ~Admob_BigBanner();
    Admob_BigBanner(const Admob_BigBanner&) = delete;
    Admob_BigBanner& operator=(const Admob_BigBanner&) = delete;

    void Init(AdMob* ad, const std::string& id);
    void RequestBanner();
    bool ShowBanner(const AdTaskPtr& task);
    void HideBanner();
    bool IsReady();
    void Release();

    AdMob* admob = nullptr;
    std::string unitid_banner;
    std::unique_ptr<bl::svc::ads1::BannerView> bannerView;
    bool m_loaded = false;
    bool m_show = false; // the large banner should be visible

private:
    void HandleAdLoaded();
    void HandleFailedToReceiveAd(const std::string& message);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdLeavingApplication();
};
