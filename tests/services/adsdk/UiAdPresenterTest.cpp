// The UI presenter of the sandbox ads, driven the way a player would: real frames,
// pointer presses injected at the buttons' screen points. The close button of an
// interstitial appears after one second and closes the ad; a rewarded ad pays only
// when closed after its countdown; the overlay keeps presses away from the game;
// banners are strips where the sandbox placed them; and a rendered frame shows the
// darkened window with the card on it.
#include <array>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Window.h"
#include "engine/render/IRenderer.h"
#include "engine/render/RenderSystem.h"
#include "support/OffscreenGl.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "services/adsdk/Sandbox.h"
#include "services/adsdk/UiAdPresenter.h"
#include "services/adsdk/ads1/BannerView.h"
#include "services/adsdk/ads1/InterstitialAd.h"
#include "services/adsdk/ads1/RewardedAd.h"

namespace {

using namespace bl::svc::ads;
namespace ads1 = bl::svc::ads1;

class UiAdPresenterTest : public ::testing::Test {
public:
    static constexpr int W = 1280, H = 720;

    void SetUp() override {
        bl::Input::Reset();
        m_engine = std::make_unique<bl::Engine>();
        m_engine->System<bl::InputSystem>();
        m_ui = &m_engine->System<bl::UISystem>();
        m_ui->SetScreenSizeOverride(W, H);
        Sandbox::Reset();
        Sandbox::SetMode(SandboxMode::Desktop);
        Sandbox::SetClock([this] { return m_now; });
        Sandbox::SetScreenSize(W, H);
        Sandbox::SetDensityScale(1.0);
        auto config = Sandbox::Config();
        for (auto& perNetwork : config.Loads)
            for (auto& b : perNetwork)
                b = {1.0, 0.0, 0.0}; // every load fills at once
        config.AutoCloseAfter = 0;
        Sandbox::SetConfig(config);
        m_presenter = &InstallUiAdPresenter();
    }
    void TearDown() override {
        UninstallUiAdPresenter();
        Sandbox::Reset();
        m_engine.reset();
        bl::Input::Reset();
    }

    // One frame of `dt` seconds; the sandbox clock moves with it.
    void Frame(double dt = 0.125) {
        m_now += dt;
        m_engine->Step(float(dt));
    }
    void Frames(int n, double dt = 0.125) {
        for (int i = 0; i < n; ++i)
            Frame(dt);
    }
    // Press and release at a UI point (pixels, y up), as the platform delivers it.
    void TapAt(bl::Vec2 p) {
        bl::Input::InjectPointerDown(1, p.x, float(H) - p.y);
        Frame(1.0 / 64);
        bl::Input::InjectPointerUp(1, p.x, float(H) - p.y);
        Frame(1.0 / 64);
    }
    static bl::Vec2 CentreOf(bl::Component* c) {
        auto* rt = dynamic_cast<bl::RectTransform*>(c->gameObject()->transform());
        return rt ? rt->WorldBounds().Center() : bl::Vec2(-1);
    }
    bool CloseUsable() const {
        bl::Button* b = m_presenter->CloseButton();
        return b && b->gameObject()->ActiveInHierarchy() && b->IsInteractable();
    }
    std::string Countdown() const { return m_presenter->CountdownText()->Content; }

    template <class Ad> void LoadAndShow(Ad& ad) {
        ad.LoadAd({});
        Frames(2);
        ASSERT_TRUE(ad.IsLoaded());
        ad.Show();
        Frame();
        ASSERT_NE(m_presenter->Overlay(), nullptr);
        ASSERT_TRUE(m_presenter->Overlay()->ActiveInHierarchy());
    }

    double m_now = 10.0;
    std::unique_ptr<bl::Engine> m_engine;
    bl::UISystem* m_ui = nullptr;
    UiAdPresenter* m_presenter = nullptr;
};

TEST_F(UiAdPresenterTest, InterstitialCloseButtonComesAfterOneSecondAndAClickOnItClosesTheAd) {
    ads1::InterstitialAd ad("unit-i");
    int closed = 0;
    ad.OnAdClosed.Add([&] { ++closed; });
    LoadAndShow(ad);
    EXPECT_EQ(&Sandbox::Presenter(), m_presenter);
    EXPECT_EQ(m_presenter->NetworkText()->Content, "Sandbox first network");

    EXPECT_FALSE(CloseUsable());
    EXPECT_EQ(Countdown(), "Close in 1");
    // Where the button will be: a press there now hits only the backdrop.
    const bl::Vec2 closeAt = CentreOf(m_presenter->CloseButton());
    TapAt(closeAt);
    EXPECT_EQ(Sandbox::State(ad.SandboxId()), AdState::Showing);

    Frames(7); // past one second since opening
    ASSERT_TRUE(CloseUsable());
    EXPECT_EQ(Countdown(), "");
    TapAt(CentreOf(m_presenter->CloseButton()));
    EXPECT_EQ(Sandbox::State(ad.SandboxId()), AdState::Closed);
    EXPECT_FALSE(m_presenter->Overlay()->ActiveInHierarchy());
    Frame();
    EXPECT_EQ(closed, 1);
}

TEST_F(UiAdPresenterTest, RewardedPaysOnlyWhenClosedAfterItsCountdown) {
    struct Case {
        const char* Name;
        int FramesBeforeClose; // of 1/8 s
        int Rewards;
    };
    const Case cases[] = {{"closed after 2 s", 16, 0}, {"closed after 5.25 s", 42, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ads1::RewardedAd ad("unit-r");
        int rewards = 0, closed = 0;
        ad.OnUserEarnedReward.Add([&](const ads1::Reward&) { ++rewards; });
        ad.OnAdClosed.Add([&] { ++closed; });
        LoadAndShow(ad);
        EXPECT_TRUE(CloseUsable()) << "a rewarded ad may be closed at once, forfeiting the reward";
        EXPECT_EQ(Countdown(), "Reward in 5");
        Frames(c.FramesBeforeClose);
        EXPECT_EQ(Countdown(), c.Rewards ? "Reward granted" : "Reward in 3");
        TapAt(CentreOf(m_presenter->CloseButton()));
        Frames(2);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(rewards, c.Rewards);
        EXPECT_FALSE(m_presenter->Overlay()->ActiveInHierarchy());
    }
}

TEST_F(UiAdPresenterTest, OverlayKeepsPressesAwayFromTheGameAndTheCreativeIsAClick) {
    // A game button over the whole window, on a canvas of its own.
    bl::GameObject* game = bl::GameObject::Create("GameCanvas");
    game->AddComponent<bl::RectTransform>();
    game->AddComponent<bl::Canvas>()->SortingOrder = 100;
    bl::GameObject* b = bl::GameObject::Create("Play", game->transform());
    b->AddComponent<bl::RectTransform>()->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    b->AddComponent<bl::Image>();
    int gameClicks = 0;
    auto connection = b->AddComponent<bl::Button>()->OnClick.Connect([&] { ++gameClicks; });

    TapAt({40, 600});
    ASSERT_EQ(gameClicks, 1) << "the game button works while no ad is up";

    ads1::InterstitialAd ad("unit-i");
    int clicks = 0;
    ad.OnAdLeavingApplication.Add([&] { ++clicks; });
    LoadAndShow(ad);
    TapAt({40, 600});                               // on the backdrop
    TapAt(CentreOf(m_presenter->CreativeButton())); // on the card
    Frame();
    EXPECT_EQ(gameClicks, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Sandbox::State(ad.SandboxId()), AdState::Showing) << "a click does not close the ad";
}

TEST_F(UiAdPresenterTest, BannerIsAStripAtTheBottomAsHighAsTheSdkSays) {
    Sandbox::SetDensityScale(2.0);
    ads1::BannerView view("unit-b", ads1::AdSize::Banner(), ads1::AdPosition::Bottom);
    view.LoadAd({});
    Frames(3);
    bl::GameObject* strip = m_presenter->BannerObject(view.SandboxId());
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->ActiveInHierarchy());
    const bl::UiRect box = dynamic_cast<bl::RectTransform*>(strip->transform())->WorldBounds();
    EXPECT_NEAR(box.Height, view.GetHeightInPixels(), 0.5f);
    EXPECT_NEAR(box.Height, 100.f, 0.5f) << "50 dp at density 2";
    EXPECT_NEAR(box.Y, 0.f, 0.5f);
    EXPECT_NEAR(box.Width, view.GetWidthInPixels(), 0.5f);
    EXPECT_NEAR(box.Center().x, W / 2.0f, 0.5f);

    view.Hide();
    Frame();
    EXPECT_EQ(m_presenter->BannerObject(view.SandboxId()), nullptr);
}

TEST_F(UiAdPresenterTest, ReinstallingAfterASandboxResetReattachesTheSamePresenter) {
    Sandbox::Reset();
    EXPECT_EQ(&Sandbox::Presenter(), &Sandbox::Headless());
    EXPECT_EQ(&InstallUiAdPresenter(), m_presenter);
    EXPECT_EQ(&Sandbox::Presenter(), m_presenter);
    bl::Ref<bl::GameObject> root = m_presenter->Root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->scene(), m_engine->PersistentScene());
    UninstallUiAdPresenter();
    Frame();
    EXPECT_FALSE(root);
    EXPECT_EQ(&Sandbox::Presenter(), &Sandbox::Headless());
    m_presenter = &InstallUiAdPresenter(); // for TearDown
}

// A real frame through the GLES renderer (SDL offscreen driver). The pictures are
// kept in the build directory under screenshots/.
TEST_F(UiAdPresenterTest, ScreenshotBackdropDarkensTheFrameAndTheCardIsVisible) {
    bl::test::OffscreenGl gl;
    if (!gl.Open(W, H)) {
        ASSERT_TRUE(gl.window.IsOpen()) << gl.error; // a context without a renderer is a fault
        GTEST_SKIP() << gl.error;
    }
    auto& renderer = gl.renderer;
    const int w = gl.w, h = gl.h;
    m_ui->SetScreenSizeOverride(w, h);
    Sandbox::SetScreenSize(w, h);

    // A bright game screen underneath.
    bl::GameObject* game = bl::GameObject::Create("GameCanvas");
    game->AddComponent<bl::RectTransform>();
    game->AddComponent<bl::Canvas>();
    bl::GameObject* sky = bl::GameObject::Create("Sky", game->transform());
    sky->AddComponent<bl::RectTransform>()->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    sky->AddComponent<bl::Image>()->Colour = bl::Color(0.55f, 0.78f, 0.95f, 1);

    ads1::BannerView view("unit-b", ads1::AdSize::AnchoredAdaptiveFullWidth(), ads1::AdPosition::Bottom);
    view.LoadAd({});
    Frames(3);
    const auto dir = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(bl::SaveScreenshot(*renderer, dir / "ui_ad_banner.png"));

    std::vector<uint8_t> rgba;
    int rw = 0, rh = 0;
    auto luma = [&](int x, int y) { // UI point, y up
        const int py = rh - 1 - y;
        const size_t i = (size_t(py) * size_t(rw) + size_t(x)) * 4;
        return 0.3f * rgba[i] + 0.59f * rgba[i + 1] + 0.11f * rgba[i + 2];
    };
    ASSERT_TRUE(renderer->ReadPixels(rgba, rw, rh));
    const float skyBefore = luma(rw / 10, rh * 8 / 10);
    EXPECT_GT(skyBefore, 150.f);

    ads1::InterstitialAd ad("unit-i");
    LoadAndShow(ad);
    Frames(9);
    ASSERT_TRUE(CloseUsable());
    ASSERT_TRUE(bl::SaveScreenshot(*renderer, dir / "ui_ad_interstitial.png"));
    ASSERT_TRUE(renderer->ReadPixels(rgba, rw, rh));

    // The backdrop darkens the game (and covers the banner strip).
    EXPECT_LT(luma(rw / 10, rh * 8 / 10), skyBefore * 0.35f);
    EXPECT_LT(luma(rw / 2, 10), 80.f);
    // The card: light paper around a coloured creative.
    const bl::UiRect card = dynamic_cast<bl::RectTransform*>(m_presenter->Card()->transform())->WorldBounds();
    EXPECT_GT(luma(int(card.X + 20), int(card.Y + card.Height / 2)), 220.f);
    const bl::Vec2 creative = CentreOf(m_presenter->CreativeButton());
    EXPECT_LT(luma(int(creative.x - 200), int(creative.y)), 160.f);
    // The close button: a dark disc on the card's corner.
    const bl::Vec2 close = CentreOf(m_presenter->CloseButton());
    EXPECT_LT(luma(int(close.x - 12), int(close.y + 12)), 80.f);

    TapAt(close);
    ads1::RewardedAd rewarded("unit-r");
    LoadAndShow(rewarded);
    Frames(16);
    ASSERT_EQ(Countdown(), "Reward in 3");
    ASSERT_TRUE(bl::SaveScreenshot(*renderer, dir / "ui_ad_rewarded.png"));
}

} // namespace
