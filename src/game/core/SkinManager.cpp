#include "game/core/SkinManager.h"

SkinManager::SkinManager()
    : CurrentSkinId(ProfileKeys::CurrentSkinId), UnlockedSkin(ProfileKeys::UnlockedSkin),
      CurrentParking(ProfileKeys::CurrentParking) {}

void SkinManager::Init() {
    CurrentParking.Init();
    UnlockedSkin.Init();
    CurrentSkinId.Init();
}
