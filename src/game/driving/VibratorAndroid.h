#pragma once
// The device side of the light haptic pulse. Lives for the whole run; at most one
// pulse per `vibratorTimeDelay`. On the phone it goes through the app's Java
// vibration bridge; on this desktop build it rumbles the game controller.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class VibratorAndroid : public bl::Behaviour {
public:
    static VibratorAndroid* Instance() { return s_instance.Get(); }
    std::string_view TypeName() const override { return "VibratorAndroid"; }

    float vibratorTimeDelay = 0.15f; // seconds of game time

    // True when a light pulse may be played.
    bool IsReady() const { return m_isVibratoring; }

    void PlayLightShake();
    void ShowLightShake();
    // Sends the pattern [time, amplitude] in milliseconds (pause, then vibration).
    void Vibrator(long time, long amplitude);
    void InvokeTime();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool m_isVibratoring = true;
    static inline bl::Ref<VibratorAndroid> s_instance;
};
