#pragma once
// The third sandbox network: one process-wide service addressed by placement ids.
// The placements, and what kind each one is, come from the sandbox's dashboard
// ("sandbox.third.placements" in ads.json); initialisation starts loading all of
// them. A finished notification ends every show: Finished when watched (for a
// rewarded placement: when the reward was earned), Skipped when a rewarded ad was
// closed early, Failed when it could not be shown. A banner placement reports
// Start then Finished when it appears.
#include <string>

#include "services/adsdk/AdEvent.h"
#include "services/adsdk/SandboxTypes.h"
#include "services/adsdk/ads3/ThirdNetworkTypes.h"

namespace bl::svc::ads3 {

class Advertisement {
public:
    // "sandbox.third.supported".
    static bool IsSupported();
    // `gameId` must be digits; an invalid one is answered by an error notification.
    static void Initialize(const std::string& gameId, bool testMode = false);
    // True from the frame after Initialize with a valid game id.
    static bool IsInitialized();

    // Not owned; remove it before it is destroyed.
    static void AddListener(IListener* listener);
    static void RemoveListener(IListener* listener);

    // Loads again (a shown placement must be loaded before its next show). Before
    // initialisation has completed, the load waits for it.
    static void Load(const std::string& placementId);
    static bool IsReady(const std::string& placementId);
    static void Show(const std::string& placementId, const ShowOptions& options = {});

    // Multicast forms of the listener notifications.
    static ads::Event<const std::string&>& Ready();
    static ads::Event<const std::string&>& Error();
    static ads::Event<const std::string&>& Started();
    static ads::Event<const std::string&, ShowResult>& Finished();

    // The sandbox ad behind a placement (0 when none), for tests and presenters.
    static ads::AdId SandboxId(const std::string& placementId);

    // Forgets initialisation, placements and listeners; Sandbox::Reset() does too.
    static void Reset();
};

} // namespace bl::svc::ads3
