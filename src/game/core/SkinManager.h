#pragma once
// The skin catalogue's persisted state: the selected skin, the unlocked skins and
// the parking slot. The skin table itself and its operations live with the shop
// features that use them.
#include "game/core/IntAttrValue.h"
#include "game/core/IntListAttrValue.h"

class SkinManager {
public:
    // Binds the values to their keys; nothing is read until Init.
    SkinManager();
    // Loads CurrentParking, UnlockedSkin and CurrentSkinId from the store.
    void Init();

    IntAttrValue CurrentSkinId;
    IntListAttrValue UnlockedSkin;
    IntAttrValue CurrentParking;
};
