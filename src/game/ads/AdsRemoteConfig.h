#pragma once
// For the player's country: in which order the ad networks are tried for each kind
// of ad, and the interstitial ruler (start level and interval) when the alternative
// pacing rule is on. Registers the built-in documents as remote-config defaults,
// fetches and activates once at start-up, and answers lookups at any time; until
// the defaults are registered it answers from the built-in documents.
#include <map>
#include <string>
#include <string_view>

#include "game/ads/AdTypes.h"
#include "services/remoteconfig/RemoteConfigTypes.h"

namespace bl::svc {
class RemoteConfigClient;
}

class AdsRemoteConfig {
public:
    static inline const std::string local = "local";
    static inline const std::string ad_banner = "ad_banner";
    static inline const std::string ad_inter = "ad_inter";
    static inline const std::string ad_config = "ad_config";
    static inline const std::string ad_inter_country = "ad_inter_country";

    static inline bool isFirebaseInitialized = false;
    static inline bl::svc::DependencyStatus dependencyStatus = bl::svc::DependencyStatus::UnavailableOther;
    // Takes interstitial pacing from the ruler document instead of the analytics values.
    static inline bool EnableNewInterstitialRuler = false;
    // Off: the remote configuration is never started; lookups use the built-in documents.
    static inline bool EnableFirebase = true;

    static const std::string local_interstitial_ruler_str;
    static inline int default_interstitial_start_level = 3;
    static inline int default_interstitial_start_interval = 10;
    static const std::string local_banner_order_str;
    static const std::string local_interstitial_order_str;
    static const std::string local_rewarded_video_order_str;
    static inline const std::string default_config = "a1,a2,f1,f2,u";
    static const std::map<AdPlacement, std::string> ad_config_keys;

    // Starts the remote configuration set-up; called once by the controller.
    static void Init();

    static std::string GetBannerOrder();
    static std::string GetInterstitialOrder();
    static std::string GetRewardedVideoOrder(AdPlacement placement);
    static std::string GetRemoteConfigKey(AdPlacement placement);
    static void GetInterstitialRuler(int& startLevel, int& interval);
    // Lower-case or not as the device reports it; "unknown" when there is none.
    static std::string GetISOCode();
    static std::string GetConfigStr(std::string_view jsonText, AdPlacement placement);
    static void ConfigGetEvent(bool remote, AdPlacement placement);

    // The desktop's country: the region of the first of LC_ALL, LC_MESSAGES and LANG
    // that is set (the locale that governs messages); "" when that has no region.
    static std::string CountryFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

    // The client lookups read once the defaults are registered. Defaults to the
    // run's service client when services are started; tests and tools set their own
    // (nullptr goes back to the default).
    static void SetClient(bl::svc::RemoteConfigClient* client);
    // Overrides the device's country ("" = ask the device); for tools and tests.
    static void SetCountryOverride(std::string country);
    // Back to the state before Init (tests, tools).
    static void Reset();

private:
    static bl::svc::RemoteConfigClient* Client();
    static std::string Lookup(const std::string& builtIn, std::string_view key, AdPlacement placement);
};
