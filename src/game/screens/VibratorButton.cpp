/*
 * Flips the stored vibration setting on a click and picks the sprite from it. No copy of the
 * setting is kept here.
 */
#include "game/screens/VibratorButton.h"

#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/core/Game.h"
#include "game/core/User.h"

void VibratorButton::ToggleSetting() {
    BoolAttrValue& enable = GGame::Game::User().VibratorEnable;
    enable.SetValue(!enable.Value());
}

void VibratorButton::UpdateVibratorButton() {
    if (img) img->Sprite = GGame::Game::User().VibratorEnable.Value() ? onSprite : offSprite;
}

void VibratorButton::ToggleVibrator() {
    ToggleSetting();
    UpdateVibratorButton();
}

void VibratorButton::Start() {
    UpdateVibratorButton();
    if (auto* button = gameObject()->GetComponent<bl::Button>())
        m_click = button->OnClick.Connect([this] { ToggleVibrator(); });
}

// The shared setting may have changed elsewhere while this object was inactive, so the picture is
// read afresh.
void VibratorButton::OnEnable() {
    UpdateVibratorButton();
}
