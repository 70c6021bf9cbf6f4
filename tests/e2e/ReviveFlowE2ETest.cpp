// The whole revive as a player lives it, in the real "Main" scene with the sandbox
// ads drawn as overlays, every step a finger on the screen: hold the wheel, fall,
// tap REVIVE, watch the video, close it. Wherever the wheel finger lifts (during
// the fall, on the failure screen, during the video), the bus must not drive by
// itself once play resumes; a finger that never lifted still holds the wheel.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenSpace.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/VehicleController.h"
#include "game/core/HeartBar.h"
#include "game/driving/Bus.h"
#include "game/driving/UISteeringWheel.h"
#include "game/screens/FailScreen.h"
#include "game/screens/VideoButton.h"
#include "services/adsdk/Sandbox.h"
#include "services/adsdk/UiAdPresenter.h"
#include "support/GameSession.h"

using namespace bl;
namespace ads = bl::svc::ads;

namespace {

// Drives one scripted session four times, once for each Lift value, entirely through injected
// pointer events and fixed engine steps. SetUp starts a fresh game with quick sandbox ads and
// keeps raw pointers to the level, HUD and wheel, which the helpers and the test body read. The
// test then walks through start, hold, fall, video and close in that order, waiting at each stage
// for a condition before the next touch. The four runs differ only in the point where the wheel
// finger's release is injected, and they end in the same checks.
constexpr float kDt = 1.0f / 60.0f;
constexpr int kWheelFinger = 1;
// Taps use a pointer id of their own, so pressing a button never ends the hold kept by the wheel
// finger.
constexpr int kOtherFinger = 2;

enum class Lift { DuringTheFall, OnTheFailScreen, DuringTheVideo, Never };

// The text serves as both the profile folder's suffix and the test's name suffix, so each value
// needs its own, made of characters gtest accepts.
const char* Name(Lift l) {
    switch (l) {
    case Lift::DuringTheFall:
        return "DuringTheFall";
    case Lift::OnTheFailScreen:
        return "OnTheFailScreen";
    case Lift::DuringTheVideo:
        return "DuringTheVideo";
    case Lift::Never:
        return "Never";
    }
    return "?";
}

class ReviveFlowE2ETest : public ::testing::TestWithParam<Lift> {
protected:
    void SetUp() override {
        // Process id plus case name keeps parallel runs and the four cases out of each other's
        // folders.
        m_dir = std::filesystem::temp_directory_path() /
                ("busline-revive-" + std::to_string(::getpid()) + "-" + Name(GetParam()));
        gametest::FreshGame(m_dir);
        // Every network fills at once and its videos are short; the ads keep the
        // game's clock, so the run repeats.
        ads::Sandbox::Reset();
        ads::SandboxConfig config = ads::Sandbox::Config();
        for (auto& network : config.Loads)
            for (auto& kind : network)
                kind = ads::LoadBehaviour{1.0, 0.1, 0.1};
        config.RewardedDuration = 1.0;
        config.InterstitialCloseAfter = 0.5;
        ads::Sandbox::SetConfig(config);
        ads::Sandbox::SetClock([] { return Time::UnscaledTime(); });
        ads::InstallUiAdPresenter();
        gametest::AddGameSystems(engine);
        game = gametest::StartMain(engine);
        ASSERT_NE(game, nullptr) << "the Main scene loads and its level gets ready";
        hud = UIManager::Instance()->GameScreen.Get();
        ASSERT_NE(hud, nullptr);
        wheel = hud->UISteeringWheel.Get();
        ASSERT_NE(wheel, nullptr);
    }
    void TearDown() override {
        ads::UninstallUiAdPresenter();
        ads::Sandbox::Reset();
        gametest::EndGame(m_dir);
    }

    void Step() { engine.Step(kDt); }
    // Tests the condition before each step and once more after the last, so a condition met by the
    // final step still counts. A limit of 0.2 seconds allows 12 steps.
    template <class F> bool StepUntil(F done, double seconds) {
        for (int i = 0; i < int(seconds * 60) && !done(); ++i)
            Step();
        return done();
    }
    static Vec2 PixelsOf(GameObject* go) {
        return UiScreenToPointer(static_cast<RectTransform*>(go->transform())->WorldBounds().Center());
    }
    // Press and release each get their own step, so the UI sees them in separate frames. The point
    // is worked out once, so the release lands where the press did even if the button moves in
    // between.
    void Tap(GameObject* go) {
        const Vec2 px = PixelsOf(go);
        Input::InjectPointerDown(kOtherFinger, px.x, px.y);
        Step();
        Input::InjectPointerUp(kOtherFinger, px.x, px.y);
        Step();
    }
    // Finds the button by the method its click is wired to, and passes over one that is hidden or
    // disabled.
    Button* TapToStart() {
        for (Button* b : UIManager::Instance()->gameObject()->GetComponentsInChildren<Button>())
            for (const auto& a : b->OnClickActions)
                if (a.Method == "GuideScreen.OnClickTapToStart" && b->IsActiveAndEnabled()) return b;
        return nullptr;
    }
    // A point straight above the wheel's centre at 0.6 of its radius: with a radius of 100 it is
    // 60 units up and 0 sideways.
    Vec2 WheelRing() const {
        const Vec3 c = hud->SteeringWheelRectTransform->Position();
        return UiScreenToPointer(Vec2(c.x, c.y + 0.6f * hud->SteeringWheelRadius));
    }
    // Reads the animator's flag, which is what the player sees, apart from the input state in
    // IsHolding and IsPressed.
    bool WheelLooksHeld() const { return hud->SteeringWheel && hud->SteeringWheel->GetBool("hold_wheel"); }
    // The hearts the bar under `root` shows (-1 without one).
    static int HeartsShown(GameObject* root) {
        // A missing bar gives -1, which matches neither the 3 nor the 0 expected below, so it
        // cannot pass for an empty one.
        HeartBar* bar = root ? root->GetComponentInChildren<HeartBar>() : nullptr;
        return bar ? bar->ShownHearts() : -1;
    }
    float SpeedKmh() const { return game->Bus && game->Bus->Vehicle ? game->Bus->Vehicle->SpeedKmh() : 0; }

    Engine engine;
    GamePlay* game = nullptr;
    GameScreen* hud = nullptr;
    UISteeringWheel* wheel = nullptr;
    std::filesystem::path m_dir;
};

TEST_P(ReviveFlowE2ETest, AfterTheReviveTheWheelIsHeldOnlyByAFingerThatIsReallyDown) {
    const Lift lift = GetParam();
    Button* start = TapToStart();
    ASSERT_NE(start, nullptr);
    Tap(start->gameObject());
    ASSERT_TRUE(StepUntil([&] { return hud->EngineStarted(); }, 5));

    const Vec2 ring = WheelRing();
    Input::InjectPointerDown(kWheelFinger, ring.x, ring.y);
    ASSERT_TRUE(StepUntil([&] { return game->IsHolding() && wheel->IsPressed(); }, 0.2));
    // The condition is never true, so this simply runs 60 steps; the result is ignored on purpose.
    StepUntil([] { return false; }, 1); // driving
    EXPECT_EQ(HeartsShown(hud->gameObject()), 3) << "the HUD shows the hearts a fall would cost";

    // Over the edge of the world, the finger still on the wheel.
    game->Bus->transform()->SetPosition({900, 5, 900});
    Step();
    Step();
    if (lift == Lift::DuringTheFall) {
        ASSERT_EQ(FailScreen::Instance(), nullptr) << "still falling";
        Input::InjectPointerUp(kWheelFinger, ring.x, ring.y);
    }
    ASSERT_TRUE(StepUntil([&] { return FailScreen::Instance() != nullptr; }, 15));
    // The release is only queued here; the next Step delivers it with the failure screen already
    // up.
    if (lift == Lift::OnTheFailScreen) Input::InjectPointerUp(kWheelFinger, ring.x, ring.y);

    FailScreen* fail = FailScreen::Instance();
    Step();
    EXPECT_EQ(HeartsShown(fail->gameObject()), 0) << "the failure screen shows what the fall cost";
    ASSERT_TRUE(fail->Reason);
    EXPECT_EQ(fail->Reason->Content, fail->FallText) << "and says what happened";
    ASSERT_TRUE(StepUntil([&] { return fail->VideoButton && fail->VideoButton->IsEnable(); }, 2))
        << "the sandbox fills at once: REVIVE becomes live";
    Tap(fail->VideoButton->gameObject());
    // SetUp already installed the presenter; this call is for the reference it returns.
    ads::UiAdPresenter& overlay = ads::InstallUiAdPresenter();
    ASSERT_TRUE(StepUntil([&] { return overlay.CurrentFullscreen() != 0; }, 2)) << "the video shows";
    // The id is kept because the remaining reward time is asked for by ad.
    const ads::AdId video = overlay.CurrentFullscreen();
    if (lift == Lift::DuringTheVideo) Input::InjectPointerUp(kWheelFinger, ring.x, ring.y);
    // Waits for the reward time to run out as well as for a live close button, so the tap comes
    // after the video has been watched in full. The video lasts 1 second of the limit of 5.
    ASSERT_TRUE(StepUntil(
        [&] {
            Button* close = overlay.CloseButton();
            return ads::Sandbox::RewardRemaining(video) <= 0 && close && close->IsActiveAndEnabled() &&
                   close->IsInteractable();
        },
        5));
    Tap(overlay.CloseButton()->gameObject());
    ASSERT_TRUE(StepUntil([&] { return game->GameState == GameState::Gaming; }, 2)) << "revived";
    EXPECT_EQ(game->Heart(), 3);
    // One more frame before the HUD's hearts are read, after the level's own count was checked.
    Step();
    EXPECT_EQ(HeartsShown(hud->gameObject()), 3) << "the revive gave them back";

    // This case checks the surviving hold first and then lifts the finger, so the checks below
    // hold for all four cases.
    if (lift == Lift::Never) {
        // The finger stayed on the wheel all along: it drives and steers at once.
        EXPECT_TRUE(game->IsHolding());
        EXPECT_TRUE(wheel->IsPressed());
        EXPECT_TRUE(WheelLooksHeld());
        Input::InjectPointerUp(kWheelFinger, ring.x, ring.y);
        Step();
    }
    EXPECT_FALSE(game->IsHolding());
    EXPECT_FALSE(game->IsHoldingWheel());
    EXPECT_FALSE(wheel->IsPressed());
    EXPECT_FALSE(WheelLooksHeld()) << "the wheel does not show a hold nobody makes";
    // Two seconds with no finger down: the bus stays where the revive put it.
    float fastest = 0;
    // 120 steps of 1/60 second. Keeping the largest absolute speed catches a short burst or a roll
    // backwards that a single reading at the end would miss.
    for (int i = 0; i < 120; ++i) {
        Step();
        fastest = std::max(fastest, std::abs(SpeedKmh()));
    }
    EXPECT_LT(fastest, 3.f) << "the bus drives by itself";
    EXPECT_EQ(game->GameState, GameState::Gaming);
}

// The last argument replaces gtest's numeric suffixes with the case names, so a failure tells
// where the finger was lifted.
INSTANTIATE_TEST_SUITE_P(WhereTheFingerLifts, ReviveFlowE2ETest,
                         ::testing::Values(Lift::DuringTheFall, Lift::OnTheFailScreen, Lift::DuringTheVideo,
                                           Lift::Never),
                         [](const auto& info) { return std::string(Name(info.param)); });

} // namespace
