// The steering wheel driven by injected pointer events, as a finger would: the
// direction of a turn on screen, the dead zone, the clamp, the locks, the rounding
// and the spring-back.
#include <cmath>
#include <vector>

#include "HudTestSupport.h"
#include "game/driving/UISteeringWheel.h"

namespace {

class WheelTest : public hudtest::HudStage {
protected:
    void SetUp() override {
        HudStage::SetUp();
        bl::GameObject* go = bl::GameObject::Create("Wheel", root->transform());
        auto* rt = go->AddComponent<bl::RectTransform>();
        rt->SetLayout({0, 0}, {0, 0}, {0.5f, 0.5f}, {340, 340}, {300, 300});
        bl::GameObject* rim = bl::GameObject::Create("Rim", go->transform());
        rim->AddComponent<bl::RectTransform>()->SetSizeDelta({340, 340});
        top = bl::GameObject::Create("Top", rim->transform())->AddComponent<bl::RectTransform>();
        top->SetAnchoredPosition({0, 150});
        wheel = go->AddComponent<UISteeringWheel>();
        wheel->rectTransform = rim->GetComponent<bl::RectTransform>();
        wheel->PointerId = 1;
        ui->LayoutNow();
        Frames(1);
        centre = Centre(*rt);
    }

    bl::Vec2 OnCircle(float degreesFromTop, float radius = 120) const {
        const float a = glm::radians(degreesFromTop);
        return centre + radius * bl::Vec2(std::sin(a), std::cos(a)); // clockwise as the angle grows
    }
    // Grabs the wheel at `fromDeg` and moves the finger by `stepDeg` per frame.
    void Turn(float fromDeg, float stepDeg, int steps, float radius = 120) {
        Down(OnCircle(fromDeg, radius));
        Frames(1);
        wheel->OnPress();
        for (int i = 1; i <= steps; ++i) {
            Move(OnCircle(fromDeg + stepDeg * float(i), radius));
            Frames(1);
        }
    }

    // The image's rotation about the screen axis, degrees in (-180, 180].
    float ImageRoll() const { return bl::DeltaAngle(0, wheel->rectTransform->LocalEulerAngles().z); }

    UISteeringWheel* wheel = nullptr;
    bl::RectTransform* top = nullptr;
    bl::Vec2 centre{0};
};

TEST_F(WheelTest, CirclingClockwiseOnScreenSteersRightAndShowsClockwise) {
    struct Case {
        float step; // degrees per frame, positive = clockwise on screen
        float sign;
    };
    for (const Case c : {Case{10, 1}, Case{-10, -1}}) {
        SCOPED_TRACE(c.step);
        wheel->OnRelease();
        wheel->steeringWheelAngle = 0;
        Frames(1);
        // A quarter turn inside one half of the wheel.
        Turn(c.sign > 0 ? 5 : 95, c.step, 9);
        EXPECT_NEAR(wheel->steeringWheelAngle, 90 * c.sign, 0.01f);
        EXPECT_FLOAT_EQ(wheel->input, 0.33f * c.sign);
        // The wheel's top mark has moved to the side the wheel turned to.
        EXPECT_GT((top->Position().x - centre.x) * c.sign, 100);
        // Round and round: the clamp holds at full lock.
        for (int i = 10; i <= 40; ++i) {
            Move(OnCircle((c.sign > 0 ? 5 : 95) + c.step * float(i)));
            Frames(1);
        }
        EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 270 * c.sign);
        EXPECT_FLOAT_EQ(wheel->input, 1 * c.sign);
        Up(OnCircle(0));
        Frames(1);
    }
}

TEST_F(WheelTest, AFingerInsideTheDeadZoneDoesNotTurnTheWheel) {
    Turn(0, 30, 12, 4.5f); // a full circle 4.5 px from the centre
    EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 0);
    EXPECT_FLOAT_EQ(wheel->input, 0);
    // Leaving the dead zone turns from where the finger is, not from where it was.
    Move(OnCircle(0));
    Frames(1);
    Move(OnCircle(20));
    Frames(1);
    EXPECT_NEAR(wheel->steeringWheelAngle, 20, 0.01f);
}

TEST_F(WheelTest, GrabbingDoesNotTurnAndReleasingSpringsBack) {
    Turn(40, 0, 3);
    EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 0);
    EXPECT_TRUE(wheel->IsPressed());
    wheel->OnRelease();
    EXPECT_FALSE(wheel->IsPressed());
}

TEST_F(WheelTest, DirectionLocksAndTheTurnSwitch) {
    AddGamePlay();
    game->CannotTurRight = true;
    Turn(5, 10, 9);
    EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 0);
    EXPECT_FLOAT_EQ(wheel->input, 0);
    for (int i = 1; i <= 9; ++i) { // back anticlockwise
        Move(OnCircle(95 - 10 * float(i)));
        Frames(1);
    }
    EXPECT_NEAR(wheel->steeringWheelAngle, -90, 0.01f);
    wheel->OnRelease();
    Up(OnCircle(5));
    Frames(20);

    game->CannotTurRight = false;
    game->CannotTurnLeft = true;
    Turn(95, -10, 9);
    EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 0);
    wheel->OnRelease();
    Up(OnCircle(5));
    Frames(1);

    // Without CanTurn a press does not grab: a turned wheel keeps springing back.
    game->CannotTurnLeft = false;
    game->CanTurn = false;
    wheel->steeringWheelAngle = 45;
    Turn(5, 10, 3);
    EXPECT_FALSE(wheel->IsPressed());
    EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 0); // 25, 5, 0, 0
}

TEST_F(WheelTest, InputIsTheAngleInHundredthsRoundedHalfToEven) {
    struct Case {
        float angle, maximum, input;
    };
    for (const Case c : {Case{33.75f, 270, 0.12f}, Case{101.25f, 270, 0.38f}, Case{-33.75f, 270, -0.12f},
                         Case{12.5f, 100, 0.12f}, Case{13.5f, 100, 0.14f}, Case{-12.5f, 100, -0.12f},
                         Case{-13.5f, 100, -0.14f}, Case{12.49f, 100, 0.12f}, Case{12.51f, 100, 0.13f},
                         Case{270, 270, 1}, Case{-270, 270, -1}, Case{0, 270, 0}})
        EXPECT_FLOAT_EQ(UISteeringWheel::RoundedInput(c.angle, c.maximum), c.input)
            << c.angle << "/" << c.maximum;
}

TEST_F(WheelTest, AReleasedWheelReturnsAFixedStepPerFrame) {
    struct Case {
        float start;
        std::vector<float> frames; // angle after each frame
    };
    std::vector<float> fromFullLock;
    for (float a = 250; a > 0; a -= 20)
        fromFullLock.push_back(a);
    fromFullLock.push_back(0); // 10 < 20 snaps: 14 frames in all
    for (const Case& c :
         {Case{15, {0}}, Case{45, {25, 5, 0}}, Case{-45, {-25, -5, 0}}, Case{270, fromFullLock}}) {
        SCOPED_TRACE(c.start);
        wheel->steeringWheelAngle = c.start;
        std::vector<float> seen;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            Frames(1);
            seen.push_back(wheel->steeringWheelAngle);
        }
        EXPECT_EQ(seen, c.frames);
    }
    // The snapping frame leaves the image where it was; the next one straightens it.
    wheel->steeringWheelAngle = 45;
    Frames(2);
    EXPECT_NEAR(ImageRoll(), -5, 0.01f);
    Frames(1);
    EXPECT_NEAR(ImageRoll(), -5, 0.01f);
    Frames(1);
    EXPECT_NEAR(ImageRoll(), 0, 0.01f);
}

TEST_F(WheelTest, ShowingTheWheelAgainCentresIt) {
    Turn(5, 10, 6);
    ASSERT_GT(wheel->steeringWheelAngle, 50);
    wheel->gameObject()->SetActive(false);
    wheel->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(wheel->steeringWheelAngle, 0);
    EXPECT_FALSE(wheel->IsPressed());
    EXPECT_NEAR(ImageRoll(), 0, 0.01f);
}

} // namespace
