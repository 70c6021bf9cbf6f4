#pragma once
// Draws the sandbox's ads with the engine's UI: a full-screen card for
// interstitials and rewarded ads (close button after the close delay, countdown
// to the reward) and strips for banners, on a canvas above every other canvas.
// The user's presses go back to the sandbox (PressClose, PressAd). Needs a current
// Engine with the UISystem; the canvas lives in the persistent scene.
//
// Attach with Sandbox::SetPresenter(&presenter); destroying the presenter detaches
// it again and removes its canvas. While it runs, the sandbox's screen size
// follows the UI's, so banners are placed for the window the player sees.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "services/adsdk/AdPresenter.h"

namespace bl {
class Button;
class GameObject;
class Image;
class Text;
} // namespace bl

namespace bl::svc::ads {

class AdOverlayPresenter final : public IAdPresenter {
public:
    // Above the game's canvases (which stay below 30000).
    explicit AdOverlayPresenter(int sortingOrder = 30000);
    ~AdOverlayPresenter() override;
    AdOverlayPresenter(const AdOverlayPresenter&) = delete;
    AdOverlayPresenter& operator=(const AdOverlayPresenter&) = delete;

    void ShowFullscreen(AdId id, AdKind kind, Network network, const FullscreenTimes& times) override;
    void CloseFullscreen(AdId id) override;
    void ShowBanner(AdId id, Network network, const BannerRect& rect) override;
    void HideBanner(AdId id) override;

    // Brings the countdown and the close button up to date; runs every frame from
    // the canvas's own behaviour.
    void Refresh();

    // For tests and screenshots.
    GameObject* Root() const { return m_root.Get(); }
    GameObject* FullscreenPanel() const { return m_panel.Get(); }
    Button* CloseButton() const { return m_close.Get(); }
    Button* AdButton() const { return m_body.Get(); }
    Text* CountdownText() const { return m_countdown.Get(); }
    Text* CloseLabel() const { return m_closeLabel.Get(); }
    GameObject* BannerObject(AdId id) const;
    AdId CurrentFullscreen() const { return m_current; }

private:
    void Build(int sortingOrder);
    void Layout();

    Ref<GameObject> m_root;
    Ref<GameObject> m_panel;
    Ref<Text> m_title;
    Ref<Text> m_subtitle;
    Ref<Button> m_body;
    Ref<Text> m_countdown;
    Ref<Button> m_close;
    Ref<Text> m_closeLabel;
    std::vector<Connection> m_connections;

    struct BannerEntry {
        Ref<GameObject> Object;
        Connection Click;
    };
    std::map<AdId, BannerEntry> m_banners;

    AdId m_current = 0;
    AdKind m_currentKind = AdKind::Interstitial;
    // What the labels show, so text is rebuilt only when it changes.
    int m_shownSeconds = -1;
    int m_shownPhase = -1;
};

} // namespace bl::svc::ads
