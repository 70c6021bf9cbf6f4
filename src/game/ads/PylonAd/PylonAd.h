#pragma once
// The adapter for the third network (letter "u" in order strings): banners,
// interstitials (its "video" placement) and rewarded videos per placement, all
// addressed by placement id on one process-wide service whose finished
// notification ends every show. Not created with the default disabled lists;
// complete, and takes part once enabled.
//
// A finished notification reports on a task only while that task is waiting on
// the placement it names, and the task is forgotten once reported on or passed
// on, so a repeated or stray notification cannot finish a later request or
// reward it. A show that never starts within ShowAnswerTimeout, or a banner that
// never appears within LoadAnswerTimeout, passes its task on.
#include <map>
#include <string>
#include <string_view>

#include "game/ads/AdBase.h"
#include "services/adsdk/ads3/ThirdNetworkTypes.h"

class PylonAd : public AdBase, public bl::svc::ads3::IListener {
public:
    using ShowResult = bl::svc::ads3::ShowResult;

    PylonAd();
    ~PylonAd() override;

    // Real seconds; tests shorten them.
    static inline float ShowAnswerTimeout = 5.f;
    static inline float LoadAnswerTimeout = 30.f;

    ::Advertiser Advertiser() const override { return ::Advertiser::PylonAd; }
    void InitSdkParams() override;
    bl::Task Init() override;
    bool ShowBanner(const AdTaskPtr& task, int idIdx) override;
    void HideBanner() override;
    bool ShowInterstitial(const AdTaskPtr& task, int idIdx) override;
    bool ShowRewardedVideo(const AdTaskPtr& task, int idIdx) override;
    bool IsRewardedVideoReady(AdPlacement placement) override;

    std::string_view Name() const { return "Pylon Ads"; }
    // The video id for Interstitial, the banner id for Banner, the placement's
    // rewarded id otherwise; empty when missing. idx is not used.
    std::string GetPlacementId(AdPlacement placement, int idx) const;
    // The placement's rewarded id, or the first rewarded id when it has none.
    std::string GetPlacementId(AdPlacement placement) const;
    bool IsRewardPlacementId(const std::string& placementId) const;

    void OnPylonAdsReady(const std::string& placementId) {}
    void OnPylonAdsDidError(const std::string& message) {}
    void OnPylonAdsDidStart(const std::string& placementId);
    void OnPylonAdsDidFinish(const std::string& placementId, ShowResult result);

    std::string gameId;
    std::string placementId_banner = "banner";
    std::string placementId_video = "video";
    std::map<AdPlacement, std::string> rewardIds;

    AdTaskPtr m_bannerTask;
    AdTaskPtr m_interstitialTask;
    AdTaskPtr m_rewardedTask;

private:
    // The network's listener interface, under the names the game gives them.
    void OnReady(const std::string& placementId) override { OnPylonAdsReady(placementId); }
    void OnError(const std::string& message) override { OnPylonAdsDidError(message); }
    void OnStart(const std::string& placementId) override { OnPylonAdsDidStart(placementId); }
    void OnFinish(const std::string& placementId, ShowResult result) override {
        OnPylonAdsDidFinish(placementId, result);
    }

    bl::Task ShowWatchdog(AdTaskPtr task, AdType kind, std::uint64_t serial);
    bl::Task BannerWatchdog(AdTaskPtr task);
    void StartOnController(const AdTaskPtr& task, bl::Task routine);
    void LoadAgain(const std::string& placementId);

    // The placement the remembered rewarded task was shown on, and whether it started.
    std::string m_shownRewardedId;
    bool m_rewardedStarted = false;
    bool m_interstitialShown = false;
    bool m_interstitialStarted = false;
    std::uint64_t m_showSerials[5] = {}; // by AdType
    bool m_listening = false;
};
