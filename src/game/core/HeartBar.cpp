/*
 * Polls the heart count and recolours the row of pictures when it changes.
 */
#include "game/core/HeartBar.h"

#include "engine/ui/Image.h"
#include "game/core/GamePlay.h"

void HeartBar::Refresh(bool force) {
    const GamePlay* game = GamePlay::Instance();
    const int hearts = game ? game->Heart() : static_cast<int>(Hearts.size());
    // OnEnable forces a repaint, so colours are set even if the count still matches.
    if (hearts == m_shown && !force) return;
    m_shown = hearts;
    for (int i = 0; i < static_cast<int>(Hearts.size()); ++i)
        if (bl::Image* img = Hearts[static_cast<size_t>(i)].Get())
            img->Colour = i < hearts ? FullColor : EmptyColor;
}
