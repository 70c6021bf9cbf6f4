#pragma once
// Short haptic pulses behind the player's vibration switch.
class Vibrator {
public:
    static void VibratorMedium();
    static void VibratorLight();
    static void ImpactLight();
    static void VibratorDraw();
    static void Vibrate();
    static void VibratorHeavy() {}
    static void VibrateDefault() {}
};
