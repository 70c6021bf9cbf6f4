#pragma once
// The shared block behind a first-network ad object (see ads::AdLink for why it
// is separate from the object). It holds every event the network's ad classes
// raise; each class binds the ones it has, so the others never have a listener.
#include <string>

#include "services/adsdk/AdEvent.h"
#include "services/adsdk/AdLink.h"
#include "services/adsdk/ads1/FirstNetworkAd.h"

namespace bl::svc::ads1 {

struct FirstNetworkAd::State : ads::AdLink {
    explicit State(ads::AdKind kind) : Kind(kind) {}

    // Creates the block and its sandbox ad; T is State or a class derived from it.
    template <class T = State> static std::shared_ptr<T> Make(ads::AdKind kind, std::string unitId) {
        return ads::AdLink::Make<T>(ads::Network::First, kind, std::move(unitId), kind);
    }

    ads::Event<> Loaded;
    ads::Event<const std::string&> FailedToLoad;
    ads::Event<> Opening;
    ads::Event<> Closed;
    ads::Event<> LeavingApplication;
    ads::Event<const std::string&> FailedToShow;
    ads::Event<const Reward&> EarnedReward;
    const ads::AdKind Kind;
    ResponseInfo Response;

    void OnAdSignal(ads::AdId id, ads::AdSignal signal, const std::string& message) override;
};

} // namespace bl::svc::ads1
