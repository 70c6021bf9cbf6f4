#pragma once
// The player profile: every value of it is bound to its store key (ProfileKeys.h)
// and written through when assigned. Created once by the service registry.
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
    IntAttrValue Score;
    IntAttrValue BestScore;
    IntAttrValue LastSkinRewardLevel;
    IntAttrValue LevelPlayNew;
    IntAttrValue LevelFailNew;
    IntAttrValue CarSkin;

    // Attempts started in this run; not persisted.
    int CurrentPlayCount = 0;

private:
    int m_levelNum = 0;
};
