#pragma once
// The hall: title, settings button, a level list and the PLAY button for the
// player's current level.
#include "game/core/UIScreen.h"

class MainScreen : public UIScreen {
public:
    std::string_view TypeName() const override { return "MainScreen"; }

    // Cleared when the game screen is shown; nothing reads it.
    bool NeedClickToStart = false;

    void ClickSetting();
    // Plays `lv` when the player has reached it; a locked level does nothing.
    void OnClickLevel(int lv);
    // The hall's PLAY button: the player's current level.
    void OnClickPlay();
    // The level list is kept by LevelList, and a locked level shows no message.
    void RefreshLevelList() {}
    void ShowLockLevelToast() {}
    void ToastEnd() {}
};
