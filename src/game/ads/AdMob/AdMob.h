#pragma once
// The adapter for the first network, the one the game mediates through: bottom
// banners, a separate large banner, interstitials, rewarded videos per placement
// and rewarded interstitials. It is the only adapter created with the default
// disabled lists, so it serves every ad of a default run.
//
// A network event reports on a task only when it comes from the ad that was shown
// for that task, and the task is forgotten once reported on or passed on: a late,
// repeated or stray event (a second close, a reward from an earlier video) can
// then never finish a later request or grant it a reward it did not earn. A shown
// ad that neither opens nor fails within ShowAnswerTimeout, or a banner load that
// never answers within LoadAnswerTimeout, passes its task on, so a silent network
// cannot hold the success routine (which waits for the callback) for ever.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/ads/AdBase.h"
#include "game/ads/AdMob/Admob_BigBanner.h"
#include "services/adsdk/ads1/FirstNetworkTypes.h"

namespace bl::svc::ads1 {
class BannerView;
class InterstitialAd;
class RewardedAd;
class RewardedInterstitialAd;
} // namespace bl::svc::ads1

class AdMob : public AdBase {
public:
    AdMob();
    ~AdMob() override;

    // Real seconds a network gets to open a shown full-screen ad, and to answer a
    // banner load, before the task moves on. Tests shorten them.
    static inline float ShowAnswerTimeout = 5.f;
    static inline float LoadAnswerTimeout = 30.f;

    ::Advertiser Advertiser() const override { return ::Advertiser::AdMob; }
    void InitSdkParams() override;
    bl::Task Init() override;

    void ResetInterstitialIds(int param) override;
    bool IsBigBannerReady() override;
    bool ShowBigBanner(const AdTaskPtr& task) override;
    void HideBigBanner() override;
    bool ShowBanner(const AdTaskPtr& task, int idIdx) override;
    void HideBanner() override;
    bool ShowInterstitial(const AdTaskPtr& task, int idIdx) override;
    bool ShowRewardedVideo(const AdTaskPtr& task, int idIdx) override;
    bool IsRewardedVideoReady(AdPlacement placement) override;
    bool ShowRewardedInterstitialAd(const AdTaskPtr& task, int idIdx) override;
    bool IsRewardedInterstitialReady(AdPlacement placement) override;
    void Release() override;

    // The network name sent with analytics ad events.
    std::string_view Name() const { return "admob"; }
    // Banner ids for Banner, interstitial ids for Interstitial, the placement's
    // rewarded ids otherwise; empty when there is none at idx.
    std::string GetPlacementId(AdPlacement placement, int idx) const;
    // Google's public test ids in place of every configured id.
    void SetSdkParamsDebug();
    void OnInitComplete(const bl::svc::ads1::InitializationStatus& status);
    // Replaces every interstitial, loaded or not, with a fresh one and loads it; the
    // one on screen for a waiting request is replaced by its own close.
    void RequestInterstitial();
    void RequestRewardAd(AdPlacement placement);
    void RequestRewardedInterstitialAd(AdPlacement placement);

    // Account ids ("first.<platform>" of the ads settings). An empty kind is off.
    std::string appid;
    std::vector<std::string> unitid_banners;
    std::string unitid_big_banner;
    std::vector<std::string> interstitialIds;
    std::map<AdPlacement, std::vector<std::string>> rewardUnitIds;
    std::map<AdPlacement, std::string> rewardedInterstitialUnitIds;

    std::vector<std::unique_ptr<bl::svc::ads1::BannerView>> banners;
    std::vector<std::unique_ptr<bl::svc::ads1::InterstitialAd>> interstitials;
    // One slot per unit id of the placement; an empty slot is refilled with a new ad.
    std::map<AdPlacement, std::vector<std::unique_ptr<bl::svc::ads1::RewardedAd>>> rewards;
    std::map<AdPlacement, std::unique_ptr<bl::svc::ads1::RewardedInterstitialAd>> rewardedInterstitialAds;

    // The task this network is serving for each kind (its ad on screen, its banner
    // loading); a request arriving meanwhile does not take its place.
    AdTaskPtr m_bannerTask;
    AdTaskPtr m_interstitialTask;
    AdTaskPtr m_rewardedTask;
    AdTaskPtr m_rewardedInterstitialTask;
    Admob_BigBanner m_bigBanner;
    // The banner view that has loaded; later banner requests show it again.
    bl::svc::ads1::BannerView* m_currentBannerView = nullptr;

private:
    void SubscribeInterstitial(bl::svc::ads1::InterstitialAd& ad);
    void SubscribeRewarded(bl::svc::ads1::RewardedAd& ad, AdPlacement placement);
    void SubscribeBanner(bl::svc::ads1::BannerView& view, int index);
    void OnInterstitialClosed(bl::svc::ads1::InterstitialAd* ad);
    void OnInterstitialFailedToShow(bl::svc::ads1::InterstitialAd* ad, const std::string& message);
    void OnRewardedClosed(bl::svc::ads1::RewardedAd* ad, AdPlacement placement);
    void OnRewardedFailedToShow(bl::svc::ads1::RewardedAd* ad, AdPlacement placement,
                                const std::string& message);
    void OnBannerLoaded(bl::svc::ads1::BannerView* view, int index);
    // Empties the slot holding `ad`; false when no slot holds it any more.
    bool ClearRewardSlot(AdPlacement placement, const bl::svc::ads1::RewardedAd* ad);
    // Passes the remembered task on when it is still the one of show number `serial`
    // and its ad never opened.
    bl::Task ShowWatchdog(AdTaskPtr task, AdType kind, std::uint64_t serial);
    bl::Task BannerWatchdog(AdTaskPtr task);
    void StartOnController(const AdTaskPtr& task, bl::Task routine);

    // What the remembered full-screen tasks are waiting on.
    const bl::svc::ads1::InterstitialAd* m_shownInterstitial = nullptr;
    bool m_interstitialOpened = false;
    const bl::svc::ads1::RewardedAd* m_shownRewarded = nullptr;
    bool m_rewardedOpened = false;
    const bl::svc::ads1::RewardedInterstitialAd* m_shownRewardedInterstitial = nullptr;
    bool m_rewardedInterstitialOpened = false;
    std::uint64_t m_showSerials[5] = {}; // by AdType: the latest show of each kind
    // Lets load handlers that arrive after Release know the adapter is gone.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};
