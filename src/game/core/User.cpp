/*
 * Binds the profile's values to their store keys and loads them while the object is being built,
 * so the store must be ready before a User is created.
 */
#include "game/core/User.h"

#include "engine/store/PersistentStore.h"

namespace K = ProfileKeys;

User::User()
    : Keys(K::Keys), Coins(K::Coins), Points(K::Points), SkinRewardToPlayed(K::SkinRewardToPlayed),
      ChestSkinPassed(K::ChestSkinPassed), Name(K::UserName), PlayCount(K::PlayCount),
      IsNeedTutorials(K::IsNeedTutorials), VibratorEnable(K::VibratorEnable), SoundEnable(K::SoundEnable),
      Score(K::Score), BestScore(K::BestScore), LastSkinRewardLevel(K::LastSkinRewardLevel),
      LevelPlayNew(K::LevelPlayNew), LevelFailNew(K::LevelFailNew), CarSkin(K::CarSkin) {
    Init();
}

// Values load one after another and each tells its listeners at once, so on a repeated call a Keys
// listener still sees the old Coins.
void User::Init() {
    Keys.Init();
    Coins.Init();
    Points.Init();
    SkinRewardToPlayed.Init();
    ChestSkinPassed.Init();
    Name.Init();
    PlayCount.Init();
    CarSkin.Init();
    LastSkinRewardLevel.Init();
    Score.Init();
    BestScore.Init();
    IsNeedTutorials.Init();
    VibratorEnable.Init();
    SoundEnable.Init();
    // The level number is a plain int, so its load and write-back are spelled out here.
    SetLevelNum(bl::PersistentStore::Current().GetInt(K::LevelNum.Name, K::LevelNum.Default));
    LevelPlayNew.Init();
    LevelFailNew.Init();
}

void User::SetLevelNum(int value) {
    m_levelNum = value;
    bl::PersistentStore::Current().SetInt(K::LevelNum.Name, value);
}
