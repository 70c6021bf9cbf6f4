// The banner panel as the strip every full-screen interface lays out above: its
// height is the device's bottom reserve while it is shown, it keeps covering its
// pixels when the canvas scale changes, and remote values that turn ads off hide
// it and give the space back, at start-up or later in the run.
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/UISystem.h"
#include "game/ads/Ads.h"
#include "game/ads/UIBanner.h"
#include "game/analytics/AnalyticsFixture.h"
#include "services/adsdk/Sandbox.h"
#include "support/LoopbackServer.h"

namespace {

using bl::UiRect;

class UIBannerTest : public bl::test::AnalyticsFixture {
protected:
    void TearDown() override {
        Ads::BannerHeight = 50;
        bl::svc::ads::Sandbox::Reset();
        bl::Device::SetBottomReserve(0);
        bl::Device::SetScreenSize(0, 0);
        AnalyticsFixture::TearDown();
    }
    // The game's canvas with the banner panel as the shipped template lays it out
    // (anchored along the bottom, as wide as the screen) and a screen's safe rect.
    void Build(int w, int h) {
        Screen(w, h);
        ui = &engine.System<bl::UISystem>();
        ui->SetScreenSizeOverride(w, h);
        bl::GameObject* root = bl::GameObject::Create("UIRoot");
        root->AddComponent<bl::RectTransform>();
        auto* canvas = root->AddComponent<bl::Canvas>();
        canvas->ReferenceResolution = {1280, 720};
        canvas->MatchWidthOrHeight = 1;
        bl::GameObject* holder = bl::GameObject::Create("UIBanner", root->transform());
        auto* holderRect = holder->AddComponent<bl::RectTransform>();
        holderRect->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        bl::GameObject* strip = bl::GameObject::Create("Banner", holder->transform());
        panelRect = strip->AddComponent<bl::RectTransform>();
        panelRect->SetLayout({0, 0}, {1, 0}, {0.5f, 0.5f}, {0, 55}, {0, 27.5f});
        strip->AddComponent<bl::Image>();
        panel = holder->AddComponent<UIBanner>();
        panel->BannerCanvas = holder;
        panel->Banner = panelRect;
        bl::GameObject* screen = bl::GameObject::Create("Safe", root->transform());
        safe = screen->AddComponent<bl::RectTransform>();
        screen->AddComponent<bl::SafeArea>();
        Frames(3); // Start sizes the panel one frame later
    }
    void Screen(int w, int h) {
        bl::Device::SetScreenSize(w, h);
        if (ui) ui->SetScreenSizeOverride(w, h);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Step(1.0f / 60.0f);
    }
    float SafeBottom() const { return safe->WorldBounds().Y; }

    bl::Engine engine;
    bl::UISystem* ui = nullptr;
    UIBanner* panel = nullptr;
    bl::RectTransform* panelRect = nullptr;
    bl::RectTransform* safe = nullptr;
};

TEST_F(UIBannerTest, WhileShownThePanelsHeightIsTheStripScreensLayOutAbove) {
    StartClient();
    Build(1280, 720);
    // At start-up: 35 px for the banner and 10 + 10 of margins.
    EXPECT_EQ(bl::Device::BottomReserve(), 55);
    EXPECT_NEAR(panelRect->WorldBounds().Height, 55, 0.5f);
    EXPECT_NEAR(SafeBottom(), 55, 0.5f);

    // A loaded banner's height (the first network's view, less its own margin).
    Ads::BannerHeight = 85;
    panel->UpdateSize();
    Frames(1);
    EXPECT_EQ(bl::Device::BottomReserve(), 105);
    EXPECT_NEAR(SafeBottom(), 105, 0.5f);

    // A bigger window scales the canvas; the strip is pixels and stays covered.
    Screen(1920, 1080);
    Frames(2);
    EXPECT_NEAR(panelRect->WorldBounds().Height, 105, 0.5f);
    EXPECT_NEAR(SafeBottom(), 105, 0.5f);

    panel->Hide();
    Frames(1);
    EXPECT_EQ(bl::Device::BottomReserve(), 0);
    EXPECT_NEAR(SafeBottom(), 0, 0.5f) << "hiding the panel gives the space back";
    panel->Show();
    Frames(1);
    EXPECT_NEAR(SafeBottom(), 105, 0.5f);
}

TEST_F(UIBannerTest, ADenserScreenScalesTheMargins) {
    bl::svc::ads::SandboxConfig config = bl::svc::ads::Sandbox::Config();
    config.DensityScale = 3;
    bl::svc::ads::Sandbox::SetConfig(config);
    StartClient();
    Build(2436, 1125);
    EXPECT_EQ(bl::Device::BottomReserve(), 165); // 35 x 3 + 3 x (10 + 10)
    EXPECT_NEAR(panelRect->WorldBounds().Height, 165, 0.5f);
}

TEST_F(UIBannerTest, AdsOffInTheRemoteValuesAtStartUpHideThePanel) {
    StartClient({{"show_ad", "0"}});
    ASSERT_TRUE(m_client->IsRemoteConfigsReady());
    Build(1280, 720);
    EXPECT_FALSE(panelRect->gameObject()->ActiveSelf());
    EXPECT_EQ(bl::Device::BottomReserve(), 0);
    EXPECT_NEAR(SafeBottom(), 0, 0.5f);
}

TEST_F(UIBannerTest, AdsTurnedOffLaterInTheRunHideThePanelWhenTheValuesArrive) {
    bl::test::LoopbackServer collector;
    collector.Routes().Post(R"(/v2/([^/]+)/init)", [&](const httplib::Request&, httplib::Response& res) {
        collector.HoldUntilReleased(); // held back until the panel is up
        res.set_content(R"({"configs": {"show_ad": "0"}})", "application/json");
    });
    collector.Routes().Post(R"(/v2/([^/]+)/events)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    ASSERT_GT(collector.Port(), 0);
    collector.Start();

    StartClient({}, collector.Url());
    Build(1280, 720);
    EXPECT_TRUE(panelRect->gameObject()->ActiveSelf());
    EXPECT_NEAR(SafeBottom(), 55, 0.5f);
    collector.Release();
    EXPECT_TRUE(Pump([&] { return m_client->IsRemoteConfigsReady(); }));
    Frames(1);
    EXPECT_FALSE(panelRect->gameObject()->ActiveSelf());
    EXPECT_EQ(bl::Device::BottomReserve(), 0);
    EXPECT_NEAR(SafeBottom(), 0, 0.5f);

    m_client.reset();
    GAWrapper::UseClient(nullptr);
    collector.Stop();
}

} // namespace
