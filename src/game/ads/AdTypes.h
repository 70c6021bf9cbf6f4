#pragma once
// The vocabulary every ad caller and network adapter shares.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// The value names appear in log text ("AdMob_0") and are written by ToString.
enum class Advertiser : std::int32_t { AdMob = 0, PylonAd = 1, FBAd = 2 };

// For rewarded videos the placement also selects the remote order and the unit ids;
// its name appears in log lines and analytics ids.
enum class AdPlacement : std::int32_t {
    Banner = 0,
    Interstitial = 1,
    SkipReward = 2,
    Revive = 3,
    Coin = 4,
    CarSkin = 5
};

// The kind of request an AdTask carries; selects the adapter operation it calls.
enum class AdType : std::int32_t {
    Banner = 0,
    BigBanner = 1,
    Interstitial = 2,
    RewardedVideo = 3,
    RewardedInterstitial = 4
};

std::string_view ToString(Advertiser advertiser);
std::string_view ToString(AdPlacement placement);
std::string_view ToString(AdType type);

// Called exactly once per show request, at least one frame after it:
// (request succeeded, reward granted, network that served). When every network
// failed it gets (false, false, AdMob).
using AdCallback = std::function<void(bool isReqSucc, bool isRewarded, Advertiser advertiser)>;

class AdBase;
class AdTask;
using AdTaskPtr = std::shared_ptr<AdTask>;

// One entry of a mediation list: the network to try and the index into its unit ids
// for the requested placement (0-based, never negative). Entries are shared between
// the controller's lists and the tasks walking them, and the controller may rewrite
// IdIdx in place (bidding).
struct AdShow {
    ::AdBase* AdBase = nullptr; // not owned: the controller owns its adapters for the run
    int IdIdx = 0;
};
using AdShowList = std::vector<std::shared_ptr<AdShow>>;
// The list object itself is shared too: a banner or interstitial list refilled in
// place is seen by the tasks already walking it.
using AdShowListPtr = std::shared_ptr<AdShowList>;
