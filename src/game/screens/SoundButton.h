#pragma once
// A stand-alone sound switch on a button: the picture follows the setting, a
// click toggles the global volume and the stored setting (no sound, no event).
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"

namespace bl {
class Image;
class Texture;
} // namespace bl

class SoundButton : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "SoundButton"; }

    bl::Ref<bl::Image> img;
    std::shared_ptr<bl::Texture> onSprite;
    std::shared_ptr<bl::Texture> offSprite;

    void UpdateSoundButton();
    void ToggleSound();

    // The switch itself, shared with the settings screen. ToggleSetting flips the
    // volume between exactly 0 and exactly 1 and stores the new setting; any other
    // volume is left alone (the stored setting stays as it is). ApplySound sets
    // the volume from the stored setting and returns it.
    static void ToggleSetting();
    static bool ApplySound();

protected:
    void Start() override;
    void OnEnable() override;

private:
    bl::Connection m_click;
};
