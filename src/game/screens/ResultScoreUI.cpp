/*
 * Fills the score block from the game controller and the stored user, then shows either the best
 * score or the record badge.
 */
#include "game/screens/ResultScoreUI.h"

#include <string>

#include "engine/i18n/Localization.h"
#include "engine/ui/Text.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/core/User.h"

void ResultScoreUI::Refresh() {
    GamePlay* game = GamePlay::Instance();
    if (ScoreText) ScoreText->SetText(bl::Localization::Number(game ? game->Score() : 0));
    if (BestScoreText)
        BestScoreText->SetText(
            bl::Localization::Format("Best score: {0}", GGame::Game::User().BestScore.Value()));
    // One flag switches both objects in opposite directions; without a controller it is false.
    const bool record = game && game->IsNewRecord;
    if (BestScoreText) BestScoreText->gameObject()->SetActive(!record);
    if (NewRecord) NewRecord->SetActive(record);
}
