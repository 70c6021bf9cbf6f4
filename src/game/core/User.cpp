/*
 * Loads the player's profile from the store and keeps the coin balance consistent. A granted
 * reward is first booked by ClaimCoins in CoinsInFlight, then LandCoins moves it into Coins piece
 * by piece. Whatever was still booked when a run ended is credited by SettleCoinsInFlight in the
 * next constructor call.
 */
#include "game/core/User.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/store/PersistentStore.h"

namespace K = ProfileKeys;

User::User()
    : Keys(K::Keys), Coins(K::Coins), Points(K::Points), SkinRewardToPlayed(K::SkinRewardToPlayed),
      ChestSkinPassed(K::ChestSkinPassed), Name(K::UserName), PlayCount(K::PlayCount),
      IsNeedTutorials(K::IsNeedTutorials), VibratorEnable(K::VibratorEnable), SoundEnable(K::SoundEnable),
      Language(K::Language), Score(K::Score), BestScore(K::BestScore),
      LastSkinRewardLevel(K::LastSkinRewardLevel), LevelPlayNew(K::LevelPlayNew),
      LevelFailNew(K::LevelFailNew), CarSkin(K::CarSkin), CoinsInFlight(K::CoinsInFlight) {
    Init();
    // Must follow Init, since it works on the loaded Coins and CoinsInFlight.
    SettleCoinsInFlight();
}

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
    Language.Init();
    // Going through the setter writes the value back, so a missing key ends up in the store with
    // its default.
    SetLevelNum(bl::PersistentStore::Current().GetInt(K::LevelNum.Name, K::LevelNum.Default));
    LevelPlayNew.Init();
    LevelFailNew.Init();
    CoinsInFlight.Init();
}

void User::SetLevelNum(int value) {
    m_levelNum = value;
    bl::PersistentStore::Current().SetInt(K::LevelNum.Name, value);
}

void User::AddCoins(int amount) {
    Coins.SetValue(bl::SaturatingAdd(Coins.Value(), amount));
}

void User::SpendCoins(int amount) {
    Coins.SetValue(bl::SaturatingSub(Coins.Value(), amount));
}

void User::ClaimCoins(int amount) {
    if (amount <= 0) return;
    // A negative stored count is treated as zero, so it cannot eat into the new grant: -5 in
    // flight plus a claim of 10 books 10.
    CoinsInFlight.SetValue(bl::SaturatingAdd(std::max(0, CoinsInFlight.Value()), amount));
}

void User::LandCoins(int amount) {
    // A coin carrying no share still lands: the balance is assigned (and its
    // displays told) as for any other coin.
    const int landed = std::max(0, amount);
    bl::PersistentStore::Transaction landing;
    const int inFlight = std::max(0, CoinsInFlight.Value());
    // The booking never drops below zero: with 3 in flight and 5 landing it goes to 0, and Coins
    // still gains 5.
    if (inFlight > 0 && landed > 0) CoinsInFlight.SetValue(inFlight - std::min(inFlight, landed));
    AddCoins(landed);
    landing.Commit();
}

void User::SettleCoinsInFlight() {
    const int inFlight = CoinsInFlight.Value();
    if (inFlight == 0) return;
    bl::PersistentStore::Transaction settle;
    // A negative count is damage (hand-edited): nothing to land, just cleared.
    if (inFlight > 0) {
        bl::Log::Infof("User: {} coins granted in an earlier run land now", inFlight);
        AddCoins(inFlight);
    }
    // Cleared in the same transaction as the credit, so the store never holds the coins as both
    // credited and still in flight, which would pay them again at the next start.
    CoinsInFlight.SetValue(0);
    settle.Commit();
}
