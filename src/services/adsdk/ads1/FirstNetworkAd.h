#pragma once
// What every ad object of the first sandbox network shares: one unit id, the
// sandbox ad behind it, who served it, and being destroyed. Each ad class adds
// its own calls and binds the events it has; the full-screen kinds publish the
// protected LoadAd/IsLoaded/Show below with `using`.
#include <memory>
#include <string>

#include "services/adsdk/SandboxTypes.h"
#include "services/adsdk/ads1/FirstNetworkTypes.h"

namespace bl::svc::ads1 {

class FirstNetworkAd {
public:
    FirstNetworkAd(const FirstNetworkAd&) = delete;
    FirstNetworkAd& operator=(const FirstNetworkAd&) = delete;

    // No event follows a destroy. Safe to call from inside this ad's own event.
    void Destroy();
    ResponseInfo GetResponseInfo() const;
    const std::string& UnitId() const;
    ads::AdId SandboxId() const;

protected:
    // The shared block the events live in (FirstNetworkAdState.h).
    struct State;
    explicit FirstNetworkAd(std::shared_ptr<State> state);
    ~FirstNetworkAd();

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    // Full-screen kinds: shows a loaded ad; otherwise OnAdFailedToShow follows.
    void Show();

    std::shared_ptr<State> m_state; // first: the derived classes' events refer into it
};

} // namespace bl::svc::ads1
