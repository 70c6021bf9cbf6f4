#pragma once
// A stand-alone vibration switch on a button: the picture follows the setting, a
// click flips the stored setting (no sound, no event).
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"

namespace bl {
class Image;
class Texture;
} // namespace bl

class VibratorButton : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "VibratorButton"; }

    bl::Ref<bl::Image> img;
    std::shared_ptr<bl::Texture> onSprite;
    std::shared_ptr<bl::Texture> offSprite;

    void UpdateVibratorButton();
    void ToggleVibrator();

    // Stores the inverse of the vibration setting (shared with the settings screen).
    static void ToggleSetting();

protected:
    void Start() override;
    void OnEnable() override;

private:
    bl::Connection m_click;
};
