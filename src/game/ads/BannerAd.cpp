/*
 * Runs the banner cycle as a chain of timers: Require asks the controller, Callback picks the next
 * step from the outcome, and RefreshPylonBanner hides the banner and leads back to Require.
 * m_isRequiring stays set until the answer arrives, so a timer that fires meanwhile does nothing.
 * One instance lives on across scene loads; a duplicate destroys its own game object in Awake.
 */
#include "game/ads/BannerAd.h"

#include "engine/core/GameObject.h"
#include "game/ads/Ads.h"
#include "game/analytics/GAWrapper.h"

namespace {
constexpr const char* kRequire = "Require";
constexpr const char* kRefresh = "RefreshPylonBanner";
} // namespace

void BannerAd::Awake() {
    if (s_instance && s_instance.Get() != this) {
        bl::GameObject::Destroy(gameObject());
        return;
    }
    bl::GameObject::DontDestroyOnLoad(gameObject());
    s_instance = bl::Ref<BannerAd>(this);
}

void BannerAd::Start() {
    if (s_instance.Get() != this) return;
    if (GAWrapper::ShowAd())
        Invoke(
            kRequire, [this] { Require(); }, 3.f);
}

void BannerAd::OnDestroy() {
    if (s_instance.Get() == this) s_instance.Reset();
}

void BannerAd::Require() {
    if (m_isRequiring) return; // one banner request at a time; its callback schedules the next
    Ads* ads = Ads::Instance();
    if (!ads) { // no controller (yet): try again rather than give the banner up
        CancelInvoke(kRequire);
        Invoke(
            kRequire, [this] { Require(); }, 1.f);
        return;
    }
    m_isRequiring = true;
    // The answer comes at least a frame later, when this component may be gone; the Ref is tested
    // before use and a late answer is then dropped.
    bl::Ref<BannerAd> self(this);
    ads->ShowBanner([self](bool succ, bool reward, Advertiser ad) {
        if (self) self->Callback(succ, reward, ad);
    });
}

void BannerAd::Callback(bool succ, bool, Advertiser ad) {
    m_isRequiring = false;
    if (!succ) {
        CancelInvoke(kRequire);
        Invoke(
            kRequire, [this] { Require(); }, 1.f);
    } else if (ad == Advertiser::PylonAd) {
        Invoke(
            kRefresh, [this] { RefreshPylonBanner(); }, 40.f);
    }
}

void BannerAd::RefreshPylonBanner() {
    // While refreshing is barred, look again every second rather than wait another 40.
    if (!m_canShow) {
        Invoke(
            kRefresh, [this] { RefreshPylonBanner(); }, 1.f);
        return;
    }
    if (Ads* ads = Ads::Instance()) ads->HideBanner();
    Invoke(
        kRequire, [this] { Require(); }, 0.5f);
}
