#include "game/ads/Ads.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

void Ads::Awake() {
    if (s_instance && s_instance.Get() != this) {
        bl::GameObject::Destroy(gameObject());
        return;
    }
    bl::GameObject::DontDestroyOnLoad(gameObject());
    s_instance = bl::Ref<Ads>(this);
    m_pending.reserve(8);
    m_running.reserve(8);
}

void Ads::OnDestroy() {
    if (s_instance.Get() == this) s_instance.Reset();
}

// No ad network is created yet: interstitials are never due and rewarded videos
// are never ready, so every request fails — but still calls back, because the
// success routine and the result screens wait for that one call.
bool Ads::CanPlayInterstitial(int) const {
    return false;
}

void Ads::ShowInterstitial(AdCallback callback) {
    Defer(std::move(callback), false, false);
}

void Ads::PlayedInterstitialAds(int) {}

bool Ads::IsRewardedVideoReady(AdPlacement) const {
    return false;
}

void Ads::ShowRewardedVideo(AdCallback callback, AdPlacement) {
    Defer(std::move(callback), false, false);
}

void Ads::Defer(AdCallback callback, bool succeeded, bool rewarded) {
    if (!callback) return;
    m_pending.push_back(
        {std::move(callback), succeeded, rewarded, Advertiser::AdMob, bl::Time::FrameCount() + 1});
}

void Ads::Update() {
    if (m_pending.empty()) return;
    // A callback may request another ad; it goes to m_pending and waits its frame.
    m_running.swap(m_pending);
    const auto now = bl::Time::FrameCount();
    for (auto& p : m_running) {
        if (p.dueFrame > now) {
            m_pending.push_back(std::move(p));
            continue;
        }
        AdCallback cb = std::move(p.callback);
        cb(p.succeeded, p.rewarded, p.advertiser);
    }
    m_running.clear();
}
