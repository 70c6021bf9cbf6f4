// The real "Main" scene, headless: a window turned too narrow during an attempt
// brings up the request to turn or widen the screen over everything, with the
// attempt paused under it; widened again, the pause screen waits for the player.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/AspectGuard.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenSpace.h"
#include "engine/ui/UISystem.h"
#include "game/driving/GameScreen.h"
#include "game/screens/PausedScreen.h"
#include "support/GameSession.h"

using namespace bl;

namespace {

// Drives the loaded scene by stepping the engine by hand, with window sizes faked through the UI
// system's override and taps injected as pointer input. gtest calls TearDown before it destroys
// the members, so EndGame still runs with the engine alive.
class AspectGuardE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        m_dir = std::filesystem::temp_directory_path() / ("busline-aspect-" + std::to_string(::getpid()));
        gametest::FreshGame(m_dir);
        gametest::AddGameSystems(engine);
        ui = &engine.System<UISystem>();
        ASSERT_TRUE(SceneManager::LoadSceneNow("Main").Ok());
        // Read only after the scene has loaded; the stage may still need steps, so the wait below
        // lets up to 10 seconds pass before the test body starts.
        game = GamePlay::Instance();
        ASSERT_TRUE(StepUntil([&] { return game->IsStageReady(); }, 10));
    }
    void TearDown() override { gametest::EndGame(m_dir); }
    template <class F> bool StepUntil(F done, double seconds) {
        return gametest::StepUntil(engine, done, seconds);
    }
    // Taps the first button found with a click action named `method`. Without a match the test is
    // marked failed but carries on.
    void TapButton(const char* method) {
        for (Button* b : GameObject::FindObjectsOfType<Button>())
            for (const auto& a : b->OnClickActions)
                if (a.Method == method) {
                    const Vec2 px = UiScreenToPointer(
                        static_cast<RectTransform*>(b->transform())->WorldBounds().Center());
                    // Press and release share one pointer id and each gets its own step, so the UI
                    // meets them in separate frames.
                    Input::InjectPointerDown(2, px.x, px.y);
                    engine.Step(1.0f / 60.0f);
                    Input::InjectPointerUp(2, px.x, px.y);
                    engine.Step(1.0f / 60.0f);
                    return;
                }
        ADD_FAILURE() << "no button calls " << method;
    }
    // Null when the scene has no guard.
    GameObject* GuardPanel() const {
        auto* guard = GameObject::FindObjectOfType<AspectGuard>();
        return guard ? guard->Panel.Get() : nullptr;
    }

    Engine engine;
    UISystem* ui = nullptr;
    GamePlay* game = nullptr;
    std::filesystem::path m_dir;
};

TEST_F(AspectGuardE2ETest, ATooNarrowWindowPausesTheAttemptUnderTheRequestToWidenIt) {
    TapButton("GuideScreen.OnClickTapToStart");
    // The pause is expected only for a running attempt, so driving must have begun before the
    // window narrows.
    ASSERT_TRUE(StepUntil([] { return gametest::Driving(); }, 5));
    ASSERT_NE(GuardPanel(), nullptr) << "the main scene has a guard";
    EXPECT_FALSE(GuardPanel()->ActiveInHierarchy());

    ui->SetScreenSizeOverride(720, 1280); // turned upright
    engine.Step(1.0f / 60.0f);
    EXPECT_TRUE(GuardPanel()->ActiveInHierarchy());
    EXPECT_NE(PausedScreen::Instance(), nullptr) << "the attempt waits under the request";
    const double before = Time::TimeSinceStart();
    // The condition never holds, so this steps until the time limit. One frame of running game
    // time, about 0.0167 s, would far exceed the 1e-6 tolerance.
    StepUntil([] { return false; }, 1);
    EXPECT_NEAR(Time::TimeSinceStart(), before, 1e-6) << "no game time passes meanwhile";

    ui->SetScreenSizeOverride(1280, 720); // turned back
    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(GuardPanel()->ActiveInHierarchy());
    EXPECT_NE(PausedScreen::Instance(), nullptr) << "the player resumes when ready";
}

TEST_F(AspectGuardE2ETest, OnTheHallTheRequestComesAndGoesWithoutAPause) {
    TapButton("GameScreen.OnClickBack");
    ASSERT_TRUE(StepUntil([&] { return game->GameState == GameState::Hall; }, 5));
    // Wider than tall, yet still too narrow: 900/800 is 1.125, while 1024/768 below, about 1.33,
    // clears the request.
    ui->SetScreenSizeOverride(900, 800);
    engine.Step(1.0f / 60.0f);
    EXPECT_TRUE(GuardPanel()->ActiveInHierarchy());
    EXPECT_EQ(PausedScreen::Instance(), nullptr) << "no attempt is running on the level list";
    ui->SetScreenSizeOverride(1024, 768);
    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(GuardPanel()->ActiveInHierarchy());
}

} // namespace
