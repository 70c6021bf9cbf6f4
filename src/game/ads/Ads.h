#pragma once
// The game's one entry point to advertising. It creates one adapter per enabled
// network, turns the per-country order strings of AdsRemoteConfig into mediation
// lists (banner, interstitial, one per rewarded placement) and serves every show
// request with an AdTask that tries the list's entries in order until a network
// serves. Every show request returns at once and calls back exactly once, at least
// one frame later. It also holds the interstitial pacing rule and its state, and
// the banner measurements the adapters and the banner panel share.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/ads/AdTypes.h"

class Ads : public bl::Behaviour {
public:
    using LocalClock = std::chrono::system_clock;
    using AdapterFactory = std::function<std::unique_ptr<AdBase>()>;

    Ads();
    ~Ads() override;

    static Ads* Instance() { return s_instance.Get(); }
    std::string_view TypeName() const override { return "Ads"; }

    // True between ShowBanner and HideBanner; adapters display a freshly loaded
    // banner only while it is set.
    static inline bool CanShowBanner = false;
    static inline float BannerHeight = 50;       // displayed banner, screen pixels
    static inline float BannerTopMargin = 10;    // density-independent units
    static inline float BannerBottomMargin = 10; // density-independent units
    static inline bool InterBidding = true;
    static inline bool RewardBidding = true;
    // Keeps the adapters' banner FailedShow analytics events quiet.
    static inline bool LimitBannerEvent = true;
    // Test unit ids and extra analytics events.
    static inline bool DEBUG = false;
    static float BannerAreaHeight() { return BannerHeight + BannerTopMargin + BannerBottomMargin; }

    // The adapter classes the controller creates at start-up, in creation order
    // (AdMob, FBAd, PylonAd). The adapters' registration fills it; tests replace it.
    static void SetAdapterFactories(std::vector<AdapterFactory> factories);
    static const std::vector<AdapterFactory>& AdapterFactories();

    // Pacing state (none of it persisted).
    LocalClock::time_point LastInterstitialTime{};
    // Level of the last rewarded video; written by the rewarded callers' callbacks,
    // keeps the interstitial away from that level.
    int LastRewardVideoLevel = 0;

    // Networks for which no adapter is created, and networks removed from each kind
    // of list. Read at start-up (Init), so change them before the object activates.
    std::vector<Advertiser> adDisabled{Advertiser::FBAd, Advertiser::PylonAd};
    std::vector<Advertiser> bannerDisabled{Advertiser::FBAd};
    std::vector<Advertiser> interstitialDisabled;
    std::vector<Advertiser> rewardedVideoDisabled;
    // Rewarded placements to prepare lists for (scene set-up).
    std::vector<AdPlacement> rewardedVideoPlacements;

    // Start-up: remote configuration, adapters, lists, pacing state. Runs once when
    // the controller's object first activates.
    void Init();

    void ShowBanner(AdCallback callback);
    void HideBanner();
    virtual bool ShowBigBanner(AdCallback callback);
    virtual void HideBigBanner();
    virtual bool IsBigBannerReady();
    void ShowInterstitial(AdCallback callback);
    void ShowRewardedVideo(AdCallback callback, AdPlacement placement);
    bool IsRewardedVideoReady(AdPlacement placement) const;
    virtual void ShowRewardedInterstitialAd(AdCallback callback, AdPlacement placement);
    virtual bool IsRewardedInterstitialReady(AdPlacement placement);
    // BeforeResetInterstitialIds then ResetInterstitialIds on every adapter, in order.
    void ResetInterstitialIds(int param);
    // Called by a task just before it invokes its callback.
    void OnTaskCompleted(AdTask* task);
    // The remote switch for the banner panel.
    bool IsShowUIBanner() const;

    // Pacing: may an interstitial be shown now, at this level; the parameters of the
    // rule; record one shown at this level now (callers do so on a successful callback).
    bool CanPlayInterstitial(int currentLevel) const;
    void GetInterstitialConfig(int& ruler, int& startLevel, int& timeInterval, int& levelInterval) const;
    void PlayedInterstitialAds(int currentLevel);

    // The local clock the pacing reads; tests and the ad simulator replace it.
    static void SetLocalClock(std::function<LocalClock::time_point()> now);
    static LocalClock::time_point LocalNow();

    // Turns an order string into entries in the scratch list (see Ads.cpp for the grammar).
    void ParseCfg(std::string_view cs);
    void SortBanner();
    void SortInterstitial();
    void SortRewardedVideo();
    void SortAdmob();

    // Read access for the app's tools and tests.
    const std::vector<std::unique_ptr<AdBase>>& Adapters() const { return m_ads; }
    AdBase* Adapter(Advertiser advertiser) const;
    const AdShowListPtr& BannerAds() const { return m_bannerAds; }
    const AdShowListPtr& InterstitialAds() const { return m_interstitialAds; }
    // None when the placement has no list.
    AdShowListPtr RewardedVideoAds(AdPlacement placement) const;
    const AdShowList& Tmp() const { return m_tmp; }
    // What the last ParseCfg skipped or read loosely; empty for a clean order.
    const std::string& ParseFaults() const { return m_parseFaults; }
    std::size_t TasksInFlight() const { return m_tasks.size(); }
    // Requests in flight, oldest first; a show request's task is the last one right after the call.
    const std::vector<AdTaskPtr>& Tasks() const { return m_tasks; }
    // "AdMob_0,PylonAd_1": how log lines describe a list.
    static std::string Describe(const AdShowList& list);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    AdTaskPtr StartRequest(AdType type, const AdShowListPtr& list, AdCallback callback,
                           AdPlacement placement);
    // Parses cs and keeps the entries of networks not in `disabled`; with `bidding`
    // only the first AdMob entry stays, at unit 0.
    // `key` names the remote-config key in the log line about a faulty order.
    AdShowList BuildList(std::string_view cs, std::string_view key, const std::vector<Advertiser>& disabled,
                         bool bidding);

    std::vector<std::unique_ptr<AdBase>> m_ads;
    AdShowListPtr m_bannerAds;
    AdShowListPtr m_interstitialAds;
    std::map<AdPlacement, AdShowListPtr> m_rewardedVideoAds;
    std::vector<AdPlacement> m_rewardedVideoOrder; // placements in the order their lists were first stored
    AdShowListPtr m_admob;
    AdShowList m_tmp;
    std::string m_parseFaults; // what the last ParseCfg skipped or read loosely
    std::vector<AdTaskPtr> m_tasks;
    std::string m_lastBannerCfg;
    std::string m_lastInterstitialCfg;
    std::map<AdPlacement, std::string> m_lastRewardedVideoCfg;
    int m_lastInterstitialLevel = -100;
    bool m_inited = false;

    static inline bl::Ref<Ads> s_instance;
};
