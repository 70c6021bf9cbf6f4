/*
 * Sizes the panel kept for the banner ad and reserves a matching strip at the bottom of the
 * screen. The height is worked out in pixels from the device scale, stored in Ads::BannerHeight,
 * and converted to canvas units when the panel is resized. Only the instance held in s_instance
 * may publish the reserve.
 */
#include "game/ads/UIBanner.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/Ads.h"
#include "game/analytics/GAWrapper.h"
#include "services/adsdk/ads1/FirstNetwork.h"
#include "services/analytics/GameAnalyticsClient.h"

void UIBanner::Awake() {
    // A second panel removes its canvas and never becomes s_instance, so Start, OnDestroy and
    // PublishReserve return early for it.
    if (s_instance && s_instance.Get() != this) {
        if (BannerCanvas) bl::GameObject::Destroy(BannerCanvas.Get());
        return;
    }
    s_instance = bl::Ref<UIBanner>(this);
    // Only a root canvas can outlive a scene load by itself; a panel placed under
    // the game's canvas lives as long as that canvas does.
    if (BannerCanvas && BannerCanvas->transform()->Parent() == nullptr)
        bl::GameObject::DontDestroyOnLoad(BannerCanvas.Get());
}

void UIBanner::Start() {
    if (s_instance.Get() != this) return;
    // Comes first because it sets Ads::BannerHeight, which PublishReserve reads below.
    ResetSize(0);
    FollowRemoteSwitch();
    PublishReserve();
    if (auto* client = GAWrapper::Client())
        m_remoteListener = client->AddRemoteConfigsListener([self = bl::Ref<UIBanner>(this)] {
            if (self) self->FollowRemoteSwitch();
        });
}

void UIBanner::OnDestroy() {
    // A duplicate being destroyed must not clear the reserve of the panel that stays.
    if (s_instance.Get() != this) return;
    s_instance.Reset();
    if (auto* client = GAWrapper::Client(); client && m_remoteListener >= 0)
        client->RemoveRemoteConfigsListener(m_remoteListener);
    m_remoteListener = -1;
    bl::Device::SetBottomReserve(0);
}

void UIBanner::Show() {
    if (Banner) Banner->gameObject()->SetActive(true);
    PublishReserve();
}

void UIBanner::Hide() {
    if (Banner) Banner->gameObject()->SetActive(false);
    PublishReserve();
}

void UIBanner::FollowRemoteSwitch() {
    // Acts only on a visible panel when ads are off; switching ads on again does not show it from
    // here.
    if (GAWrapper::ShowAd() || !Banner || !Banner->gameObject()->ActiveSelf()) return;
    bl::Log::Info("UIBanner: ads are off; the banner strip is given back to the interface");
    if (Ads* ads = Ads::Instance()) ads->HideBanner();
    Hide();
}

// With a scale of 2, BannerHeight is 70; margins of 3 and 5 would give 70 + 2 * 8 = 86 pixels.
float UIBanner::PanelHeightPixels() {
    float s = GetDeviceScale();
    if (std::abs(s) < 0.0001f) s = 1;
    return Ads::BannerHeight + s * (Ads::BannerTopMargin + Ads::BannerBottomMargin);
}

void UIBanner::PublishReserve() {
    if (s_instance.Get() != this) return;
    const bool shown = Banner && Banner->gameObject()->ActiveSelf();
    bl::Device::SetBottomReserve(shown ? int(std::ceil(PanelHeightPixels())) : 0);
}

void UIBanner::LateUpdate() {
    if (!Banner || !Banner->gameObject()->ActiveInHierarchy()) return;
    // UpdateSize records the factor it used, so each change of canvas scale causes one resize.
    if (auto* canvas = Banner->gameObject()->GetComponentInParent<bl::Canvas>())
        if (canvas->ScaleFactor() != m_sizedForScale) UpdateSize();
}

float UIBanner::GetDeviceScale() {
    // The first network's query cannot fail here; a non-finite answer counts as
    // the error a device call could raise.
    const float scale = bl::svc::ads1::FirstNetwork::GetDeviceScale();
    if (!std::isfinite(scale)) {
        bl::Log::Warn("UIBanner: the device scale is not a number; using 1");
        return 1;
    }
    return scale;
}

void UIBanner::ResetSize(int) {
    const float scale = GetDeviceScale();
    Ads::BannerHeight = std::abs(scale) < 0.0001f ? 35.f : 35.f * scale;
    ResetSize();
}

void UIBanner::ResetSize() {
    if (!Banner || !Banner->gameObject()->ActiveInHierarchy() || !gameObject()->ActiveInHierarchy()) return;
    // Repeated calls leave a single pending resize.
    StopTask(m_sizeTask);
    m_sizeTask = StartTask(SizeRoutine());
}

bl::Task UIBanner::SizeRoutine() {
    co_await bl::NextFrame();
    UpdateSize();
}

void UIBanner::UpdateSize() {
    if (!Banner) return;
    const float heightPx = PanelHeightPixels();
    // Pixels to the units of the canvas the panel is drawn on.
    float pixelsPerUnit = 1;
    if (auto* canvas = Banner->gameObject()->GetComponentInParent<bl::Canvas>()) {
        // A zero factor would divide by zero, so pixels then count as units.
        if (canvas->ScaleFactor() > 0) pixelsPerUnit = canvas->ScaleFactor();
        m_sizedForScale = canvas->ScaleFactor();
    }
    // For example, 86 pixels at a factor of 2 give 43 units, and the panel is placed at 21.5.
    const float h = heightPx / pixelsPerUnit;
    Banner->SetSizeDelta({Banner->SizeDelta().x, h});
    Banner->SetAnchoredPosition({0, h * 0.5f});
    PublishReserve();
}
