#pragma once
// The presenter used when no user interface is attached (headless runs, tests):
// it draws nothing and only remembers what would be on screen.
#include <map>
#include <optional>

#include "services/adsdk/AdPresenter.h"

namespace bl::svc::ads {

class HeadlessPresenter final : public IAdPresenter {
public:
    struct Fullscreen {
        AdId Id = 0;
        AdKind Kind = AdKind::Interstitial;
        Network Net = Network::First;
        FullscreenTimes Times;
    };
    struct Banner {
        Network Net = Network::First;
        BannerRect Rect;
    };

    void ShowFullscreen(AdId id, AdKind kind, Network network, const FullscreenTimes& times) override;
    void CloseFullscreen(AdId id) override;
    void ShowBanner(AdId id, Network network, const BannerRect& rect) override;
    void HideBanner(AdId id) override;

    // The full-screen ad currently covering the window, if any.
    const std::optional<Fullscreen>& Current() const { return m_current; }
    // Visible banners by ad id.
    const std::map<AdId, Banner>& Banners() const { return m_banners; }
    void Clear();

private:
    std::optional<Fullscreen> m_current;
    std::map<AdId, Banner> m_banners;
};

} // namespace bl::svc::ads
