#pragma once
// A headless engine with a real Ads controller over the real network adapters and
// the sandbox networks in test mode: nothing loads, opens or closes until the test
// decides it (Sandbox::Fill, Open, Reward, Close, ...).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/ads/AdMob/AdMob.h"
#include "game/ads/AdTask.h"
#include "game/ads/Ads.h"
#include "game/ads/AdsRemoteConfig.h"
#include "game/ads/FBAd/FBAd.h"
#include "game/ads/Logger.h"
#include "game/ads/PylonAd/PylonAd.h"
#include "services/adsdk/Sandbox.h"
#include "services/adsdk/ads3/Advertisement.h"

namespace adapters_test {

using bl::svc::ads::AdInfo;
using bl::svc::ads::AdKind;
using bl::svc::ads::AdState;
using bl::svc::ads::Network;
using bl::svc::ads::Sandbox;

struct Outcome {
    bool isReqSucc;
    bool isRewarded;
    Advertiser ad;
};

class AdaptersFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AdsRemoteConfig::Reset();
        AdsRemoteConfig::SetClient(nullptr);
        AdsRemoteConfig::SetCountryOverride("US");
        bl::svc::ads3::Advertisement::Reset();
        Sandbox::Reset();
        Sandbox::SetMode(bl::svc::ads::SandboxMode::Test);
        engine.SetActiveScene(engine.CreateScene("Main"));
    }
    void TearDown() override {
        // Switched off first: that stops the controller's tasks, whose callbacks
        // write into outcome lists that lived in the finished test's body.
        if (m_ads) {
            m_ads->gameObject()->SetActive(false);
            bl::GameObject::Destroy(m_ads->gameObject());
        }
        Frame();
        Ads::SetAdapterFactories({});
        AdsRemoteConfig::Reset();
        AdsRemoteConfig::SetCountryOverride("");
        Ads::CanShowBanner = false;
        Ads::BannerHeight = 50;
        Ads::DEBUG = false;
        Ads::LimitBannerEvent = true;
        bl::svc::ads3::Advertisement::Reset();
        Sandbox::Reset();
    }

    // The controller over the given adapter factories (creation order AdMob, FBAd,
    // PylonAd); every network is enabled for every kind.
    Ads* MakeAds(std::vector<Ads::AdapterFactory> factories) {
        Ads::SetAdapterFactories(std::move(factories));
        bl::GameObject* go = bl::GameObject::Create("Ads");
        go->SetActive(false);
        m_ads = go->AddComponent<Ads>();
        m_ads->adDisabled.clear();
        m_ads->bannerDisabled.clear();
        m_ads->rewardedVideoPlacements = {AdPlacement::SkipReward, AdPlacement::Revive, AdPlacement::Coin,
                                          AdPlacement::CarSkin};
        go->SetActive(true);
        return m_ads;
    }
    template <class T> static Ads::AdapterFactory Factory(T** out = nullptr) {
        return [out]() -> std::unique_ptr<AdBase> {
            auto a = std::make_unique<T>();
            if (out) *out = a.get();
            return a;
        };
    }

    AdCallback Record(std::vector<Outcome>& out) {
        return [&out](bool s, bool r, Advertiser a) { out.push_back({s, r, a}); };
    }
    void Frame() { engine.Step(1.0f / 60.0f); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Runs the adapters' start-up waits (up to 2.5 s per placement) to their end.
    void RunStartUp() { Frames(60 * 14); }

    // Ads of the sandbox in `state`, of one network and kind.
    static std::vector<AdInfo> AdsIn(Network net, AdKind kind, AdState state) {
        std::vector<AdInfo> out;
        for (const auto& a : Sandbox::Ads())
            if (a.Net == net && a.Kind == kind && a.State == state) out.push_back(a);
        return out;
    }
    // Fills every loading ad of one network and kind; the number filled.
    int FillAll(Network net, AdKind kind) {
        int n = 0;
        for (const auto& a : AdsIn(net, kind, AdState::Loading))
            n += Sandbox::Fill(a.Id) ? 1 : 0;
        Frame();
        return n;
    }
    // The one full-screen ad showing, if any.
    static std::optional<AdInfo> Showing() {
        for (const auto& a : Sandbox::Ads())
            if (a.Kind != AdKind::Banner && a.State == AdState::Showing) return a;
        return std::nullopt;
    }

    bl::Engine engine;
    Ads* m_ads = nullptr;
};

} // namespace adapters_test
