#pragma once
// Every key the game keeps in the profile store, with its type and default. Each
// feature binds its persisted values to these, so a key is spelled in one place.
#include <string_view>

namespace ProfileKeys {

struct IntKey {
    std::string_view Name;
    int Default;
};
struct BoolKey {
    std::string_view Name;
    bool Default;
};
struct StringKey {
    std::string_view Name;
    std::string_view Default;
};
// An int list is stored as one string: decimal numbers joined by "|".
struct IntListKey {
    std::string_view Name;
    std::string_view Default;
};

// The player profile (User).
inline constexpr IntKey Keys{"Keys", 0};
inline constexpr IntKey Coins{"Coins", 0};
inline constexpr IntKey Points{"Points", 0};
inline constexpr IntKey SkinRewardToPlayed{"SkinRewardToPlayed", -1};
inline constexpr IntKey ChestSkinPassed{"ChestSkinPassed", 100};
inline constexpr StringKey UserName{"UserName", ""};
inline constexpr IntKey PlayCount{"PlayCount", 0};
inline constexpr BoolKey IsNeedTutorials{"IsNeedTutorials", true};
inline constexpr BoolKey VibratorEnable{"VibratorEnable", true};
inline constexpr BoolKey SoundEnable{"SoundEnable", true};
// A language tag of assets/strings ("de", "pt-BR"); "" follows the system.
inline constexpr StringKey Language{"Language", ""};
inline constexpr IntKey Score{"Score", 0};
inline constexpr IntKey BestScore{"BestScore", 0};
inline constexpr IntKey LastSkinRewardLevel{"LastSkinRewardLevel", 0};
inline constexpr IntKey LevelPlayNew{"LevelPlayNew", 0};
inline constexpr IntKey LevelFailNew{"LevelFailNew", 0};
inline constexpr IntKey CarSkin{"CarSkin", 0};
inline constexpr IntKey LevelNum{"LevelNum", 1};
// Coins a reward has granted that have not landed in the wallet yet.
inline constexpr IntKey CoinsInFlight{"CoinsInFlight", 0};

// Skin catalogue.
inline constexpr IntKey CurrentSkinId{"CurrentSkinId", 1};
inline constexpr IntListKey UnlockedSkin{"UnlockedSkin", ""};
inline constexpr IntKey CurrentParking{"CurrentParking", 0};

// Skin shop: purchases made on each page.
inline constexpr IntKey Page1BuyCount{"Page1BuyCount", 0};
inline constexpr IntKey Page2BuyCount{"Page2BuyCount", 0};

// Tutorial: the first-level guide is still to be shown.
inline constexpr BoolKey FirstGuide{"FirstGuide", true};

// A/B test group. Its default is drawn at every start; the first run's draw sticks
// because loading writes the value back.
inline constexpr std::string_view ABTest = "ABTest";
constexpr int ABTestDefault(double uniform01) {
    return uniform01 >= 0.5 ? 1 : 0;
}

} // namespace ProfileKeys
