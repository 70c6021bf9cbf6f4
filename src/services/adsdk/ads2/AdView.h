#pragma once
// A banner view of the second sandbox network (window width, 50 units high) for
// one placement id. It appears only when shown after it has loaded; events are
// raised on the main thread, at least one frame after their cause.
#include <memory>
#include <string>

#include "services/adsdk/AdEvent.h"
#include "services/adsdk/SandboxTypes.h"
#include "services/adsdk/ads2/SecondNetworkTypes.h"

namespace bl::svc::ads2 {

class AdView {
    struct State;
    std::shared_ptr<State> m_state; // first: the events below refer into it

public:
    AdView(std::string placementId, AdViewSize size);
    ~AdView();
    AdView(const AdView&) = delete;
    AdView& operator=(const AdView&) = delete;

    // `host` identifies the scene object the view belongs to; not owned, never
    // dereferenced.
    void Register(const void* host);
    const void* Host() const;
    void LoadAd();
    bool IsValid() const; // loaded (shown or not)
    // Puts a loaded view on screen; false (and nothing happens) before it loaded.
    bool Show(AdPosition position = AdPosition::Bottom);
    // Removes the view from screen and from the network. Safe inside its own event.
    void Dispose();
    float HeightInPixels() const;
    const std::string& PlacementId() const;
    ads::AdId SandboxId() const;

    ads::Event<>& OnLoaded;
    ads::Event<const std::string&>& OnFailed; // error text
    ads::Event<>& OnImpression;
    ads::Event<>& OnClicked;
};

} // namespace bl::svc::ads2
