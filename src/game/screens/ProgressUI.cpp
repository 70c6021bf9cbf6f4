/*
 * Fills the level block of a result screen: two pairs of level numbers, the bar and one of two
 * captions. RefreshResultUI reads the game controller and passes its values on to SetLevel and
 * SetProgresss. A widget reference that is not set is skipped.
 */
#include "game/screens/ProgressUI.h"

#include <algorithm>
#include <string>

#include <spdlog/fmt/fmt.h>

#include "engine/core/Math.h"
#include "engine/i18n/Localization.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GamePlay.h"

namespace {
void Show(bl::Text* text, bool shown) {
    if (text) text->gameObject()->SetActive(shown);
}
} // namespace

void ProgressUI::SetLevel(int lv) {
    // Saturating, so at the largest int the next level repeats the current one instead of
    // overflowing.
    const std::string cur = std::to_string(lv), next = std::to_string(bl::SaturatingAdd(lv, 1));
    for (bl::Text* t : {CurrLevelNum1.Get(), CurrLevelNum2.Get()})
        if (t) t->SetText(cur);
    for (bl::Text* t : {NextLevelNum1.Get(), NextLevelNum2.Get()})
        if (t) t->SetText(next);
}

void ProgressUI::SetProgresss(float p) {
    if (!ProgressBar) return;
    const float t = std::clamp(p, 0.f, 1.f);
    // With a range of {0.2, 0.8}, p = 0.25 gives 0.2 + 0.6 * 0.25 = 0.35.
    ProgressBar->FillAmount = ProgressBarRange.x + (ProgressBarRange.y - ProgressBarRange.x) * t;
}

void ProgressUI::RefreshResultUI(bool succ) {
    GamePlay* game = GamePlay::Instance();
    const int level = game ? game->CurrentLevel() : 0;
    const float progress = game ? game->Progress() : 0.f;
    SetLevel(level);
    SetProgresss(progress);
    if (succ) {
        Show(CleardText, true);
        if (CleardText) CleardText->SetText(bl::Localization::Format("Level {0} cleared!", level));
        Show(CompletedText, false);
    } else {
        Show(CleardText, false);
        Show(CompletedText, true);
        // The cast drops the fraction, so 0.999 reads 99%.
        if (CompletedText)
            CompletedText->SetText(bl::Localization::Format("{0}% completed", int(progress * 100)));
    }
}
