/*
 * Drives Input with injected events and SDL events and checks what a frame gets to see. Events are
 * queued until BeginFrame, which turns them into held state, press and release edges that last one
 * frame, and per-frame deltas. The tests therefore inject first, start a frame, then ask. Later
 * ones send events through EventPump and its sink, and through an Engine whose InputSystem starts
 * the frames. Input is static, so the fixture resets it around each test.
 */
#include "engine/input/Input.h"

#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/ApplicationPause.h"
#include "engine/platform/EventPump.h"

namespace bl {
namespace {

// Events become visible at the next BeginFrame; Frame() reads as "the next frame
// starts now".
void Frame() {
    Input::BeginFrame();
}

class InputTest : public ::testing::Test {
protected:
    // Reset before as well as after, so a test does not depend on what ran earlier in the same
    // process.
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

TEST_F(InputTest, EventsWaitForTheNextFrame) {
    Input::InjectPointerDown(1, 5, 5);
    Input::InjectKeyDown(Key::Space);
    EXPECT_FALSE(Input::GetPointer(1));
    EXPECT_FALSE(Input::GetKey(Key::Space));
    Frame();
    EXPECT_TRUE(Input::GetPointerDown(1));
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
}

TEST_F(InputTest, TapWithinOneFrameReportsBothEdgesThenDisappears) {
    Input::InjectPointerDown(1, 100, 200);
    Input::InjectPointerUp(1, 104, 203);
    Frame();

    // A pointer that went up stays listed for that one frame, so the tap can still be seen; the
    // next frame drops it.
    ASSERT_EQ(Input::PointerCount(), 1);
    const Pointer& p = Input::PointerAt(0);
    EXPECT_TRUE(p.PressedThisFrame);
    EXPECT_TRUE(p.ReleasedThisFrame);
    EXPECT_FALSE(p.Held);
    // Tells a tap from a release followed by a new press: both set the two edges within one frame,
    // and only the order differs.
    EXPECT_FALSE(p.ReleasedBeforePressed);
    EXPECT_EQ(p.PressPosition, Vec2(100, 200));
    EXPECT_EQ(p.Position, Vec2(104, 203));
    EXPECT_TRUE(Input::GetPointerDown(1));
    EXPECT_TRUE(Input::GetPointerUp(1));
    EXPECT_FALSE(Input::GetPointer(1));

    Frame();
    EXPECT_EQ(Input::PointerCount(), 0);
    EXPECT_FALSE(Input::GetPointerDown(1));
    EXPECT_FALSE(Input::GetPointerUp(1));
}

TEST_F(InputTest, HeldPointerKeepsStateAcrossFramesAndDeltaIsPerFrame) {
    Input::InjectPointerDown(0, 10, 10);
    Frame();
    EXPECT_EQ(Input::FindPointer(0)->Delta, Vec2(0, 0)) << "a fresh press must not jump";

    Input::InjectPointerMove(0, 15, 10);
    Input::InjectPointerMove(0, 20, 4);
    Frame();
    const Pointer* p = Input::FindPointer(0);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->PressedThisFrame);
    EXPECT_TRUE(p->Held);
    // Both moves of the frame add up: from (10, 10) to (20, 4) is (10, -6). The press position
    // does not move along.
    EXPECT_EQ(p->Delta, Vec2(10, -6));
    EXPECT_EQ(p->PressPosition, Vec2(10, 10));

    Frame();
    // A frame without events must clear the delta, or a resting finger would seem to keep moving.
    EXPECT_EQ(Input::FindPointer(0)->Delta, Vec2(0, 0));
    EXPECT_TRUE(Input::GetPointer(0));
    Input::InjectPointerUp(0, 25, 4);
    Frame();
    EXPECT_TRUE(Input::GetPointerUp(0));
    // The release carries a position too, and the last stretch from (20, 4) to (25, 4) counts as
    // movement.
    EXPECT_EQ(Input::FindPointer(0)->Delta, Vec2(5, 0));
    EXPECT_EQ(Input::MousePosition(), Vec2(25, 4));
}

TEST_F(InputTest, MultiplePointersAreIndependent) {
    Input::InjectPointerDown(1, 1, 1);
    Input::InjectPointerDown(2, 2, 2);
    Frame();
    EXPECT_EQ(Input::PointerCount(), 2);
    EXPECT_EQ(Input::PrimaryPointer()->Id, 1);

    Input::InjectPointerMove(2, 50, 50);
    Input::InjectPointerUp(1, 1, 1);
    Frame();
    EXPECT_TRUE(Input::GetPointerUp(1));
    EXPECT_FALSE(Input::GetPointerUp(2));
    EXPECT_TRUE(Input::GetPointer(2));
    EXPECT_EQ(Input::FindPointer(1)->Delta, Vec2(0, 0));
    // From (2, 2) to (50, 50); the other pointer's release in the same frame does not disturb it.
    EXPECT_EQ(Input::FindPointer(2)->Delta, Vec2(48, 48));
    EXPECT_EQ(Input::PrimaryPointer()->Id, 2) << "primary is the earliest pointer still held";

    Frame();
    ASSERT_EQ(Input::PointerCount(), 1);
    EXPECT_EQ(Input::PointerAt(0).Id, 2);
    // AnyPointerDown asks for a press in this frame, AnyPointerHeld for a pointer that is still
    // down.
    EXPECT_FALSE(Input::AnyPointerDown());
    EXPECT_TRUE(Input::AnyPointerHeld());

    // A lifted id can be reused by the next finger.
    Input::InjectPointerDown(1, 7, 7);
    Frame();
    EXPECT_TRUE(Input::GetPointerDown(1));
    EXPECT_TRUE(Input::AnyPointerDown());
}

TEST_F(InputTest, ReleaseThenPressInOneFrameIsOrderedAndStaysHeld) {
    Input::InjectPointerDown(3, 0, 0);
    Frame();
    // The up ends the old press and the down begins a new one under the same id, so the pointer
    // must come out held and with the new press position.
    Input::InjectPointerUp(3, 0, 0);
    Input::InjectPointerDown(3, 30, 40);
    Frame();
    const Pointer* p = Input::FindPointer(3);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->ReleasedThisFrame);
    EXPECT_TRUE(p->PressedThisFrame);
    EXPECT_TRUE(p->ReleasedBeforePressed);
    EXPECT_TRUE(p->Held);
    EXPECT_EQ(p->PressPosition, Vec2(30, 40));
    Frame();
    EXPECT_TRUE(Input::GetPointer(3));
}

TEST_F(InputTest, StrayEventsDoNotCreatePointers) {
    // An up for an id that is not down has nothing to end and is dropped. A move without a press
    // only updates the mouse position.
    Input::InjectPointerUp(4, 1, 1);
    Input::InjectPointerMove(0, 9, 8); // mouse hover
    Frame();
    EXPECT_EQ(Input::PointerCount(), 0);
    EXPECT_EQ(Input::MousePosition(), Vec2(9, 8));
    Input::InjectPointerDown(4, 1, 1);
    Input::InjectPointerDown(4, 5, 1); // lost up: counts as a move
    Frame();
    EXPECT_EQ(Input::PointerCount(), 1);
    // The second down moves the pointer but starts no new press, so the press position stays at
    // the first one.
    EXPECT_EQ(Input::FindPointer(4)->PressPosition, Vec2(1, 1));
    EXPECT_EQ(Input::FindPointer(4)->Position, Vec2(5, 1));
}

TEST_F(InputTest, TooManyPointersAreDroppedAndLoggedOnce) {
    LogCapture log;
    // Three more than fit. Ids start at 100, so 100 + MaxPointers is the first that finds no room;
    // the ones already down stay, and the three drops share one log line.
    for (int i = 0; i < Input::MaxPointers + 3; ++i)
        Input::InjectPointerDown(100 + i, 0, 0);
    Frame();
    EXPECT_EQ(Input::PointerCount(), Input::MaxPointers);
    EXPECT_FALSE(Input::GetPointer(100 + Input::MaxPointers));
    EXPECT_EQ(log.Count("pointers down at once"), 1);
}

// One parameter set for the key tests; the name becomes the last part of the test's name and so
// may hold only letters, digits and underscores.
struct KeyCase {
    const char* name;
    std::int32_t key;
};

class InputKeyTest : public InputTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(InputKeyTest, EdgesLastOneFrameAndRepeatIsNoNewPress) {
    const std::int32_t k = GetParam().key;
    Input::InjectKeyDown(k);
    Frame();
    EXPECT_TRUE(Input::GetKey(k));
    EXPECT_TRUE(Input::GetKeyDown(k));
    EXPECT_FALSE(Input::GetKeyUp(k));

    // The system's key repeat keeps the key held but must not look like a second press.
    Input::InjectKeyDown(k, /*repeat=*/true);
    Frame();
    EXPECT_TRUE(Input::GetKey(k));
    EXPECT_FALSE(Input::GetKeyDown(k));

    Input::InjectKeyUp(k);
    Frame();
    EXPECT_FALSE(Input::GetKey(k));
    EXPECT_TRUE(Input::GetKeyUp(k));

    Frame();
    EXPECT_FALSE(Input::GetKeyUp(k));
    Input::InjectKeyDown(k);
    Input::InjectKeyUp(k);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(k)) << "a press and release within one frame keeps both edges";
    EXPECT_TRUE(Input::GetKeyUp(k));
    EXPECT_FALSE(Input::GetKey(k));
}

// Space and the letter have character codes as keycodes, while the arrow and F11 carry SDL's
// scancode bit, so both ranges are covered.
INSTANTIATE_TEST_SUITE_P(Keys, InputKeyTest,
                         ::testing::Values(KeyCase{"Space", SDLK_SPACE}, KeyCase{"Letter", SDLK_r},
                                           KeyCase{"Arrow", SDLK_LEFT}, KeyCase{"Function", SDLK_F11}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, KeysAreDistinctAndEnumMatchesKeycode) {
    Input::InjectKeyDown(Key::Left);
    Frame();
    EXPECT_TRUE(Input::GetKey(SDLK_LEFT));
    EXPECT_FALSE(Input::GetKey(Key::Right));
    EXPECT_FALSE(Input::GetKey(Key::Up));
    // Without the scancode bit SDLK_LEFT is 80, the code of the character 'P'. Dropping that bit
    // when storing keys would mix the two up.
    EXPECT_FALSE(Input::GetKey(SDLK_LEFT & ~SDLK_SCANCODE_MASK)) << "scancode keys must not alias characters";
}

TEST_F(InputTest, PlatformEventsArriveThroughTheSink) {
    EventPump pump;
    // Zeroed first, so fields the test does not set hold no leftover values.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
    e.button.x = 120;
    e.button.y = 80;
    // The pump translates the SDL event and passes it to the sink, which queues it like an
    // injected one; it too waits for the next frame.
    pump.Dispatch(e, Input::EventSink());
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_ESCAPE;
    pump.Dispatch(k, Input::EventSink());
    SDL_Event q{};
    q.type = SDL_QUIT;
    pump.Dispatch(q, Input::EventSink());
    Frame();
    EXPECT_TRUE(Input::GetPointerDown(Input::MouseId));
    EXPECT_EQ(Input::FindPointer(Input::MouseId)->Position, Vec2(120, 80));
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::QuitRequested());
}

// Alt-tab with the mouse button (or a finger) down: the release may go to another
// window, so losing focus lets go of what is held, once; the late release that may
// still arrive after coming back changes nothing, and a new press is a new press.
TEST_F(InputTest, LosingFocusReleasesTheHeldMouseAndFingers) {
    EventPump pump;
    // Takes the event by value, so the same event can be sent again later.
    auto send = [&](SDL_Event e) { pump.Dispatch(e, Input::EventSink()); };
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 120;
    down.button.y = 80;
    send(down);
    // Moves away from the press at (120, 80), so that the release caused by the focus loss can be
    // told to use the last position and not the first.
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 150;
    move.motion.y = 90;
    send(move);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    // SDL's finger id is arbitrary; the finger shows up as pointer 1, apart from the mouse.
    finger.tfinger.fingerId = 77;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.5f;
    send(finger);
    Frame();
    ASSERT_TRUE(Input::GetPointer(Input::MouseId));
    ASSERT_TRUE(Input::GetPointer(1));

    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    send(lost);
    Frame();
    EXPECT_TRUE(Input::GetPointerUp(Input::MouseId));
    EXPECT_EQ(Input::FindPointer(Input::MouseId)->Position, Vec2(150, 90)) << "released where it was";
    EXPECT_TRUE(Input::GetPointerUp(1));
    EXPECT_FALSE(Input::AnyPointerHeld());
    send(lost); // a second loss has nothing left to release
    Frame();
    EXPECT_EQ(Input::PointerCount(), 0);

    // A copy with only the type changed, so the late release matches the earlier press in button
    // and position.
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    send(up);
    SDL_Event fingerUp = finger;
    fingerUp.type = SDL_FINGERUP;
    send(fingerUp);
    Frame();
    EXPECT_EQ(Input::PointerCount(), 0) << "the late releases find nothing held";
    send(down);
    Frame();
    EXPECT_TRUE(Input::GetPointerDown(Input::MouseId));
    // The fixture resets only Input, so what the focus loss may have left in ApplicationPause is
    // cleared here.
    ApplicationPause::Reset();
}

// What a behaviour sees in Update, frame by frame.
class PointerProbe : public Behaviour {
public:
    std::vector<std::string> seen;

protected:
    void Update() override {
        // The words are added in a fixed order whatever the order of events, and an entry is
        // stored even when nothing happened, so the index in seen is the number of the frame.
        std::string s;
        if (Input::GetPointerDown(1)) s += "down ";
        if (Input::GetPointer(1)) s += "held ";
        if (Input::GetPointerUp(1)) s += "up ";
        seen.push_back(s);
    }
};

TEST_F(InputTest, EngineFramesSeeEventsInjectedBetweenThem) {
    Engine engine;
    // The test never calls BeginFrame itself; with this system in place each Step does so before
    // the behaviours update.
    engine.System<InputSystem>();
    auto* probe = GameObject::Create("Probe")->AddComponent<PointerProbe>();
    engine.Step(1.0f / 60);
    Input::InjectPointerDown(1, 10, 10);
    engine.Step(1.0f / 60);
    engine.Step(1.0f / 60);
    Input::InjectPointerUp(1, 10, 10);
    engine.Step(1.0f / 60);
    Input::InjectPointerDown(1, 10, 10);
    Input::InjectPointerUp(1, 10, 10);
    engine.Step(1.0f / 60);
    engine.Step(1.0f / 60);
    // Six steps give six entries. The press is seen once as "down held", then as "held" and at
    // last as "up"; the tap between two steps gives "down up" without ever being held, and the
    // last frame is quiet again.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"", "down held ", "held ", "up ", "down up ", ""}));
}

} // namespace
} // namespace bl
