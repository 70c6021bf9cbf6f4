#pragma once
// The shared block behind one network ad object (an interstitial, a banner view,
// ...): it owns the ad's sandbox record and receives its signals. Network ad
// objects keep their events in it, and the sandbox holds only a weak reference,
// so a handler may destroy the very ad object whose event it is handling (the
// adapters replace a closed interstitial from inside its closed event): the block
// lives until the event has been raised to every listener.
#include <memory>
#include <string>
#include <utility>

#include "services/adsdk/Sandbox.h"

namespace bl::svc::ads {

class AdLink : public IAdSink {
public:
    AdLink() = default;
    AdLink(const AdLink&) = delete;
    AdLink& operator=(const AdLink&) = delete;
    ~AdLink() override { Release(); }

    AdId Id() const { return m_id; }
    const std::string& Unit() const { return m_unit; }
    AdState CurrentState() const { return m_id ? Sandbox::State(m_id) : AdState::Destroyed; }
    // Removes the ad from the sandbox (and from the screen); no signal follows.
    void Release() {
        if (m_id) Sandbox::Destroy(m_id);
        m_id = 0;
    }

    // Creates a T (derived from AdLink) and its sandbox ad.
    template <class T, class... A>
    static std::shared_ptr<T> Make(Network network, AdKind kind, std::string unit, A&&... args) {
        auto link = std::make_shared<T>(std::forward<A>(args)...);
        link->m_unit = unit;
        link->m_id = Sandbox::Create(network, kind, std::move(unit), std::weak_ptr<IAdSink>(link));
        return link;
    }

private:
    AdId m_id = 0;
    std::string m_unit;
};

} // namespace bl::svc::ads
