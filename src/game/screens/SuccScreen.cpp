#include "game/screens/SuccScreen.h"

#include <spdlog/fmt/fmt.h>

#include "engine/i18n/Localization.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GamePlay.h"
#include "game/driving/AudioManager.h"
#include "game/framework/RandomTools.h"

void SuccScreen::Start() {
    if (LevelText)
        if (GamePlay* game = GamePlay::Instance())
            LevelText->SetText(bl::Localization::Format("LEVEL {0}", game->CurrentLevel()));
    if (Emoji && !EmojiSprites.empty()) Emoji->Sprite = RandomTools::PickRandomOne(EmojiSprites);
}

void SuccScreen::OnDestroy() {
    // A screen opened in the frame this one is removed is the open one now.
    if (Instance() == this) UISingletonScreen<SuccScreen>::OnDestroy();
}

void SuccScreen::ClickNextLevel() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayButtonSound();
    NextLevel();
}

void SuccScreen::ClickCollect() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayButtonSound();
    // A second press (two fingers, or in the frame the reward scene is queued)
    // must not queue a second reward scene.
    if (m_rewardOpened || gameObject()->IsDestroying()) return;
    GamePlay* game = GamePlay::Instance();
    if (!game) return;
    if (!bl::SceneManager::Exists(CoinRewardScene)) {
        NextLevel();
        return;
    }
    m_rewardOpened = true;
    if (TouchMask) TouchMask->SetActive(true);
    game->ShowCoinReward();
}

void SuccScreen::NextLevel() {
    // The next level empties Popup, which removes this screen at the end of the
    // frame; a second press in that frame (two fingers) must not start a second load.
    if (gameObject()->IsDestroying()) return;
    if (GamePlay* game = GamePlay::Instance()) game->NextLevel();
}

void SuccScreen::CoinFlyEnd() {
    if (TouchMask) TouchMask->SetActive(false);
    NextLevel();
}
