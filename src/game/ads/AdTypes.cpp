/*
 * Gives advertisers, placements and ad types their fixed text names; Ads writes the first two into
 * its log lines. The switches have no default case, so a value outside the enum falls through to
 * "Unknown". The returned views point at string literals and stay valid for the whole run.
 */
#include "game/ads/AdTypes.h"

std::string_view ToString(Advertiser advertiser) {
    switch (advertiser) {
    case Advertiser::AdMob:
        return "AdMob";
    case Advertiser::PylonAd:
        return "PylonAd";
    case Advertiser::FBAd:
        return "FBAd";
    }
    return "Unknown";
}

std::string_view ToString(AdPlacement placement) {
    switch (placement) {
    case AdPlacement::Banner:
        return "Banner";
    case AdPlacement::Interstitial:
        return "Interstitial";
    case AdPlacement::SkipReward:
        return "SkipReward";
    case AdPlacement::Revive:
        return "Revive";
    case AdPlacement::Coin:
        return "Coin";
    case AdPlacement::CarSkin:
        return "CarSkin";
    }
    return "Unknown";
}

std::string_view ToString(AdType type) {
    switch (type) {
    case AdType::Banner:
        return "Banner";
    case AdType::BigBanner:
        return "BigBanner";
    case AdType::Interstitial:
        return "Interstitial";
    case AdType::RewardedVideo:
        return "RewardedVideo";
    case AdType::RewardedInterstitial:
        return "RewardedInterstitial";
    }
    return "Unknown";
}
