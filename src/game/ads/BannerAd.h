#pragma once
// Keeps a banner on screen: asks the mediation controller for one 3 s after start
// (when ads are on), asks again 1 s after every failure, and refreshes a banner of
// the third network every 40 s (that network does not refresh its own). All
// delays are seconds of game time.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/ads/AdTypes.h"

class BannerAd : public bl::Behaviour {
public:
    static BannerAd* Instance() { return s_instance.Get(); }
    std::string_view TypeName() const override { return "BannerAd"; }

    void Require();
    // The banner request's AdCallback.
    void Callback(bool succ, bool reward, Advertiser ad);
    void RefreshPylonBanner();
    void SetCanShow(bool can) { m_canShow = can; }

    bool IsRequiring() const { return m_isRequiring; }
    bool CanShow() const { return m_canShow; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool m_isRequiring = false; // a banner request is in flight
    bool m_canShow = true;      // a refresh may happen now
    static inline bl::Ref<BannerAd> s_instance;
};
