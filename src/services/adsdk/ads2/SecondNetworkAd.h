#pragma once
// What every ad object of the second sandbox network shares: one placement id,
// the host it is registered with, loading, disposal and the four events every
// kind raises. The full-screen kinds publish the protected IsValid/Show below
// with `using` and the further events they have under their own names.
#include <memory>
#include <string>

#include "services/adsdk/AdEvent.h"
#include "services/adsdk/SandboxTypes.h"

namespace bl::svc::ads2 {

class SecondNetworkAd {
    struct State;
    std::shared_ptr<State> m_state; // first: the events refer into it

public:
    SecondNetworkAd(const SecondNetworkAd&) = delete;
    SecondNetworkAd& operator=(const SecondNetworkAd&) = delete;

    // `host` identifies the scene object the ad belongs to; it is not owned and
    // never dereferenced.
    void Register(const void* host);
    const void* Host() const;
    void LoadAd();
    // No event follows. Safe to call from inside this ad's own event.
    void Dispose();
    const std::string& PlacementId() const;
    ads::AdId SandboxId() const;

    ads::Event<>& OnLoaded;
    ads::Event<const std::string&>& OnFailed; // error text
    ads::Event<>& OnImpression;
    ads::Event<>& OnClicked;

protected:
    SecondNetworkAd(ads::AdKind kind, std::string placementId);
    ~SecondNetworkAd();

    ads::AdState CurrentState() const;
    // Full-screen kinds: loaded and not yet shown.
    bool IsValid() const;
    // Full-screen kinds: false (and nothing happens) unless valid.
    bool Show();

    // The events only some kinds have; the others never get a listener.
    ads::Event<>& m_closed;
    ads::Event<>& m_complete;
    ads::Event<>& m_succeeded;

private:
    const void* m_host = nullptr;
};

} // namespace bl::svc::ads2
