/*
 * Turns the game's vibration calls into device pulses, dropped when the user's vibration setting
 * is off. Three of the calls share one light pulse, one asks VibratorAndroid for a pulse of its
 * own, and Vibrate uses the engine's plain vibration.
 */
#include "game/driving/Vibrator.h"

#include "engine/platform/Device.h"
#include "game/core/Game.h"
#include "game/core/User.h"
#include "game/driving/VibratorAndroid.h"

namespace {
// The engine's plain device vibration, about as long as a phone's default buzz.
constexpr int kPlainVibrationMs = 400;

// Read at each call, so a changed setting applies to the next pulse.
bool SwitchOn() {
    return GGame::Game::User().VibratorEnable.Value();
}

void LightPulse() {
    if (!SwitchOn()) return;
    VibratorAndroid* device = VibratorAndroid::Instance();
    if (device && device->IsReady()) device->PlayLightShake();
}
} // namespace

void Vibrator::VibratorMedium() {
    LightPulse();
}
void Vibrator::VibratorLight() {
    LightPulse();
}
void Vibrator::ImpactLight() {
    LightPulse();
}

void Vibrator::VibratorDraw() {
    if (!SwitchOn()) return;
    if (VibratorAndroid* device = VibratorAndroid::Instance()) device->Vibrator(5, 25);
}

void Vibrator::Vibrate() {
    if (SwitchOn()) bl::Device::Vibrate(kPlainVibrationMs);
}
