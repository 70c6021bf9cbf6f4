#pragma once
// The panel that reserves and backs the strip at the bottom of the screen where
// the banner ad is drawn. The networks draw their banners above the game; this
// panel is the game's own element under it, sized from the banner's height plus a
// margin above and below, so the interface can be laid out around it. The
// adapters resize it when a banner has loaded.
//
// Banner heights are screen pixels; the panel lives on a canvas that scales with
// the screen, so its height is converted to that canvas's units before it is set.
//
// While the panel is shown its height is the device's bottom reserve, so every
// full-screen interface (each lays out in a SafeArea) stays above the strip; hiding
// it gives the space back. When the remote values turn ads off ("show_ad" 0) no
// banner will come: the panel is hidden.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace bl {
class GameObject;
class RectTransform;
} // namespace bl

class UIBanner : public bl::Behaviour {
public:
    static UIBanner* Instance() { return s_instance.Get(); }
    std::string_view TypeName() const override { return "UIBanner"; }

    // The canvas object that holds the panel, kept for the whole run; a second
    // copy of the panel removes its own.
    bl::Ref<bl::GameObject> BannerCanvas;
    // The panel itself; its anchors and pivot are scene set-up.
    bl::Ref<bl::RectTransform> Banner;

    void Show();
    void Hide();
    // Device pixels per density-independent unit, as the first network reports it.
    static float GetDeviceScale();
    // Sets Ads::BannerHeight to 35 units (the height of the other networks'
    // banners) and restarts the size routine. The parameter is not used.
    void ResetSize(int pd);
    // When the panel is active: waits one frame, then UpdateSize(). Else nothing.
    void ResetSize();
    // Height Ads::BannerHeight + scale x (top + bottom margin) pixels, centred on
    // half that height above the bottom.
    void UpdateSize();
    // Height of the panel in screen pixels: Ads::BannerHeight plus the margins.
    static float PanelHeightPixels();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Keeps the panel covering its pixel height when the canvas scale changes.
    void LateUpdate() override;

private:
    bl::Task SizeRoutine();
    // The reserve the interfaces lay out above: the panel's height while it is shown.
    void PublishReserve();
    // Hides the panel (and any banner) once the remote values turn ads off.
    void FollowRemoteSwitch();
    bl::TaskHandle m_sizeTask;
    float m_sizedForScale = -1;
    int m_remoteListener = -1;
    static inline bl::Ref<UIBanner> s_instance;
};
