#pragma once
// An offline evaluator of the waterfalls: runs requests per ad kind through the
// game's own Ads, AdTask and network adapters against the sandbox networks in
// desktop mode (fill rates and latencies from settings), on a simulated clock, with
// a simulated player who closes each interstitial once its close button shows and
// watches each rewarded video to its end. Requests go one at a time, each after the
// networks' reloads have settled, so every figure is the waterfall's own.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/ads/AdTypes.h"

struct AdsSimOptions {
    std::string RemoteConfig; // URL or file; empty: the built-in documents
    std::string Country;      // two letters; empty: the desktop's locale
    int Requests = 1000;      // per ad kind (banner, interstitial, rewarded video)
    bool AllNetworks = false; // create every adapter and drop the per-kind exclusions
    std::uint32_t Seed = 1;
};

struct AdsSimNetworkFigures {
    Advertiser Network = Advertiser::AdMob;
    int Tried = 0;  // requests that reached this network's entry
    int Served = 0; // requests this network served
};

struct AdsSimFigures {
    std::string Kind; // "banner", "interstitial", "rewarded"
    AdPlacement Placement = AdPlacement::Banner;
    std::string Order; // the order string the lookups gave
    std::string List;  // the mediation list it became ("AdMob_0,PylonAd_0")
    int Requests = 0;
    int Filled = 0;            // callbacks with isReqSucc
    int Rewarded = 0;          // callbacks with isRewarded
    int NoCallback = 0;        // requests that had not called back after a simulated minute
    double MeanTimeToFill = 0; // seconds from the request to the ad on screen, filled requests
    double P95TimeToFill = 0;
    std::vector<AdsSimNetworkFigures> Networks; // AdMob, FBAd, PylonAd
};

// What the sandbox did with the loads the adapters asked for.
struct AdsSimLoadFigures {
    Advertiser Network = Advertiser::AdMob;
    std::string Kind; // the sandbox's kind name
    int Loads = 0;    // loads that ended
    int Filled = 0;
    double SettingsFillRate = 0;
};

struct AdsSimReport {
    std::string Country;
    std::string RemoteStatus; // how the remote documents were obtained
    std::vector<AdsSimFigures> Kinds;
    std::vector<AdsSimLoadFigures> Loads;
    double SimulatedSeconds = 0;
};

class AdsSimulator {
public:
    // Needs the adapters registered (Ads::SetAdapterFactories) and no engine running.
    static AdsSimReport Run(const AdsSimOptions& options);
    static void Print(const AdsSimReport& report, std::ostream& out);
};
