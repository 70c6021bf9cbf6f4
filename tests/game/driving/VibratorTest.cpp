// Haptics: the light pulse's 0.15 s readiness cycle and the vibration switch.
#include "game/driving/Vibrator.h"
#include "DrivingTestSupport.h"
#include "engine/platform/Device.h"
#include "game/core/User.h"
#include "game/driving/VibratorAndroid.h"

using namespace bl;

namespace {

// Calls the static haptics functions with one device component in the scene and counts what
// reaches the platform. The device's vibration counter is read once in SetUp, and each test works
// with the difference.
class VibratorTest : public drivingtest::Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        device = GameObject::Create("VibratorAndroid")->AddComponent<VibratorAndroid>();
        Frames(1);
        m_base = Device::VibrationCount();
    }
    int Pulses() const { return Device::VibrationCount() - m_base; }

    VibratorAndroid* device = nullptr;

private:
    int m_base = 0;
};

// The call at 0.1 s falls inside the 0.15 s cycle and is dropped. It does not restart the cycle
// either: if it did, the device would not be ready until 0.25 s and the call at 0.2 s would fail
// too.
TEST_F(VibratorTest, AtMostOneLightPulsePerReadinessCycle) {
    struct Moment {
        double at; // seconds after the first call
        int pulses;
    };
    double now = 0;
    for (const Moment m : {Moment{0, 1}, Moment{0.1, 1}, Moment{0.2, 2}}) {
        Seconds(m.at - now);
        now = m.at;
        Vibrator::VibratorMedium();
        EXPECT_EQ(Pulses(), m.pulses) << "at " << m.at;
    }
    EXPECT_FALSE(device->IsReady());
    Seconds(0.16);
    EXPECT_TRUE(device->IsReady());
    // The other names are the same pulse.
    Vibrator::VibratorLight();
    Seconds(0.16);
    Vibrator::ImpactLight();
    EXPECT_EQ(Pulses(), 4);
}

TEST_F(VibratorTest, TheSwitchOffSilencesEverythingAndKeepsReadiness) {
    GGame::Game::User().VibratorEnable.SetValue(false);
    Vibrator::VibratorMedium();
    Vibrator::VibratorDraw();
    Vibrator::Vibrate();
    EXPECT_EQ(Pulses(), 0);
    EXPECT_TRUE(device->IsReady());

    GGame::Game::User().VibratorEnable.SetValue(true);
    Vibrator::VibratorDraw(); // its own pattern, outside the readiness cycle
    EXPECT_TRUE(device->IsReady());
    Vibrator::Vibrate();
    Vibrator::VibratorHeavy();
    Vibrator::VibrateDefault();
    EXPECT_EQ(Pulses(), 2);
    // ShowLightShake ignores the switch but not readiness.
    GGame::Game::User().VibratorEnable.SetValue(false);
    // No time passes between these calls. The first still finds the device ready, and the second
    // is refused, so the count goes from 2 to 3.
    device->ShowLightShake();
    device->ShowLightShake();
    EXPECT_EQ(Pulses(), 3);
}

TEST_F(VibratorTest, ASecondComponentRemovesItselfAndTheFirstSurvivesLoads) {
    auto* second = GameObject::Create("VibratorAndroid2");
    second->AddComponent<VibratorAndroid>();
    Frames(1);
    EXPECT_EQ(VibratorAndroid::Instance(), device);
    EXPECT_EQ(GameObject::Find("VibratorAndroid2"), nullptr);
    EXPECT_EQ(device->gameObject()->scene(), engine->PersistentScene());
}

} // namespace
