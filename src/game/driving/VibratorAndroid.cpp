#include "game/driving/VibratorAndroid.h"

#include "engine/core/Transform.h"
#include "engine/platform/Device.h"

namespace {
// The light pulse of the phone's pattern [15, 30]: 15 ms pause, 30 ms vibration.
constexpr int kLightPulseMs = 30;
} // namespace

void VibratorAndroid::Awake() {
    if (s_instance && s_instance.Get() != this) {
        bl::GameObject::Destroy(gameObject());
        return;
    }
    bl::GameObject::DontDestroyOnLoad(transform()->Root()->gameObject());
    s_instance = this;
}

void VibratorAndroid::OnDestroy() {
    if (s_instance.Get() == this) s_instance.Reset();
}

void VibratorAndroid::PlayLightShake() {
    m_isVibratoring = false;
    bl::Device::Vibrate(kLightPulseMs);
    Invoke(
        "InvokeTime", [this] { InvokeTime(); }, vibratorTimeDelay);
}

void VibratorAndroid::ShowLightShake() {
    if (m_isVibratoring) PlayLightShake();
}

void VibratorAndroid::Vibrator(long time, long amplitude) {
    (void)time; // the pause before the pulse is below what a rumble can show
    bl::Device::Vibrate(static_cast<int>(amplitude));
}

void VibratorAndroid::InvokeTime() {
    m_isVibratoring = true;
}
