/*
 * Fills one level button from the player's reached level and passes its click up to the hall,
 * using the level stored by the last Reset.
 */
#include "game/screens/LevelItem.h"

#include <string>

#include "engine/ui/Text.h"
#include "game/core/Game.h"
#include "game/core/User.h"
#include "game/screens/MainScreen.h"

void LevelItem::Reset(int lv) {
    m_level = lv;
    const int reached = GGame::Game::User().LevelNum();
    if (LevelText) {
        LevelText->SetText(std::to_string(lv));
        LevelText->Colour = lv > reached ? LevelTextColorLock : LevelTextColorUnlock;
    }
    // Items are reused, so the badge of the previous level is cleared first. With level 7 reached,
    // 6 gets UnlockStatus, 7 NewStatus and 8 LockStatus.
    for (bl::GameObject* badge : {UnlockStatus.Get(), NewStatus.Get(), LockStatus.Get()})
        if (badge) badge->SetActive(false);
    bl::GameObject* shown = lv < reached    ? UnlockStatus.Get()
                            : lv == reached ? NewStatus.Get()
                                            : LockStatus.Get();
    if (shown) shown->SetActive(true);
}

void LevelItem::OnClick() {
    if (MainScreen* hall = gameObject()->GetComponentInParent<MainScreen>()) hall->OnClickLevel(m_level);
}
