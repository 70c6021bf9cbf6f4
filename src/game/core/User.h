#pragma once
// The player profile: every value of it is bound to its store key (ProfileKeys.h)
// and written through when assigned. Created once by the service registry.
//
// The balance changes only through the operations below, which saturate at the
// int limits (a balance never wraps) and commit every change that involves more
// than one key as one store transaction.
#include "game/core/BoolAttrValue.h"
#include "game/core/IntAttrValue.h"
#include "game/core/StringAttrValue.h"

class User {
public:
    // Binds every value to its key and loads the profile (Init).
    User();

    // Re-reads every value from the store and writes each back (so defaults of a
    // fresh install land in the store). Safe to call again later.
    void Init();

    // The highest level reached; written to the store at once, no listeners.
    int LevelNum() const { return m_levelNum; }
    void SetLevelNum(int value);

    // Adds `amount` to Coins / takes it from Coins, saturating.
    void AddCoins(int amount);
    void SpendCoins(int amount);
    // A reward granted `amount` coins that will land in the wallet coin by coin:
    // they are booked in CoinsInFlight at once, so the grant is kept whatever
    // happens before they land.
    void ClaimCoins(int amount);
    // One landing coin: `amount` moves from CoinsInFlight into Coins, both in one
    // transaction (an amount beyond what is in flight is credited all the same).
    void LandCoins(int amount);
    // Lands everything still in flight (a run that ended mid-flight); done when the
    // profile is created.
    void SettleCoinsInFlight();

    IntAttrValue Keys;
    IntAttrValue Coins;
    IntAttrValue Points;
    IntAttrValue SkinRewardToPlayed;
    IntAttrValue ChestSkinPassed;
    StringAttrValue Name;
    IntAttrValue PlayCount;
    BoolAttrValue IsNeedTutorials;
    BoolAttrValue VibratorEnable;
    BoolAttrValue SoundEnable;
    StringAttrValue Language;
    IntAttrValue Score;
    IntAttrValue BestScore;
    IntAttrValue LastSkinRewardLevel;
    IntAttrValue LevelPlayNew;
    IntAttrValue LevelFailNew;
    IntAttrValue CarSkin;
    IntAttrValue CoinsInFlight;

    // Attempts started in this run; not persisted.
    int CurrentPlayCount = 0;

private:
    int m_levelNum = 0;
};
