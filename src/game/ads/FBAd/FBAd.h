#pragma once
// The adapter for the second network: banners, interstitials and rewarded videos.
// Not created with the default disabled lists; complete, and takes part in
// mediation once enabled. Unlike the first network, hiding its banner destroys it:
// the next banner request loads a new one.
//
// As in the first network's adapter, an event reports on a task only when it
// comes from the ad shown for that task, the task is forgotten once reported on
// or passed on, and a shown ad that never opens within ShowAnswerTimeout (or a
// banner load that never answers within LoadAnswerTimeout) passes its task on.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/ads/AdBase.h"

namespace bl::svc::ads2 {
class AdView;
class InterstitialAd;
class RewardedVideoAd;
} // namespace bl::svc::ads2

class FBAd : public AdBase {
public:
    FBAd();
    ~FBAd() override;

    // Real seconds; tests shorten them.
    static inline float ShowAnswerTimeout = 5.f;
    static inline float LoadAnswerTimeout = 30.f;

    ::Advertiser Advertiser() const override { return ::Advertiser::FBAd; }
    void InitSdkParams() override;
    bl::Task Init() override;

    bool ShowBanner(const AdTaskPtr& task, int idIdx) override;
    void HideBanner() override;
    bool ShowInterstitial(const AdTaskPtr& task, int idIdx) override;
    bool ShowRewardedVideo(const AdTaskPtr& task, int idIdx) override;
    bool IsRewardedVideoReady(AdPlacement placement) override;
    void Release() override;

    std::string_view Name() const { return "fb ad"; }
    std::string GetPlacementId(AdPlacement placement, int idx) const;
    void InitInterstitial();
    // Loads every interstitial that is not valid.
    void LoadInterstitial();
    std::vector<std::unique_ptr<bl::svc::ads2::RewardedVideoAd>>
    InitRewardedVideoOne(AdPlacement placement, const std::vector<std::string>& ids);

    // Placement ids ("second.<platform>" of the ads settings).
    std::vector<std::string> id_banners;
    std::vector<std::string> id_interstitials;
    std::map<AdPlacement, std::vector<std::string>> rewardIds;

    std::vector<std::unique_ptr<bl::svc::ads2::AdView>> banners; // slots may be empty
    std::vector<std::unique_ptr<bl::svc::ads2::InterstitialAd>> interstitialAds;
    std::map<AdPlacement, std::vector<std::unique_ptr<bl::svc::ads2::RewardedVideoAd>>> rewards;

    AdTaskPtr m_bannerTask;
    AdTaskPtr m_interstitialTask;
    AdTaskPtr m_rewardedTask;

private:
    bl::Task ShowWatchdog(AdTaskPtr task, AdType kind, std::uint64_t serial);
    bl::Task BannerWatchdog(AdTaskPtr task);
    void StartOnController(const AdTaskPtr& task, bl::Task routine);
    // Takes the remembered task of the shown rewarded video `ad`, if it is that one.
    AdTaskPtr TakeRewardedTask(const bl::svc::ads2::RewardedVideoAd* ad);

    const bl::svc::ads2::InterstitialAd* m_shownInterstitial = nullptr;
    bool m_interstitialOpened = false;
    const bl::svc::ads2::RewardedVideoAd* m_shownRewarded = nullptr;
    bool m_rewardedOpened = false;
    std::uint64_t m_showSerials[5] = {}; // by AdType
    const void* m_host = nullptr;        // the controller's object the SDK delivers events through
};
