/*
 * Runs a process-wide ad service that maps placement ids to sandbox ads and reports their progress
 * to events and listeners. Initialize checks its input, then completes in a posted main-thread
 * item that loads the dashboard's placements, replays queued loads and brings up a waiting banner.
 * Sandbox signals come back through PlacementLink, which turns them into ready, error, start and
 * finish notifications. State is reached through S(), which first discards whatever belongs to an
 * earlier sandbox session. Posted work carries the generation it was created in and does nothing
 * once a reset has moved that number on.
 */
#include "services/adsdk/ads3/Advertisement.h"

#include <algorithm>

#include <spdlog/fmt/fmt.h>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "services/adsdk/ads3/Banner.h"
#include "services/adsdk/ads3/ThirdNetworkState.h"
#include "services/settings/Settings.h"

namespace bl::svc::ads3 {
namespace detail {

// A full-screen show gets its finish from Closed or ShowFailed, while a banner gets it as soon as
// it opens. The kind is looked up again for each signal; a placement no longer on the dashboard
// gives nullptr and is treated as a full-screen ad without a reward.
void PlacementLink::OnAdSignal(ads::AdId, ads::AdSignal signal, const std::string& message) {
    const auto* kind = KindOf(PlacementId);
    const bool banner = kind && *kind == ads::AdKind::Banner;
    switch (signal) {
    case ads::AdSignal::Loaded:
        RaiseReady(PlacementId);
        break;
    case ads::AdSignal::LoadFailed:
        RaiseError(fmt::format("placement {}: {}", PlacementId, message));
        // A banner asked onto the screen ends its show with the failed load.
        if (banner && S().BannerWanted && S().BannerPlacement == PlacementId)
            RaiseFinished(PlacementId, ShowResult::Failed);
        break;
    case ads::AdSignal::Opened:
        // The link is reused when the placement is loaded and shown again, so a reward from an
        // earlier show must not turn a skipped one into Finished.
        Rewarded = false;
        RaiseStarted(PlacementId);
        if (banner) RaiseFinished(PlacementId, ShowResult::Finished);
        break;
    case ads::AdSignal::ShowFailed:
        RaiseError(fmt::format("placement {}: {}", PlacementId, message));
        RaiseFinished(PlacementId, ShowResult::Failed);
        break;
    case ads::AdSignal::Rewarded:
        // Only remembered here; the finish is reported when the ad closes, so listeners get one
        // result per show.
        Rewarded = true;
        break;
    case ads::AdSignal::Closed:
        if (banner) break; // back from a banner's landing page: nothing to report
        if (kind && *kind == ads::AdKind::Rewarded)
            RaiseFinished(PlacementId, Rewarded ? ShowResult::Finished : ShowResult::Skipped);
        else
            RaiseFinished(PlacementId, ShowResult::Finished);
        break;
    case ads::AdSignal::Clicked:
        break;
    }
}

void ResetState(ThirdState& s);

// The generation check runs on every access, so the first call after a sandbox reset already sees
// empty state. Code that keeps a reference from S() is looking at the same static object, whose
// contents a reset replaces.
ThirdState& S() {
    static ThirdState s;
    // A sandbox reset begins a new session: the network starts down again.
    if (s.SandboxGeneration != ads::Sandbox::Generation()) {
        ResetState(s);
        s.SandboxGeneration = ads::Sandbox::Generation();
    }
    return s;
}

namespace {
std::map<std::string, ads::AdKind> g_dashboard;
bool g_dashboardRead = false;

// Walks sandbox, third, placements through the settings and caches the result. An entry such as
// "level_end": "rewarded" becomes a Rewarded placement; any other kind is logged and left out.
const std::map<std::string, ads::AdKind>& Dashboard() {
    if (g_dashboardRead) return g_dashboard;
    // Set before parsing, so a missing or malformed section leaves an empty table that is not read
    // again until ResetState clears the flag.
    g_dashboardRead = true;
    const auto& json = Settings::Group("ads").Json();
    const nlohmann::json* node = &json;
    for (const char* key : {"sandbox", "third", "placements"}) {
        if (!node->is_object() || !node->contains(key)) return g_dashboard;
        node = &(*node)[key];
    }
    if (!node->is_object()) return g_dashboard;
    for (auto it = node->begin(); it != node->end(); ++it) {
        std::string kind = it.value().is_string() ? it.value().get<std::string>() : "";
        if (kind == "banner")
            g_dashboard[it.key()] = ads::AdKind::Banner;
        else if (kind == "interstitial")
            g_dashboard[it.key()] = ads::AdKind::Interstitial;
        else if (kind == "rewarded")
            g_dashboard[it.key()] = ads::AdKind::Rewarded;
        else
            Log::Errorf("ads sandbox: settings/ads.json: key \"sandbox.third.placements.{}\" must be "
                        "\"banner\", \"interstitial\" or \"rewarded\"; placement left out",
                        it.key());
    }
    return g_dashboard;
}

// Iterates over a copy, but calls a listener only if it is still in the live list. One removed by
// an earlier callback is therefore skipped, and one added during the round waits for the next
// notification.
template <class F> void ForListeners(F&& f) {
    auto listeners = S().Listeners; // a listener may remove itself
    for (IListener* l : listeners)
        if (std::find(S().Listeners.begin(), S().Listeners.end(), l) != S().Listeners.end()) f(*l);
}

void StartLoad(const std::string& placementId) {
    Placement* p = Get(placementId);
    if (!p) {
        PostError(fmt::format("placement {} does not exist", placementId));
        return;
    }
    ads::Sandbox::Load(p->Link->Id());
}
} // namespace

// The pointer leads into the cached table and is valid only until ResetState clears it.
const ads::AdKind* KindOf(const std::string& placementId) {
    const auto& d = Dashboard();
    auto it = d.find(placementId);
    return it == d.end() ? nullptr : &it->second;
}

Placement* Get(const std::string& placementId) {
    const ads::AdKind* kind = KindOf(placementId);
    if (!kind) return nullptr;
    // Creates an empty entry on first use; its null Link then takes the branch below. Map entries
    // do not move when others are added, so the returned pointer stays usable until a reset.
    auto& p = S().Placements[placementId];
    // A sandbox reset drops the ads; make a fresh one then.
    if (!p.Link || p.Link->CurrentState() == ads::AdState::Destroyed) {
        p.Kind = *kind;
        p.Link = ads::AdLink::Make<PlacementLink>(ads::Network::Third, *kind, placementId);
        p.Link->PlacementId = placementId;
    }
    return &p;
}

void RaiseReady(const std::string& placementId) {
    S().Ready.Raise(placementId);
    ForListeners([&](IListener& l) { l.OnReady(placementId); });
}

void RaiseError(const std::string& message) {
    S().Error.Raise(message);
    ForListeners([&](IListener& l) { l.OnError(message); });
}

void RaiseStarted(const std::string& placementId) {
    S().Started.Raise(placementId);
    ForListeners([&](IListener& l) { l.OnStart(placementId); });
}

// The multicast event is raised before the listeners are called, as in the other notifications.
void RaiseFinished(const std::string& placementId, ShowResult result) {
    S().Finished.Raise(placementId, result);
    ForListeners([&](IListener& l) { l.OnFinish(placementId, result); });
}

// Delays the error to a later main-thread item, so the caller's function returns before its
// handlers run. S() inside the item applies a pending sandbox reset before the comparison, which
// also drops errors from the previous session.
void PostError(const std::string& message) {
    auto gen = S().Generation;
    MainThread::Post([gen, message] {
        if (gen == S().Generation) RaiseError(message);
    });
}

void PostFinished(const std::string& placementId, ShowResult result) {
    auto gen = S().Generation;
    MainThread::Post([gen, placementId, result] {
        if (gen == S().Generation) RaiseFinished(placementId, result);
    });
}

} // namespace detail

using namespace detail;

bool Advertisement::IsSupported() {
    return Settings::Group("ads").Bool("sandbox.third.supported", true);
}

void Advertisement::Initialize(const std::string& gameId, bool) {
    auto& s = S();
    // A repeated call is ignored while the start is pending or done; after a rejected one, neither
    // flag is set and the caller may try again.
    if (s.Initialized || s.Initializing) return;
    if (!IsSupported()) {
        PostError("this platform is not supported");
        return;
    }
    // "12345" passes; an empty id, "12a" and "-1" are rejected.
    const bool digits = !gameId.empty() && std::all_of(gameId.begin(), gameId.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) {
        PostError(fmt::format("invalid game id \"{}\"", gameId));
        return;
    }
    s.Initializing = true;
    auto gen = s.Generation;
    MainThread::Post([gen] {
        auto& st = S();
        if (gen != st.Generation) return;
        st.Initializing = false;
        st.Initialized = true;
        // Every placement of the dashboard starts loading with the network.
        for (auto& [id, kind] : Dashboard())
            StartLoad(id);
        // Taken out of the state before the loop, so the queue is already empty while its loads
        // start. An unknown id queued earlier gets its error only now.
        auto queued = std::move(st.QueuedLoads);
        st.QueuedLoads.clear();
        for (auto& id : queued)
            StartLoad(id);
        // Banner::Show only recorded its request while the network was starting, so it is repeated
        // here unless Hide has withdrawn it.
        if (st.BannerWanted && !st.BannerPlacement.empty()) Banner::Show(st.BannerPlacement);
    });
}

bool Advertisement::IsInitialized() {
    return S().Initialized;
}

void Advertisement::AddListener(IListener* listener) {
    auto& l = S().Listeners;
    // Null and already registered listeners are ignored, so a listener is called once per
    // notification.
    if (listener && std::find(l.begin(), l.end(), listener) == l.end()) l.push_back(listener);
}

void Advertisement::RemoveListener(IListener* listener) {
    std::erase(S().Listeners, listener);
}

void Advertisement::Load(const std::string& placementId) {
    auto& s = S();
    if (s.Initializing) {
        s.QueuedLoads.push_back(placementId);
        return;
    }
    if (!s.Initialized) {
        PostError(fmt::format("load of {} before initialisation", placementId));
        return;
    }
    StartLoad(placementId);
}

bool Advertisement::IsReady(const std::string& placementId) {
    if (!S().Initialized) return false;
    // Get may create the placement's ad here; a newly made one has not been loaded by this call.
    Placement* p = Get(placementId);
    if (!p) return false;
    auto state = p->Link->CurrentState();
    // A banner placement stays ready while it is on screen; it refreshes itself.
    return state == ads::AdState::Loaded ||
           (p->Kind == ads::AdKind::Banner && state == ads::AdState::Showing);
}

void Advertisement::Show(const std::string& placementId, const ShowOptions&) {
    Placement* p = S().Initialized ? Get(placementId) : nullptr;
    if (!p || p->Kind == ads::AdKind::Banner) {
        // The message names the first condition that failed: not initialised, unknown placement,
        // then banner. The error is posted ahead of the Failed finish, so a caller waiting for the
        // end of the show still gets one.
        PostError(!S().Initialized ? fmt::format("show of {} before initialisation", placementId)
                  : !p             ? fmt::format("placement {} does not exist", placementId)
                       : fmt::format("placement {} is a banner; show it through Banner", placementId));
        PostFinished(placementId, ShowResult::Failed);
        return;
    }
    // The sandbox answers a show of an ad that is not loaded with ShowFailed,
    // which becomes an error and a Failed finish.
    ads::Sandbox::Show(p->Link->Id());
}

ads::Event<const std::string&>& Advertisement::Ready() {
    return S().Ready;
}
ads::Event<const std::string&>& Advertisement::Error() {
    return S().Error;
}
ads::Event<const std::string&>& Advertisement::Started() {
    return S().Started;
}
ads::Event<const std::string&, ShowResult>& Advertisement::Finished() {
    return S().Finished;
}

ads::AdId Advertisement::SandboxId(const std::string& placementId) {
    // Uses find rather than Get, so asking for an id never creates an ad.
    auto it = S().Placements.find(placementId);
    return it == S().Placements.end() || !it->second.Link ? 0 : it->second.Link->Id();
}

void Advertisement::Reset() {
    ResetState(S());
}

namespace detail {
void ResetState(ThirdState& s) {
    // The counter survives the wipe and grows: going from 4 to 5 makes items posted under 4 stale,
    // whereas a fresh state would start again at 1.
    auto gen = s.Generation + 1;
    auto sandboxGen = s.SandboxGeneration;
    s = ThirdState{};
    s.Generation = gen;
    // Kept so that the next S() does not mistake the fresh state for another sandbox reset.
    s.SandboxGeneration = sandboxGen;
    // Dropping the cached dashboard makes the next lookup read the settings again.
    g_dashboard.clear();
    g_dashboardRead = false;
}
} // namespace detail

} // namespace bl::svc::ads3
