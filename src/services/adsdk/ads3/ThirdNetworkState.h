#pragma once
// Internal to the third network: the state Advertisement and Banner share.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/adsdk/AdEvent.h"
#include "services/adsdk/AdLink.h"
#include "services/adsdk/ads3/ThirdNetworkTypes.h"

namespace bl::svc::ads3::detail {

// One placement's sandbox ad; turns its signals into the network's notifications.
struct PlacementLink : ads::AdLink {
    std::string PlacementId;
    bool Rewarded = false; // reward earned during the current show
    void OnAdSignal(ads::AdId id, ads::AdSignal signal, const std::string& message) override;
};

struct Placement {
    ads::AdKind Kind = ads::AdKind::Interstitial;
    std::shared_ptr<PlacementLink> Link;
};

struct ThirdState {
    bool Initializing = false;
    bool Initialized = false;
    std::vector<std::string> QueuedLoads;
    std::map<std::string, Placement> Placements;
    std::vector<IListener*> Listeners;
    ads::Event<const std::string&> Ready;
    ads::Event<const std::string&> Error;
    ads::Event<const std::string&> Started;
    ads::Event<const std::string&, ShowResult> Finished;
    BannerPosition Position = BannerPosition::BottomCenter;
    std::string BannerPlacement; // the placement on screen or wanted there
    bool BannerWanted = false;
    std::uint64_t Generation = 1; // bumped by Reset: stale queue items do nothing
    std::uint64_t SandboxGeneration = 0;
};

ThirdState& S();

// The placement's kind from the dashboard, or nullptr when it is not on it.
const ads::AdKind* KindOf(const std::string& placementId);
// The placement's live sandbox ad, created on first use; nullptr when unknown.
Placement* Get(const std::string& placementId);

// Notifications, raised now (callers are already on a queue item) or posted.
void RaiseReady(const std::string& placementId);
void RaiseError(const std::string& message);
void RaiseStarted(const std::string& placementId);
void RaiseFinished(const std::string& placementId, ShowResult result);
void PostError(const std::string& message);
void PostFinished(const std::string& placementId, ShowResult result);

} // namespace bl::svc::ads3::detail
