#pragma once
// A full-screen interstitial of the second sandbox network for one placement id.
// Register it with its host scene object before loading; events are raised on
// the main thread, at least one frame after their cause. The object may be
// loaded again after it has been shown and closed.
#include <memory>
#include <string>

#include "services/adsdk/AdEvent.h"
#include "services/adsdk/SandboxTypes.h"

namespace bl::svc::ads2 {

class InterstitialAd {
    struct State;
    std::shared_ptr<State> m_state; // first: the events below refer into it

public:
    explicit InterstitialAd(std::string placementId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    // `host` identifies the scene object the ad belongs to; it is not owned and
    // never dereferenced.
    void Register(const void* host);
    const void* Host() const;
    void LoadAd();
    // Loaded and not yet shown.
    bool IsValid() const;
    // False (and nothing happens) unless valid.
    bool Show();
    // No event follows. Safe to call from inside this ad's own event.
    void Dispose();
    const std::string& PlacementId() const;
    ads::AdId SandboxId() const;

    ads::Event<>& OnLoaded;
    ads::Event<const std::string&>& OnFailed; // error text
    ads::Event<>& OnImpression;
    ads::Event<>& OnClicked;
    ads::Event<>& OnClosed;
};

} // namespace bl::svc::ads2
