#pragma once
// The settings screen (under the screen manager's Top layer): the sound and the
// vibration switches, each with an "On"/"Off" animator and a picture, and the
// language button, which steps through "System" and every language by its own name.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace bl {
class Animator;
class Image;
class Text;
class Texture;
} // namespace bl

class SettingScreen : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "SettingScreen"; }

    bl::Ref<bl::Animator> VibratorAnim;
    bl::Ref<bl::Animator> SoundAnim;
    bl::Ref<bl::Image> VibratorImage;
    std::shared_ptr<bl::Texture> VibratorOnSprite;
    std::shared_ptr<bl::Texture> VibratorOffSprite;
    bl::Ref<bl::Image> SoundImage;
    std::shared_ptr<bl::Texture> SoundOnSprite;
    std::shared_ptr<bl::Texture> SoundOffSprite;
    bl::Ref<bl::Text> LanguageText;

    void UpdateVibratorButton();
    void UpdateSoundButton();
    void ToggleSound();
    void ToggleVibrator();
    void OnClickSoundButton();
    void OnClickVibratorButton();
    void OnClickClose();
    void OnClickLanguageButton();
    void UpdateLanguageButton();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Refresh();
};
