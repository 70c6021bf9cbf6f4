#pragma once
// Puts the sandbox's ads on screen with the engine's UI, the way a player meets
// them on a phone: a full-screen ad darkens the whole window under an
// "Advertisement" card (network name, a made-up creative, a call-to-action) with
// a close button once the close delay has passed; a rewarded ad counts down
// "Reward in 5" ... "Reward granted"; a banner is a strip where the network placed
// it (the bottom of the window, as high as the SDK reports).
//
// The overlay has its own screen-space canvas above the game's (the toast stays
// above it) and a full-screen raycast-target backdrop, so while an ad is up no
// press reaches the game. Presses come back to the sandbox: the close button is
// Sandbox::PressClose, the creative, the call-to-action and a banner are
// Sandbox::PressAd. Whether a reward is earned is the sandbox's decision; the
// overlay only shows the countdown.
//
// The canvas is built on demand in the scene that survives loads, and again if the
// engine that held it went away. Headless runs lay it out and take injected
// pointer presses the same; only the drawing is skipped.
#include <map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "services/adsdk/AdPresenter.h"

namespace bl {
class Button;
class Canvas;
class GameObject;
class Image;
class RectTransform;
class Text;
} // namespace bl

namespace bl::svc::ads {

class UiAdPresenter final : public IAdPresenter {
public:
    // Above every game canvas, below the toast.
    static constexpr int SortingOrder = 31000;

    UiAdPresenter();
    // Detaches from the sandbox if attached and removes the canvas.
    ~UiAdPresenter() override;
    UiAdPresenter(const UiAdPresenter&) = delete;
    UiAdPresenter& operator=(const UiAdPresenter&) = delete;

    void ShowFullscreen(AdId id, AdKind kind, Network network, const FullscreenTimes& times) override;
    void CloseFullscreen(AdId id) override;
    void ShowBanner(AdId id, Network network, const BannerRect& rect) override;
    void HideBanner(AdId id) override;

    // Brings the countdown, the close button and the banner strips up to date; the
    // canvas's own behaviour calls it every frame.
    void Refresh();

    // For tests and screenshots (null while not built / not shown).
    GameObject* Root() const { return m_root.Get(); }
    GameObject* Overlay() const { return m_overlay.Get(); }
    GameObject* Card() const { return m_card.Get(); }
    Button* CloseButton() const { return m_close.Get(); }
    Button* CreativeButton() const { return m_creative.Get(); }
    Text* CountdownText() const { return m_countdown.Get(); }
    Text* NetworkText() const { return m_network.Get(); }
    GameObject* BannerObject(AdId id) const;
    AdId CurrentFullscreen() const { return m_current; }

private:
    struct BannerEntry {
        Ref<GameObject> Object;
        Ref<RectTransform> Badge;
        Ref<Text> BadgeText;
        Ref<RectTransform> LabelRect;
        Ref<Text> Label;
        Ref<RectTransform> CtaRect;
        Ref<Text> CtaText;
        Network Net = Network::First;
        BannerRect Rect;
        // What was applied last, so the layout is touched only when it changes.
        BannerRect AppliedRect{-1, -1, -1, -1};
        float AppliedScale = -1;
        int AppliedScreenH = -1;
        Connection Click;
    };

    void EnsureBuilt();
    void Build();
    void BuildBanner(AdId id, BannerEntry& entry);
    void LayoutBanner(BannerEntry& entry, float scale, int screenH);
    void ShowCloseButton(bool visible);

    Ref<GameObject> m_root;
    Ref<Canvas> m_canvas;
    Ref<GameObject> m_banners;
    Ref<GameObject> m_overlay;
    Ref<GameObject> m_card;
    Ref<Text> m_title;
    Ref<Text> m_network;
    Ref<Image> m_creativeImage;
    Ref<Text> m_headline;
    Ref<Button> m_creative;
    Ref<Button> m_cta;
    Ref<Text> m_countdown;
    Ref<Image> m_progress;
    Ref<Button> m_close;
    std::vector<Connection> m_connections;
    std::map<AdId, BannerEntry> m_bannerEntries;

    AdId m_current = 0;
    AdKind m_kind = AdKind::Interstitial;
    FullscreenTimes m_times;
    // The countdown value on screen, so its text is rebuilt only when it changes.
    int m_shownSeconds = -2;
};

// Creates the UI presenter once and attaches it to the sandbox (Sandbox::SetPresenter).
// The app calls it at start-up, windowed and headless, after the engine exists.
// Calling it again returns the same presenter.
UiAdPresenter& InstallUiAdPresenter();
// Detaches and destroys the installed presenter (the sandbox falls back to its
// headless presenter). Safe to call when none is installed.
void UninstallUiAdPresenter();

} // namespace bl::svc::ads
