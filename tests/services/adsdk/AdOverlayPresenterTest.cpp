// The UI overlay that puts sandbox ads on screen: the close button appears after
// the close delay and really closes the ad when pressed, a rewarded card counts
// down to its reward, banners are strips where the network placed them, and a
// rendered frame (screenshot) shows the card and the banner.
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
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "services/adsdk/AdOverlayPresenter.h"
#include "services/adsdk/Sandbox.h"
#include "services/adsdk/ads1/BannerView.h"
#include "services/adsdk/ads1/InterstitialAd.h"
#include "services/adsdk/ads1/RewardedAd.h"

namespace {

using namespace bl::svc::ads;
namespace ads1 = bl::svc::ads1;

// Runs a real engine and UI system against the sandbox, with one hand-driven clock for both. The
// tests press buttons through injected pointer events, so a press takes the same way through input
// and UI as in the game.
class AdOverlayPresenterTest : public ::testing::Test {
public:
    static constexpr int W = 1280, H = 720;

    // The order matters: the UI system exists and has its screen size before the presenter is
    // built, and the presenter is handed to the sandbox as a raw pointer, so the fixture keeps
    // ownership.
    void SetUp() override {
        bl::Input::Reset();
        m_engine = std::make_unique<bl::Engine>();
        m_engine->System<bl::InputSystem>();
        m_ui = &m_engine->System<bl::UISystem>();
        m_ui->SetScreenSizeOverride(W, H);
        Sandbox::Reset();
        // The lambda reads m_now through `this`, so the sandbox must drop it before the fixture
        // dies; TearDown's Reset sees to that.
        Sandbox::SetClock([this] { return m_now; });
        Sandbox::SetScreenSize(W, H);
        Sandbox::SetDensityScale(1.0);
        // A copy taken after the screen size was set, so writing it back keeps that size. Each
        // load gets fill rate 1 and no latency, which is why a few frames are enough to have an ad
        // ready.
        auto config = Sandbox::Config();
        for (auto& perNetwork : config.Loads)
            for (auto& b : perNetwork)
                b = {1.0, 0.0, 0.0};
        Sandbox::SetConfig(config);
        m_presenter = std::make_unique<AdOverlayPresenter>();
        Sandbox::SetPresenter(m_presenter.get());
    }
    // The presenter goes first, while the engine that holds its canvas and the sandbox that points
    // to it are both still there.
    void TearDown() override {
        m_presenter.reset();
        Sandbox::Reset();
        m_engine.reset();
        bl::Input::Reset();
    }

    // One engine frame of `dt` seconds; the sandbox clock moves with it.
    void Frame(double dt = 0.125) {
        // The clock moves before the step, so whatever runs in this frame sees the new time. The
        // default 0.125 s is exact in binary: eight frames add up to exactly one second.
        m_now += dt;
        m_engine->Step(float(dt));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Presses and releases at the centre of `target` (UI pixels, y up).
    void Tap(bl::Component* target) {
        auto* rt = dynamic_cast<bl::RectTransform*>(target->gameObject()->transform());
        ASSERT_NE(rt, nullptr);
        // The tests let a frame run before tapping, so the target has been laid out when its
        // bounds are read.
        const bl::Vec2 c = rt->WorldBounds().Center();
        // Bounds are y up and pointer positions y down: a centre at y = 25 on the 720 high screen
        // is injected at 695. Press and release get a frame each, so the UI sees them as two
        // separate changes.
        bl::Input::InjectPointerDown(1, c.x, float(H) - c.y);
        Frame(1.0 / 60);
        bl::Input::InjectPointerUp(1, c.x, float(H) - c.y);
        Frame(1.0 / 60);
    }
    // A close button that does not exist and one that is inactive, itself or through a parent,
    // both count as not shown.
    bool CloseShown() const {
        return m_presenter->CloseButton() && m_presenter->CloseButton()->gameObject()->ActiveInHierarchy();
    }
    std::string Countdown() const { return m_presenter->CountdownText()->Content; }

    double m_now = 10.0;
    std::unique_ptr<bl::Engine> m_engine;
    bl::UISystem* m_ui = nullptr;
    std::unique_ptr<AdOverlayPresenter> m_presenter;
};

TEST_F(AdOverlayPresenterTest, InterstitialCloseButtonAppearsAfterOneSecondAndClosesTheAd) {
    ads1::InterstitialAd ad("unit-i");
    bool closed = false;
    ad.OnAdClosed.Add([&] { closed = true; });
    ad.LoadAd({});
    // Gives the load time to complete and its signal time to arrive, as both happen on frames
    // after the call.
    Frames(3);
    ASSERT_TRUE(ad.IsLoaded());
    ad.Show();
    Frame();
    ASSERT_TRUE(m_presenter->FullscreenPanel()->ActiveInHierarchy());
    EXPECT_FALSE(CloseShown());
    // One frame after Show 0.125 s have passed; the remaining 0.875 s read as 1.
    EXPECT_EQ(Countdown(), "Close in 1 s");
    // Together with the frame above this makes 1.125 s, past the one second delay.
    Frames(8); // one second
    EXPECT_TRUE(CloseShown());
    Tap(m_presenter->CloseButton());
    EXPECT_EQ(Sandbox::State(ad.SandboxId()), AdState::Closed);
    EXPECT_FALSE(m_presenter->FullscreenPanel()->ActiveInHierarchy());
    // The state and the panel change with the press itself, but listeners hear of it through the
    // queue, so `closed` is checked a frame later.
    Frame();
    EXPECT_TRUE(closed);
}

TEST_F(AdOverlayPresenterTest, PressingTheCardIsAClickOnTheAd) {
    ads1::InterstitialAd ad("unit-i");
    int clicks = 0;
    ad.OnAdLeavingApplication.Add([&] { ++clicks; });
    ad.LoadAd({});
    Frames(3);
    ad.Show();
    Frame();
    Tap(m_presenter->AdButton());
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Sandbox::State(ad.SandboxId()), AdState::Showing) << "a click does not close the ad";
}

// Follows the card to its end: the close button is there from the first frame, and its label
// changes from skip to close once the reward is granted.
TEST_F(AdOverlayPresenterTest, RewardedCardCountsDownThenGrantsTheReward) {
    ads1::RewardedAd ad("unit-r");
    int rewards = 0;
    ad.OnUserEarnedReward.Add([&](const ads1::Reward&) { ++rewards; });
    ad.LoadAd({});
    Frames(3);
    ad.Show();
    Frame();
    EXPECT_EQ(Countdown(), "Reward in 5 s");
    EXPECT_TRUE(CloseShown()) << "a rewarded ad can be skipped";
    EXPECT_EQ(m_presenter->CloseLabel()->Content, "Skip (no reward)");
    // Sixteen frames are 2 s, so 2.125 s have passed and the remaining 2.875 s read as 3.
    Frames(16);
    EXPECT_EQ(Countdown(), "Reward in 3 s");
    // Another 3 s bring the total to 5.125 s, past the five second countdown; the extra frame lets
    // the text follow the granted reward.
    Frames(24);
    Frame();
    EXPECT_EQ(Countdown(), "Reward granted");
    EXPECT_EQ(m_presenter->CloseLabel()->Content, "Close");
    Tap(m_presenter->CloseButton());
    Frame();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(Sandbox::State(ad.SandboxId()), AdState::Closed);
}

TEST_F(AdOverlayPresenterTest, SkippingARewardedCardForfeitsTheReward) {
    ads1::RewardedAd ad("unit-r");
    int rewards = 0;
    bool closed = false;
    ad.OnUserEarnedReward.Add([&](const ads1::Reward&) { ++rewards; });
    ad.OnAdClosed.Add([&] { closed = true; });
    ad.LoadAd({});
    Frames(3);
    ad.Show();
    Frames(8);
    Tap(m_presenter->CloseButton());
    // Six more seconds carry the clock well past the five second mark, so a reward still granted
    // after the skip would be counted here.
    Frames(48);
    EXPECT_TRUE(closed);
    EXPECT_EQ(rewards, 0);
}

TEST_F(AdOverlayPresenterTest, BannerIsAStripWhereTheNetworkPutItAndPressesAreClicks) {
    ads1::BannerView view("unit-b", ads1::AdSize::Banner(), ads1::AdPosition::Bottom);
    int opened = 0;
    view.OnAdOpening.Add([&] { ++opened; });
    view.LoadAd({});
    Frames(3);
    bl::GameObject* strip = m_presenter->BannerObject(view.SandboxId());
    ASSERT_NE(strip, nullptr);
    auto* rt = dynamic_cast<bl::RectTransform*>(strip->transform());
    // 320 x 50 at scale 1 on a 1280 wide screen: x = (1280 - 320) / 2 = 480, and y = 0 because the
    // UI counts from the bottom edge.
    EXPECT_EQ(rt->WorldBounds(), (bl::UiRect{480, 0, 320, 50})) << "bottom centre, UI y up";
    Tap(strip->GetComponent<bl::Button>());
    Frame();
    EXPECT_EQ(opened, 1);
    view.Hide();
    Frame();
    // A hidden banner has no object at all, so a pointer from BannerObject must not be kept across
    // Hide.
    EXPECT_EQ(m_presenter->BannerObject(view.SandboxId()), nullptr);
}

TEST_F(AdOverlayPresenterTest, TheSandboxScreenFollowsTheUiScreen) {
    // Only the UI size is changed here; the sandbox still has 1280 x 720 from SetUp until a frame
    // has run.
    m_ui->SetScreenSizeOverride(1080, 1920);
    Frame();
    EXPECT_EQ(Sandbox::Config().ScreenWidth, 1080);
    EXPECT_EQ(Sandbox::Config().ScreenHeight, 1920);
}

TEST_F(AdOverlayPresenterTest, DestroyingThePresenterDetachesItAndRemovesItsCanvas) {
    // The reference is taken while the presenter lives and must turn false once its canvas is
    // destroyed, for which the frame below gives the engine time.
    bl::Ref<bl::GameObject> root = m_presenter->Root();
    m_presenter.reset();
    Frame();
    EXPECT_FALSE(root);
    // Compares addresses: with its presenter gone the sandbox falls back to its own headless one
    // instead of keeping the old pointer.
    EXPECT_EQ(&Sandbox::Presenter(), &Sandbox::Headless());
}

// A real frame through the GLES renderer (SDL offscreen driver); the picture is
// kept in the build directory as a screenshot of the overlay.
TEST_F(AdOverlayPresenterTest, ScreenshotShowsTheCardAboveTheBanner) {
    bl::Window window;
    bl::WindowConfig cfg;
    cfg.Width = W;
    cfg.Height = H;
    cfg.VSync = false;
    cfg.HighDpi = false;
    if (!window.Open(cfg)) GTEST_SKIP() << "no GLES 3 context: " << window.Error();
    std::string error;
    auto renderer = bl::CreateGlesRenderer({}, &error);
    ASSERT_TRUE(renderer) << error;
    // The window decides the real drawable size, so renderer, UI and sandbox all take it from
    // here; with different sizes the banner strip would not lie where the pixels are probed.
    const int w = window.DrawableWidth(), h = window.DrawableHeight();
    auto& render = m_engine->System<bl::RenderSystem>();
    render.SetRenderer(renderer.get());
    render.SetScreenSize(w, h);
    m_ui->SetScreenSizeOverride(w, h);
    Sandbox::SetScreenSize(w, h);

    ads1::BannerView view("unit-b", ads1::AdSize::AnchoredAdaptiveFullWidth(), ads1::AdPosition::Bottom);
    view.LoadAd({});
    Frames(3);
    const auto dir = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(bl::SaveScreenshot(*renderer, dir / "ads_banner.png"));
    std::vector<uint8_t> rgba;
    int rw = 0, rh = 0;
    // Captures the buffer and its size by reference, so it reads whatever the last ReadPixels
    // stored. Four bytes per pixel: in a 1280 wide picture (128, 715) starts at byte (715 * 1280 +
    // 128) * 4 = 3661312.
    auto pixel = [&](int x, int y) { // top-left origin
        const size_t i = (size_t(y) * size_t(rw) + size_t(x)) * 4;
        return std::array<int, 3>{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    ASSERT_TRUE(renderer->ReadPixels(rgba, rw, rh));
    // Five pixels above the bottom edge and a tenth in from the left lies inside the full-width
    // strip, which is yellow to orange: much red and green, little blue.
    auto strip = pixel(rw / 10, rh - 5);
    EXPECT_TRUE(strip[0] > 200 && strip[1] > 150 && strip[2] < 100)
        << strip[0] << "," << strip[1] << "," << strip[2];
    // Five pixels above the strip's upper edge nothing is drawn, so the nearly black background
    // must show.
    auto above = pixel(rw / 10, rh - int(view.GetHeightInPixels()) - 5);
    EXPECT_LT(above[0] + above[1] + above[2], 60) << "the strip is only as high as the banner";

    ads1::RewardedAd ad("unit-r");
    ad.LoadAd({});
    Frames(3);
    ad.Show();
    // 1.125 s into the ad, so the picture shows the card with its countdown still running.
    Frames(9);
    ASSERT_TRUE(bl::SaveScreenshot(*renderer, dir / "ads_rewarded.png"));

    ASSERT_TRUE(renderer->ReadPixels(rgba, rw, rh));
    // The card's accent body in the middle: blue dominates.
    auto mid = pixel(rw / 2, rh * 45 / 100);
    EXPECT_GT(mid[2], mid[0] + 80) << mid[0] << "," << mid[1] << "," << mid[2];
    // The dark panel covers the banner strip at the bottom while the card is up.
    auto bottom = pixel(rw / 2, rh - 5);
    // The strip alone has more than 200 in red, so a sum below 120 cannot come from a banner still
    // showing through.
    EXPECT_LT(bottom[0] + bottom[1] + bottom[2], 120);
    // The renderer is a local, while the render system lives on in m_engine until TearDown, so the
    // pointer is taken back before the function ends.
    render.SetRenderer(nullptr);
    window.Close();
}

} // namespace
