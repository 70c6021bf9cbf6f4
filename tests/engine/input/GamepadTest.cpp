/*
 * Feeds gamepad events into Input and checks what polling reports: button edges, dead zone,
 * unplugging, observed events and name lookup. The order is inject, BeginFrame, then poll, because
 * queued events take effect when a frame begins. Input is static state shared by the tests, so the
 * fixture resets it on both sides of each one. The last test goes the whole way, from an SDL
 * virtual joystick through EventPump and Input::EventSink to the same polling calls.
 */
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/platform/EventPump.h"

namespace bl {
namespace {

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override {
        // The observer's context may be a vector local to the test body, which is gone by now.
        // Leaving it installed would let a later event write through a dangling pointer.
        Input::SetEventObserver(nullptr, nullptr);
        Input::Reset();
    }
};

TEST_F(GamepadTest, ButtonsHaveEdgesPerPadAndForAnyPad) {
    // Pad 1 is used rather than 0 so that a query without a pad number has to look past the first
    // slot.
    Input::InjectPadButton(1, PadButton::A, true);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::A));
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::A, 1));
    EXPECT_FALSE(Input::GetPadButton(PadButton::A, 0));
    EXPECT_FALSE(Input::GetPadButton(PadButton::B));
    // No new event arrives before this frame, so the button stays held while its down edge
    // expires.
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetPadButton(PadButton::A));
    EXPECT_FALSE(Input::GetPadButtonDown(PadButton::A));
    Input::InjectPadButton(1, PadButton::A, false);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetPadButtonUp(PadButton::A, 1));
    EXPECT_FALSE(Input::GetPadButton(PadButton::A));
}

TEST_F(GamepadTest, AxesLoseTheDeadZoneAndStillReachFullTravel) {
    // Travel beyond the dead zone is stretched back to the full range: (0.6 - 0.2) / (1 - 0.2) =
    // 0.5. Cutting without stretching would make 1 read as 0.8. A raw value on the edge, such as
    // -0.2, reads as 0, and 1.7 is limited to 1.
    Input::SetPadDeadZone(0.2f);
    struct Case {
        PadAxis axis;
        float raw, polled;
    } cases[] = {
        {PadAxis::LeftX, 0.15f, 0.f},        {PadAxis::LeftX, -0.2f, 0.f}, {PadAxis::LeftX, 0.6f, 0.5f},
        {PadAxis::LeftX, -1.f, -1.f},        {PadAxis::LeftY, 1.7f, 1.f},  {PadAxis::TriggerRight, 1.f, 1.f},
        {PadAxis::TriggerRight, -0.8f, 0.f}, // triggers do not go below rest
    };
    for (const Case& c : cases) {
        Input::InjectPadAxis(0, c.axis, c.raw);
        Input::BeginFrame();
        EXPECT_NEAR(Input::GetPadAxis(c.axis, 0), c.polled, 1e-5f) << c.raw;
    }
    // AnyPad reads the pad pushed furthest.
    Input::InjectPadAxis(0, PadAxis::LeftX, 0.3f);
    // The pads are compared by magnitude and the sign is kept: pad 0 gives (0.3 - 0.2) / 0.8 =
    // 0.125, pad 2 gives -(0.9 - 0.2) / 0.8 = -0.875. A plain maximum would pick pad 0.
    Input::InjectPadAxis(2, PadAxis::LeftX, -0.9f);
    Input::BeginFrame();
    EXPECT_NEAR(Input::GetPadAxis(PadAxis::LeftX), -0.875f, 1e-5f);
}

TEST_F(GamepadTest, AnUnpluggedPadLetsGoOfWhatItHeld) {
    Input::InjectPadAdded(0);
    Input::InjectPadButton(0, PadButton::X, true);
    Input::InjectPadAxis(0, PadAxis::TriggerRight, 1.f);
    Input::BeginFrame();
    EXPECT_TRUE(Input::PadConnected(0));
    EXPECT_EQ(Input::PadCount(), 1);
    // No button or axis event comes with the removal, so the removal itself has to produce the up
    // edge and bring the trigger to rest. Otherwise X would stay held with no pad to release it.
    Input::InjectPadRemoved(0);
    Input::BeginFrame();
    EXPECT_FALSE(Input::PadConnected(0));
    EXPECT_TRUE(Input::GetPadButtonUp(PadButton::X));
    EXPECT_FALSE(Input::GetPadButton(PadButton::X));
    EXPECT_EQ(Input::GetPadAxis(PadAxis::TriggerRight), 0.f);
    // Events for slots beyond the table are ignored.
    Input::InjectPadButton(Input::MaxPads, PadButton::A, true);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetPadButton(PadButton::A));
}

TEST_F(GamepadTest, RecordingsSeePadEventsButNotDerivedPointers) {
    std::vector<InputEvent> seen;
    // The callback comes with a separate context pointer, so the lambda captures nothing and
    // reaches the vector through ctx. The vector must outlive its use as context.
    Input::SetEventObserver(
        [](void* ctx, const InputEvent& e) { static_cast<std::vector<InputEvent>*>(ctx)->push_back(e); },
        &seen);
    Input::InjectPadButton(1, PadButton::Start, true);
    // Ids from FirstDerivedPointerId on are withheld from the observer, so two of these three
    // events are recorded.
    Input::InjectPointerDown(Input::FirstDerivedPointerId, 10, 20);
    Input::InjectPointerDown(3, 5, 5);
    Input::BeginFrame();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, InputEvent::PadButtonDown);
    EXPECT_EQ(seen[0].pad, 1);
    EXPECT_EQ(seen[0].id, static_cast<int>(PadButton::Start));
    EXPECT_EQ(seen[1].id, 3);
    // The derived pointer is there all the same.
    EXPECT_TRUE(Input::GetPointerDown(Input::FirstDerivedPointerId));

    // A recorded pad event injected as it was has the same effect.
    Input::Reset();
    // Input was just reset, so the press can come from nowhere but the recorded event, which must
    // carry both pad and button.
    Input::Inject(seen[0]);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetPadButton(PadButton::Start, 1));
}

TEST_F(GamepadTest, NamesAsSdlSpellsThem) {
    std::int32_t key = 0;
    EXPECT_TRUE(KeyFromName("W", key));
    // SDL's keycode for a letter key is the lower-case character, although the key's name is
    // written "W".
    EXPECT_EQ(key, SDLK_w);
    EXPECT_TRUE(KeyFromName("Keypad Enter", key));
    EXPECT_EQ(key, SDLK_KP_ENTER);
    EXPECT_TRUE(KeyFromName("up", key));
    EXPECT_EQ(key, SDLK_UP);
    // A near miss of "Up" must fail rather than match part of a name.
    EXPECT_FALSE(KeyFromName("Uup", key));
    EXPECT_FALSE(KeyFromName("", key));
    PadButton b{};
    EXPECT_TRUE(PadButtonFromName("START", b));
    EXPECT_EQ(b, PadButton::Start);
    // "leftx" is a valid SDL name, but for an axis, so the button lookup has to refuse it.
    EXPECT_FALSE(PadButtonFromName("leftx", b));
    PadAxis a{};
    EXPECT_TRUE(PadAxisFromName("righttrigger", a));
    EXPECT_EQ(a, PadAxis::TriggerRight);
    // Far longer than a real axis name, to check that length alone does no harm and the lookup
    // just fails.
    EXPECT_FALSE(PadAxisFromName(std::string(100, 'a'), a));
}

// SDL's virtual joystick stands in for a plugged-in controller.
TEST_F(GamepadTest, ThePumpOpensAControllerAndDeliversItsInput) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    {
        // The inner block ends the pump's life before SDL_QuitSubSystem shuts down the subsystem
        // whose controllers it opened.
        EventPump pump;
        const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                                     SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        // SDL's virtual setters take an SDL_Joystick handle, so the test opens its own beside the
        // one the pump uses.
        SDL_Joystick* stick = SDL_JoystickOpen(device);
        ASSERT_NE(stick, nullptr);
        pump.Pump(Input::EventSink());
        Input::BeginFrame();
        EXPECT_EQ(pump.OpenPadCount(), 1);
        EXPECT_TRUE(Input::PadConnected(0));

        SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
        // A signed 16-bit axis reaches one step further below zero than above. Dividing by 32767
        // alone would give about -1.00003, while the polled value must be exactly -1.
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
        pump.Pump(Input::EventSink());
        Input::BeginFrame();
        EXPECT_TRUE(Input::GetPadButtonDown(PadButton::A, 0));
        EXPECT_EQ(Input::GetPadAxis(PadAxis::LeftX, 0), -1.f);

        // Button A is still down here, so the up edge checked below has to come from the
        // unplugging.
        SDL_JoystickDetachVirtual(device);
        pump.Pump(Input::EventSink());
        Input::BeginFrame();
        EXPECT_EQ(pump.OpenPadCount(), 0);
        EXPECT_FALSE(Input::PadConnected(0));
        EXPECT_TRUE(Input::GetPadButtonUp(PadButton::A));
        SDL_JoystickClose(stick);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

} // namespace
} // namespace bl
