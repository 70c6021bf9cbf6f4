#pragma once
// The vocabulary every ad caller and network adapter shares.
#include <functional>

enum class Advertiser { AdMob = 0, PylonAd = 1, FBAd = 2 };

enum class AdPlacement { Banner = 0, Interstitial = 1, SkipReward = 2, Revive = 3, Coin = 4, CarSkin = 5 };

enum class AdType { Banner = 0, Interstitial = 1, RewardedVideo = 2, RewardedInterstitial = 3 };

// Called exactly once per show request, at least one frame after it:
// (request succeeded, reward granted, network that served or failed last).
using AdCallback = std::function<void(bool isReqSucc, bool isRewarded, Advertiser advertiser)>;
