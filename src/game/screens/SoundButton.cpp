/*
 * Keeps the master volume, the stored setting and the button picture in step. A click changes
 * volume and setting together, then the refresh reapplies the stored setting and picks the picture
 * from it.
 */
#include "game/screens/SoundButton.h"

#include "engine/audio/AudioSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/core/Game.h"
#include "game/core/User.h"

void SoundButton::ToggleSetting() {
    const float volume = bl::AudioSystem::MasterVolume();
    User& user = GGame::Game::User();
    if (volume == 0.f) {
        bl::AudioSystem::SetMasterVolume(1);
        user.SoundEnable.SetValue(true);
    } else if (volume == 1.f) {
        bl::AudioSystem::SetMasterVolume(0);
        user.SoundEnable.SetValue(false);
    }
}

bool SoundButton::ApplySound() {
    const bool on = GGame::Game::User().SoundEnable.Value();
    bl::AudioSystem::SetMasterVolume(on ? 1.f : 0.f);
    return on;
}

void SoundButton::UpdateSoundButton() {
    const bool on = ApplySound();
    if (img) img->Sprite = on ? onSprite : offSprite;
}

void SoundButton::ToggleSound() {
    ToggleSetting();
    // With a volume such as 0.5 the toggle changes nothing, but this refresh moves it to 0 or 1,
    // so the next click works.
    UpdateSoundButton();
}

void SoundButton::Start() {
    UpdateSoundButton();
    if (auto* button = gameObject()->GetComponent<bl::Button>())
        m_click = button->OnClick.Connect([this] { ToggleSound(); });
}

void SoundButton::OnEnable() {
    UpdateSoundButton();
}
