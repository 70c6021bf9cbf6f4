// Keyboard and game controller in the real "Main" scene: the keys must give the
// wheel and the game controller exactly what the equivalent finger gives, and a
// (virtual) game controller's stick steers through the same finger.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "App.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/EventPump.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenSpace.h"
#include "engine/ui/UISystem.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/driving/Bus.h"
#include "game/driving/DesktopControls.h"
#include "game/driving/GameScreen.h"
#include "game/driving/UISteeringWheel.h"
#include "game/screens/FailScreen.h"
#include "game/screens/PausedScreen.h"
#include "game/screens/UIManager.h"
#include "support/GameSession.h"

using namespace bl;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFinger = 1;

struct Sample {
    float input;
    float angle;
    bool holding;
    bool onWheel;
};

// One boot of the game on a fresh profile, stepped by hand.
class Session {
public:
    explicit Session(const std::filesystem::path& dir) {
        gametest::FreshGame(dir);
        engine = std::make_unique<Engine>();
        gametest::AddGameSystems(*engine);
    }
    ~Session() {
        SceneManager::Reset();
        GGame::Game::Reset();
        PersistentStore::SetCurrent(nullptr);
        engine.reset();
        Input::Reset();
    }

    // Loads "Main" and taps to start with a finger, until presses count.
    bool Start() {
        if (!SceneManager::LoadSceneNow("Main").Ok()) return false;
        game = GamePlay::Instance();
        if (!game || !StepUntil([&] { return game->IsStageReady(); }, 10)) return false;
        hud = UIManager::Instance()->GameScreen.Get();
        wheel = hud ? hud->UISteeringWheel.Get() : nullptr;
        controls = GameObject::FindObjectOfType<DesktopControls>();
        GameObject* tap = ButtonFor("GuideScreen.OnClickTapToStart");
        if (!wheel || !controls || !tap) return false;
        const Vec2 px =
            UiScreenToPointer(static_cast<RectTransform*>(tap->transform())->WorldBounds().Center());
        Input::InjectPointerDown(2, px.x, px.y);
        Step();
        Input::InjectPointerUp(2, px.x, px.y);
        return StepUntil([&] { return hud->EngineStarted(); }, 5);
    }
    void Step() { engine->Step(kDt); }
    template <class F> bool StepUntil(F done, double seconds) {
        for (int i = 0; i < int(seconds * 60) && !done(); ++i)
            Step();
        return done();
    }
    Sample Read() const {
        return {wheel->input, wheel->steeringWheelAngle, game->IsHolding(), game->IsHoldingWheel()};
    }
    GameObject* ButtonFor(const char* method) const {
        for (Button* b : UIManager::Instance()->gameObject()->GetComponentsInChildren<Button>())
            for (const auto& a : b->OnClickActions)
                if (a.Method == method && b->IsActiveAndEnabled()) return b->gameObject();
        return nullptr;
    }
    // A point of the hold area where the desktop controls put their finger,
    // `angle` degrees clockwise from up around the wheel's centre.
    Vec2 HoldAreaPixels(float angle) const {
        const Vec3 c = hud->SteeringWheelRectTransform->Position();
        const float r = controls->HoldRadiusFraction * hud->SpeakerRadius *
                        hud->SteeringWheelRectTransform->LossyScale().x;
        const float a = glm::radians(angle);
        return UiScreenToPointer(Vec2(c.x, c.y) + Vec2(std::sin(a), std::cos(a)) * r);
    }

    std::unique_ptr<Engine> engine;
    GamePlay* game = nullptr;
    GameScreen* hud = nullptr;
    UISteeringWheel* wheel = nullptr;
    DesktopControls* controls = nullptr;
};

class DesktopControlsE2ETest : public ::testing::Test {
protected:
    std::filesystem::path Dir(const std::string& run) const {
        return std::filesystem::temp_directory_path() /
               ("busline-desk-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + run);
    }
    void TearDown() override {
        for (const char* run : {"keys", "finger", "pad", "run"})
            std::filesystem::remove_all(Dir(run));
    }
};

// The turn: 10 frames to the right at the finger's rate, back to centre, a rest, 10
// frames to the left, let go of the turn, then of the wheel.
constexpr int kRight = 10;          // 60 degrees at 360 degrees per second
constexpr int kBack = kRight + 3;   // 60 -> 0 at 20 degrees a frame
constexpr int kLeft = kBack + 2;    // left key pressed
constexpr int kLeftUp = kLeft + 10; // -60 degrees
constexpr int kLift = kLeftUp + 2;  // drive key let go
constexpr int kFrames = kLift + 8;

TEST_F(DesktopControlsE2ETest, KeysGiveTheWheelWhatTheEquivalentFingerGives) {
    std::vector<Sample> keys, finger;
    {
        Session s(Dir("keys"));
        ASSERT_TRUE(s.Start());
        const float rate = s.controls->Bindings.TurnRateDegreesPerSecond;
        ASSERT_FLOAT_EQ(rate * kDt, 6.f); // the finger below turns 6 degrees a frame
        Input::InjectKeyDown(Key::Up);
        Input::InjectKeyDown(Key::Right);
        ASSERT_TRUE(s.StepUntil([&] { return s.game->IsHolding(); }, 1));
        for (int h = 0; h < kFrames; ++h) {
            keys.push_back(s.Read());
            if (h + 1 == kRight) Input::InjectKeyUp(Key::Right);
            if (h + 1 == kLeft) Input::InjectKeyDown(Key::Left);
            if (h + 1 == kLeftUp) Input::InjectKeyUp(Key::Left);
            if (h + 1 == kLift) Input::InjectKeyUp(Key::Up);
            s.Step();
        }
    }
    {
        Session s(Dir("finger"));
        ASSERT_TRUE(s.Start());
        // A finger on the hold area level with the centre, circled by hand: 6 degrees
        // a frame while turning, back by the wheel's spring-back step, then lifted.
        const float press = s.controls->PressAngle;
        float turned = 0;
        Vec2 at = s.HoldAreaPixels(press);
        Input::InjectPointerDown(kFinger, at.x, at.y);
        ASSERT_TRUE(s.StepUntil([&] { return s.game->IsHolding(); }, 1));
        for (int h = 0; h < kFrames; ++h) {
            finger.push_back(s.Read());
            const int next = h + 1;
            float moved = turned;
            if (next <= kRight)
                moved = 6.f * next;
            else if (next <= kBack)
                moved = std::max(0.f, turned - 20.f);
            else if (next > kLeft && next <= kLeftUp)
                moved = -6.f * (next - kLeft);
            else if (next > kLeftUp && next <= kLift)
                moved = std::min(0.f, turned + 20.f);
            if (next == kLift + 1) {
                Input::InjectPointerUp(kFinger, at.x, at.y);
            } else if (next <= kLift && moved != turned) {
                turned = moved;
                at = s.HoldAreaPixels(press + turned);
                Input::InjectPointerMove(kFinger, at.x, at.y);
            }
            s.Step();
        }
    }
    ASSERT_EQ(keys.size(), finger.size());
    float peak = 0, trough = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i) + " of the hold");
        EXPECT_EQ(keys[i].input, finger[i].input);
        EXPECT_NEAR(keys[i].angle, finger[i].angle, 1e-3f);
        EXPECT_EQ(keys[i].holding, finger[i].holding);
        EXPECT_EQ(keys[i].onWheel, finger[i].onWheel);
        peak = std::max(peak, keys[i].input);
        trough = std::min(trough, keys[i].input);
    }
    // The script did turn both ways, held on the hold area (not the ring) and let go.
    EXPECT_FLOAT_EQ(peak, 0.22f);
    EXPECT_FLOAT_EQ(trough, -0.22f);
    EXPECT_TRUE(keys.front().holding);
    EXPECT_FALSE(keys.front().onWheel);
    EXPECT_FALSE(keys.back().holding);
    EXPECT_EQ(keys.back().angle, 0.f);
}

// Past a half turn the finger passes the vertical through the centre, where the
// wheel reads a plain circling finger wrongly; the keys still turn it at their rate
// all the way to the lock and back by the spring-back step, as a released wheel.
TEST_F(DesktopControlsE2ETest, KeysReachFullLockAtTheirRateAndComeBackLikeAReleasedWheel) {
    Session s(Dir("run"));
    ASSERT_TRUE(s.Start());
    Input::InjectKeyDown(Key::Up);
    Input::InjectKeyDown(Key::Right);
    ASSERT_TRUE(s.StepUntil([&] { return s.game->IsHolding(); }, 1));
    std::vector<float> expected, seen;
    for (int k = 0; k <= 51; ++k) // 6 degrees a frame up to the 270-degree lock
        expected.push_back(std::min(270.f, 6.f * k));
    for (float a = 250; a > 0; a -= 20) // 14 frames back, as a released wheel
        expected.push_back(a);
    expected.push_back(0);
    for (int k = 1; k <= 50; ++k) // and the other way to the lock
        expected.push_back(std::max(-270.f, -6.f * k));
    for (size_t i = 0; i < expected.size(); ++i) {
        seen.push_back(s.wheel->steeringWheelAngle);
        if (i + 1 == 51) Input::InjectKeyUp(Key::Right);
        if (i + 1 == 65) Input::InjectKeyDown(Key::Left);
        s.Step();
    }
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-2f) << "frame " << i;
    EXPECT_EQ(s.wheel->input, -1.f);
    EXPECT_TRUE(s.game->IsHolding());
}

// With the gentle key held, a turn key turns the wheel part of the way and holds it
// there, steady, for as long as the keys are held; without it the same key goes on
// to full lock, and with it again the wheel comes back to the partial turn.
TEST_F(DesktopControlsE2ETest, TheGentleKeyHoldsASteadyPartialTurn) {
    Session s(Dir("run"));
    ASSERT_TRUE(s.Start());
    Input::InjectKeyDown(Key::Up);
    ASSERT_TRUE(s.StepUntil([&] { return s.game->IsHolding(); }, 1));
    const float lock = s.wheel->steeringWheelMaximumsteerAngle;
    const float gentle = s.controls->Bindings.GentleTurnLock * lock;
    ASSERT_GT(gentle, 0.f);
    ASSERT_LT(gentle, lock);
    auto holdsAt = [&](float angle, int frames) {
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < frames; ++i) {
            s.Step();
            lo = std::min(lo, s.wheel->steeringWheelAngle);
            hi = std::max(hi, s.wheel->steeringWheelAngle);
        }
        EXPECT_NEAR(lo, angle, 0.05f);
        EXPECT_NEAR(hi, angle, 0.05f) << "steady, not creeping or springing back";
        EXPECT_FLOAT_EQ(s.wheel->input, UISteeringWheel::RoundedInput(angle, lock));
    };

    Input::InjectKeyDown(Key::LeftShift);
    Input::InjectKeyDown(Key::Right);
    ASSERT_TRUE(s.StepUntil([&] { return std::abs(s.wheel->steeringWheelAngle - gentle) < 0.05f; }, 1));
    holdsAt(gentle, 120);
    EXPECT_TRUE(s.game->IsHolding());

    Input::InjectKeyUp(Key::LeftShift); // the plain key: on to full lock
    // The angle is built up in float steps: full lock within a rounding error.
    ASSERT_TRUE(s.StepUntil([&] { return s.wheel->steeringWheelAngle >= lock - 1e-3f; }, 1));
    Input::InjectKeyDown(Key::RightShift); // either shift key
    ASSERT_TRUE(s.StepUntil([&] { return std::abs(s.wheel->steeringWheelAngle - gentle) < 0.05f; }, 1));
    holdsAt(gentle, 30);

    Input::InjectKeyUp(Key::Right);
    ASSERT_TRUE(s.StepUntil([&] { return std::abs(s.wheel->steeringWheelAngle) < 0.05f; }, 1))
        << "back to centre: " << s.wheel->steeringWheelAngle;
    Input::InjectKeyDown(Key::Left);
    ASSERT_TRUE(s.StepUntil([&] { return std::abs(s.wheel->steeringWheelAngle + gentle) < 0.05f; }, 1));
    holdsAt(-gentle, 60);
    Input::InjectKeyUp(Key::Left);
    Input::InjectKeyUp(Key::RightShift);
    Input::InjectKeyUp(Key::Up);
    s.Step();
    s.Step();
    EXPECT_FALSE(s.game->IsHolding());
}

TEST_F(DesktopControlsE2ETest, AMousePressTakesTheWheelFromTheKeys) {
    Session s(Dir("run"));
    ASSERT_TRUE(s.Start());
    Input::InjectKeyDown(Key::W);
    ASSERT_TRUE(s.StepUntil([&] { return s.game->IsHolding(); }, 1));
    ASSERT_EQ(s.hud->ActivePointerId, DesktopControls::WheelPointerId);

    // The mouse presses the wheel's ring: its first press holds, the keys' finger lifts.
    const Vec3 c = s.hud->SteeringWheelRectTransform->Position();
    const Vec2 ring = UiScreenToPointer(Vec2(c.x, c.y + 0.7f * s.hud->SteeringWheelRadius));
    Input::InjectPointerDown(Input::MouseId, ring.x, ring.y);
    s.Step();
    EXPECT_TRUE(s.game->IsHolding());
    EXPECT_EQ(s.hud->ActivePointerId, Input::MouseId);
    s.Step(); // the keys' finger is lifted now: the mouse keeps the wheel
    EXPECT_TRUE(s.game->IsHolding());
    EXPECT_TRUE(s.game->IsHoldingWheel());
    EXPECT_EQ(s.hud->ActivePointerId, Input::MouseId);
    EXPECT_FALSE(s.controls->HoldsWheel());
    Input::InjectPointerUp(Input::MouseId, ring.x, ring.y);
    s.Step();
    s.Step();
    // W is still down, but the keys wait for a fresh press before driving again.
    EXPECT_FALSE(s.game->IsHolding());
    Input::InjectKeyUp(Key::W);
    s.Step();
    Input::InjectKeyDown(Key::W);
    EXPECT_TRUE(s.StepUntil([&] { return s.game->IsHolding(); }, 1));
    EXPECT_EQ(s.hud->ActivePointerId, DesktopControls::WheelPointerId);
}

TEST_F(DesktopControlsE2ETest, GearAndPauseKeysPressTheHudButtons) {
    Session s(Dir("run"));
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.game->IsGearD());
    Input::InjectKeyDown(Key::R);
    s.Step();
    Input::InjectKeyUp(Key::R);
    s.StepUntil([&] { return !s.game->IsGearD(); }, 0.2);
    EXPECT_FALSE(s.game->IsGearD());
    Input::InjectKeyDown(Key::Down);
    s.Step();
    Input::InjectKeyUp(Key::Down);
    s.StepUntil([&] { return s.game->IsGearD(); }, 0.2);
    EXPECT_TRUE(s.game->IsGearD());

    Input::InjectKeyDown(Key::Escape);
    s.Step();
    Input::InjectKeyUp(Key::Escape);
    ASSERT_TRUE(s.StepUntil([&] { return PausedScreen::Instance() != nullptr; }, 0.2));
    s.Step();
    EXPECT_EQ(Time::TimeScale(), 0.f);
    // The drive key does not press through the pause screen (nor resume it).
    Input::InjectKeyDown(Key::Up);
    for (int i = 0; i < 10; ++i)
        s.Step();
    EXPECT_NE(PausedScreen::Instance(), nullptr);
    EXPECT_FALSE(s.game->IsHolding());
    Input::InjectKeyUp(Key::Up);
    Input::InjectKeyDown(Key::Return);
    s.Step();
    Input::InjectKeyUp(Key::Return);
    EXPECT_TRUE(s.StepUntil([&] { return PausedScreen::Instance() == nullptr; }, 0.2));
    s.Step();
    EXPECT_EQ(Time::TimeScale(), 1.f);
}

TEST_F(DesktopControlsE2ETest, EnterTakesTheResultScreensWayOn) {
    Session s(Dir("run"));
    ASSERT_TRUE(s.Start());
    // Over the edge of the world: the fall fails the attempt.
    s.game->Bus->transform()->SetPosition({900, 5, 900});
    ASSERT_TRUE(s.StepUntil([&] { return FailScreen::Instance() != nullptr; }, 15));
    // Enter until the screen offers its way on ("No thanks"), as a player would:
    // well before its countdown (5 s) would have moved on by itself.
    int frames = 0;
    while (FailScreen::Instance() && frames < 600) {
        Input::InjectKeyDown(Key::Return);
        s.Step();
        Input::InjectKeyUp(Key::Return);
        s.Step();
        frames += 2;
    }
    EXPECT_LT(frames, 240);
    EXPECT_TRUE(
        s.StepUntil([&] { return s.game->GameState == GameState::Gaming && s.game->IsStageReady(); }, 10));
    EXPECT_EQ(s.game->CurrentLevel(), 1);
    EXPECT_EQ(s.game->Heart(), 3);
}

// The drive key let go while the failure screen is up (the HUD hidden) is not lost:
// after the revive the bus waits for the key; held through it, the key drives on.
TEST_F(DesktopControlsE2ETest, TheDriveKeyLetGoOnTheFailScreenIsNotLostAcrossARevive) {
    for (bool letGo : {true, false}) {
        SCOPED_TRACE(letGo ? "let go on the failure screen" : "held all along");
        Session s(Dir("run"));
        ASSERT_TRUE(s.Start());
        Input::InjectKeyDown(Key::W);
        ASSERT_TRUE(s.StepUntil([&] { return s.game->IsHolding(); }, 1));
        s.game->Bus->transform()->SetPosition({900, 5, 900});
        ASSERT_TRUE(s.StepUntil([&] { return FailScreen::Instance() != nullptr; }, 15));
        if (letGo) Input::InjectKeyUp(Key::W);
        for (int i = 0; i < 10; ++i)
            s.Step();
        s.game->Revive();
        for (int i = 0; i < 10; ++i)
            s.Step();
        ASSERT_EQ(s.game->GameState, GameState::Gaming);
        EXPECT_EQ(s.game->IsHolding(), !letGo);
        EXPECT_EQ(s.wheel->IsPressed(), !letGo);
        EXPECT_EQ(s.controls->HoldsWheel(), !letGo);
        Input::InjectKeyUp(Key::W);
        s.Step();
        s.Step();
        EXPECT_FALSE(s.game->IsHolding());
    }
}

TEST_F(DesktopControlsE2ETest, AVirtualGamepadStickSteersThroughTheWheel) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    struct SdlGuard {
        ~SdlGuard() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
    } guard;
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr) << SDL_GetError();

    float steered = 0;
    bool busSteered = false;
    {
        Session s(Dir("pad"));
        EventPump pump;
        s.engine->System<InputSystem>().SetEventPump(&pump);
        ASSERT_TRUE(s.Start());
        EXPECT_EQ(pump.OpenPadCount(), 1);
        EXPECT_EQ(Input::PadCount(), 1);

        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
        ASSERT_TRUE(s.StepUntil([&] { return s.game->IsHolding(); }, 1));
        EXPECT_EQ(s.hud->ActivePointerId, DesktopControls::WheelPointerId);
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
        s.StepUntil([&] { return s.wheel->input >= 1.f; }, 2);
        steered = s.wheel->input;
        busSteered = s.game->Bus && s.game->IsHolding();

        // Half the stick asks for half the lock.
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -16384);
        s.StepUntil([&] { return s.wheel->input <= -0.3f; }, 2);
        for (int i = 0; i < 30; ++i)
            s.Step();
        const float half = s.wheel->input;
        const float expected = -(0.5f - Input::PadDeadZone()) / (1 - Input::PadDeadZone());
        EXPECT_NEAR(half, expected, 0.02f);

        // Unplugged with the trigger held: the finger lifts, the wheel springs back.
        SDL_JoystickDetachVirtual(device);
        for (int i = 0; i < 20; ++i)
            s.Step();
        EXPECT_EQ(pump.OpenPadCount(), 0);
        EXPECT_FALSE(s.game->IsHolding());
        EXPECT_EQ(s.wheel->input, 0.f);
        s.engine->System<InputSystem>().SetEventPump(nullptr);
    }
    EXPECT_EQ(steered, 1.f);
    EXPECT_TRUE(busSteered);
}

} // namespace
