/*
 * Keeps the message and shows it if there is a label; closing plays the button sound and destroys
 * the screen's game object.
 */
#include "game/screens/LoadErrorScreen.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/driving/AudioManager.h"

void LoadErrorScreen::SetMessage(const std::string& message) {
    m_message = message;
    if (MessageText) MessageText->SetText(message);
}

void LoadErrorScreen::OnClickClose() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayButtonSound();
    bl::GameObject::Destroy(gameObject());
}
