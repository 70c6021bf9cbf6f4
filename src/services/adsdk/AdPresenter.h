#pragma once
// How the sandbox puts its ads on screen. The sandbox decides what is shown and
// when; a presenter only draws it. The user's presses come back through
// Sandbox::PressClose(id) and Sandbox::PressAd(id); a presenter reads countdowns
// from Sandbox::CloseRemaining(id) and Sandbox::RewardRemaining(id).
#include "services/adsdk/SandboxTypes.h"

namespace bl::svc::ads {

class IAdPresenter {
public:
    virtual ~IAdPresenter() = default;
    // A full-screen ad opened: cover the window; offer the close button once
    // `times.CloseAfter` seconds have passed; for rewarded kinds show the countdown
    // to `times.RewardAfter` (closing earlier forfeits the reward).
    virtual void ShowFullscreen(AdId id, AdKind kind, Network network, const FullscreenTimes& times) = 0;
    virtual void CloseFullscreen(AdId id) = 0;
    // A banner became visible at `rect` (pixels) or moved there.
    virtual void ShowBanner(AdId id, Network network, const BannerRect& rect) = 0;
    virtual void HideBanner(AdId id) = 0;
};

} // namespace bl::svc::ads
