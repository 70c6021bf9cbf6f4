#pragma once
// The mediation controller as the game sees it. Every show request returns at once
// and calls back exactly once, at least one frame later, whatever happens; with no
// network created, interstitials are never allowed and rewarded requests fail.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/ads/AdTypes.h"

class Ads : public bl::Behaviour {
public:
    static Ads* Instance() { return s_instance.Get(); }
    std::string_view TypeName() const override { return "Ads"; }

    // Level of the last rewarded video the player asked for; keeps the interstitial
    // away from that level.
    int LastRewardVideoLevel = 0;

    bool CanPlayInterstitial(int level) const;
    void ShowInterstitial(AdCallback callback);
    void PlayedInterstitialAds(int level);
    bool IsRewardedVideoReady(AdPlacement placement) const;
    void ShowRewardedVideo(AdCallback callback, AdPlacement placement);

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    // Callbacks delivered on a later frame, in request order.
    struct Pending {
        AdCallback callback;
        bool succeeded;
        bool rewarded;
        Advertiser advertiser;
        std::uint64_t dueFrame;
    };
    void Defer(AdCallback callback, bool succeeded, bool rewarded);
    std::vector<Pending> m_pending;
    std::vector<Pending> m_running;
    static inline bl::Ref<Ads> s_instance;
};
