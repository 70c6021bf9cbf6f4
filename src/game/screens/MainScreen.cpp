/*
 * Opens settings and starts levels for the hall; PLAY and the level buttons both go through
 * OnClickLevel, so with level 7 reached a request for 8 is dropped there.
 */
#include "game/screens/MainScreen.h"

#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/core/User.h"
#include "game/driving/AudioManager.h"
#include "game/screens/UIManager.h"

void MainScreen::ClickSetting() {
    if (UIManager* ui = UIManager::Instance()) ui->ShowSettingScreen();
}

void MainScreen::OnClickLevel(int lv) {
    if (lv > GGame::Game::User().LevelNum()) return;
    if (GamePlay* game = GamePlay::Instance()) game->Play(lv);
}

void MainScreen::OnClickPlay() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayButtonSound();
    OnClickLevel(GGame::Game::User().LevelNum());
}
