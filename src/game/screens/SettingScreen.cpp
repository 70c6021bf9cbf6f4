/*
 * Shows the sound and vibration switches as the user's settings have them and toggles them on a
 * click. Refresh places pictures and animators without motion, while the click handlers change the
 * setting first and then animate to the new state. GamePlay is told when the screen starts and
 * when it is destroyed.
 */
#include "game/screens/SettingScreen.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/analytics/GAWrapper.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/core/User.h"
#include "game/driving/AudioManager.h"
#include "game/screens/SoundButton.h"
#include "game/screens/VibratorButton.h"

namespace {

// These are the animator state names, so both switch animators need states called exactly "On" and
// "Off".
const char* StateFor(bool on) {
    return on ? "On" : "Off";
}

void PlayButtonSound() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayButtonSound();
}

} // namespace

void SettingScreen::Start() {
    if (GamePlay* game = GamePlay::Instance()) game->OnOpenSettingScreen();
    // At the first activation the switches' animators wake after this screen and
    // would start in their default state; place them again now that they are live.
    Refresh();
}

void SettingScreen::OnEnable() {
    Refresh();
}

void SettingScreen::Refresh() {
    UpdateVibratorButton();
    UpdateSoundButton();
    User& user = GGame::Game::User();
    // At the end of the state: the switch shows where it stands, without sliding.
    if (VibratorAnim) VibratorAnim->Play(StateFor(user.VibratorEnable.Value()), 0, 1);
    if (SoundAnim) SoundAnim->Play(StateFor(user.SoundEnable.Value()), 0, 1);
}

void SettingScreen::OnDestroy() {
    // The time scale returns to 1 however the screen goes away, even when there is no GamePlay to
    // notify.
    bl::Time::SetTimeScale(1);
    if (GamePlay* game = GamePlay::Instance()) game->OnCloseSettingScreen();
}

void SettingScreen::UpdateVibratorButton() {
    if (VibratorImage)
        VibratorImage->Sprite =
            GGame::Game::User().VibratorEnable.Value() ? VibratorOnSprite : VibratorOffSprite;
}

void SettingScreen::UpdateSoundButton() {
    // ApplySound runs even without a SoundImage; its result picks the picture.
    const bool on = SoundButton::ApplySound();
    if (SoundImage) SoundImage->Sprite = on ? SoundOnSprite : SoundOffSprite;
}

void SettingScreen::ToggleSound() {
    SoundButton::ToggleSetting();
    UpdateSoundButton();
    GAWrapper::DE_Sound();
}

void SettingScreen::ToggleVibrator() {
    VibratorButton::ToggleSetting();
    UpdateVibratorButton();
    GAWrapper::DE_Vibrate();
}

void SettingScreen::OnClickSoundButton() {
    PlayButtonSound();
    ToggleSound();
    // Start position 0 plays the slide in full, whereas Refresh uses 1 to land on its end. The
    // setting is read after the toggle, so this is the new state.
    if (SoundAnim) SoundAnim->Play(StateFor(GGame::Game::User().SoundEnable.Value()), 0, 0);
}

void SettingScreen::OnClickVibratorButton() {
    PlayButtonSound();
    ToggleVibrator();
    if (VibratorAnim) VibratorAnim->Play(StateFor(GGame::Game::User().VibratorEnable.Value()), 0, 0);
}

void SettingScreen::OnClickClose() {
    PlayButtonSound();
    bl::GameObject::Destroy(gameObject());
}
