/*
 * Plays many ad requests through the real Ads controller and its adapters, one frame at a time,
 * and condenses the outcomes into a report. Run builds an engine, sandbox networks and remote
 * configuration, lets the first loads settle, then RunKind issues requests one by one and steps
 * until each callback arrives. Every step runs the engine, then the simulated player, then the
 * load counter, and all of them share the engine's unscaled time as clock. The sandbox and
 * AdsRemoteConfig are process-wide state, so SetUp resets both at the start and TearDown at the
 * end.
 */
#include "game/ads/AdsSimulator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include <unistd.h>

#include <spdlog/fmt/fmt.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/ads/AdBase.h"
#include "game/ads/AdTask.h"
#include "game/ads/Ads.h"
#include "game/ads/AdsRemoteConfig.h"
#include "services/adsdk/Sandbox.h"
#include "services/remoteconfig/RemoteConfigClient.h"

namespace ads = bl::svc::ads;

namespace {

// Time to fill can be no finer than this step, because a waiting request advances by whole frames.
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kSettleStep = 0.25;   // seconds per frame while waiting for reloads
constexpr double kRequestLimit = 60.0; // simulated seconds a request may take before it counts as lost
// One row of figures is reported per entry, in this order, and the requests for rewarded videos
// are divided by the number of entries.
const AdPlacement kRewardedPlacements[] = {AdPlacement::SkipReward, AdPlacement::Revive, AdPlacement::Coin,
                                           AdPlacement::CarSkin};

// RunKind casts the result to int to index an array of three, so the sandbox's network values must
// stay within 0 to 2.
ads::Network NetworkOf(Advertiser a) {
    switch (a) {
    case Advertiser::AdMob:
        return ads::Network::First;
    case Advertiser::FBAd:
        return ads::Network::Second;
    case Advertiser::PylonAd:
        return ads::Network::Third;
    }
    return ads::Network::First;
}

// The inverse of NetworkOf; a network added to one switch needs its case in the other, or the
// figures land on the fallback.
Advertiser AdvertiserOf(ads::Network n) {
    switch (n) {
    case ads::Network::First:
        return Advertiser::AdMob;
    case ads::Network::Second:
        return Advertiser::FBAd;
    case ads::Network::Third:
        return Advertiser::PylonAd;
    }
    return Advertiser::AdMob;
}

// The player in front of the screen: notes when an ad appears, and closes a
// full-screen ad as soon as its close button shows (a rewarded one once earned).
class SimPresenter final : public ads::IAdPresenter {
public:
    void ShowFullscreen(ads::AdId id, ads::AdKind, ads::Network, const ads::FullscreenTimes&) override {
        m_open.push_back(id);
        MarkShown();
    }
    // Erases by value, so an id that is not open changes nothing.
    void CloseFullscreen(ads::AdId id) override { std::erase(m_open, id); }
    // A banner counts as shown but does not join m_open, since nothing has to wait for it to be
    // closed.
    void ShowBanner(ads::AdId, ads::Network, const ads::BannerRect&) override { MarkShown(); }
    void HideBanner(ads::AdId) override {}

    // Must run before each request: MarkShown keeps the first appearance after this call and
    // ignores later ones.
    void Arm() {
        m_shown = false;
        m_shownAt = 0;
    }
    bool Shown() const { return m_shown; }
    double ShownAt() const { return m_shownAt; }
    // Seconds until the open ad may be closed with its reward; 0 when it may now;
    // negative when nothing is open.
    double WaitToClose() const {
        if (m_open.empty()) return -1;
        const ads::AdId id = m_open.front();
        // The later of the two moments decides: a close button due in 5 s and a reward due in 15 s
        // give 15. Only the ad opened first is looked at.
        return std::max(ads::Sandbox::CloseRemaining(id), ads::Sandbox::RewardRemaining(id));
    }
    void CloseWhatMayClose() {
        // Iterates over a copy, because pressing close can lead back into CloseFullscreen, which
        // erases from m_open.
        const std::vector<ads::AdId> open = m_open;
        for (ads::AdId id : open)
            if (ads::Sandbox::CloseRemaining(id) <= 0 && ads::Sandbox::RewardRemaining(id) <= 0)
                ads::Sandbox::PressClose(id);
    }

private:
    void MarkShown() {
        if (m_shown) return;
        m_shown = true;
        m_shownAt = ads::Sandbox::Now();
    }
    std::vector<ads::AdId> m_open;
    bool m_shown = false;
    double m_shownAt = 0;
};

// Counts how the sandbox ends the loads the adapters start.
class LoadWatcher {
public:
    // Works on differences between two calls, so it has to run after every step; an ad first met
    // in a state other than Loading adds nothing. An ad seen Loading, Failed, Loading, Loaded ends
    // up as two loads ended and one filled.
    void Poll() {
        for (const ads::AdInfo& info : ads::Sandbox::Ads()) {
            // try_emplace leaves a known ad's entry untouched, so the value read next is still the
            // state from the previous poll.
            auto [it, added] = m_states.try_emplace(info.Id, info.State);
            const ads::AdState before = it->second;
            it->second = info.State;
            if (added || before != ads::AdState::Loading || info.State == ads::AdState::Loading) continue;
            // Creates the entry even if the load is discarded below, so a network can be listed
            // with zero loads ended.
            auto& c = m_counts[{info.Net, info.Kind}];
            // A load dropped by its owner is neither a fill nor a failure of the network.
            if (info.State == ads::AdState::Destroyed || info.State == ads::AdState::Idle) continue;
            ++c.first;
            // Any state but Failed is a fill, including an ad that went on screen before this poll
            // saw it loaded.
            if (info.State != ads::AdState::Failed) ++c.second;
        }
    }
    const std::map<std::pair<ads::Network, ads::AdKind>, std::pair<int, int>>& Counts() const {
        return m_counts;
    }

private:
    std::map<ads::AdId, ads::AdState> m_states;
    std::map<std::pair<ads::Network, ads::AdKind>, std::pair<int, int>> m_counts; // loads ended, filled
};

// Holds the state of one run. The sandbox is given the address of m_presenter and a lambda over
// this, so the object has to stay in place until TearDown.
class Simulation {
public:
    explicit Simulation(const AdsSimOptions& o) : m_options(o) {}

    AdsSimReport Run() {
        AdsSimReport report;
        SetUp(report);
        // FBAd::Init pauses once and then after each rewarded placement it sets up: with four
        // placements, five waits of at most 2.5 s. Warm therefore waits 12.5 s plus m_settle.
        Warm();
        RunKind(report, "banner", AdType::Banner, AdPlacement::Banner, m_options.Requests);
        RunKind(report, "interstitial", AdType::Interstitial, AdPlacement::Interstitial, m_options.Requests);
        // Integer division with a floor of one: 1000 requests give 250 per placement, and 3
        // requests still give one each.
        const int perPlacement = std::max(1, m_options.Requests / int(std::size(kRewardedPlacements)));
        for (AdPlacement p : kRewardedPlacements)
            RunKind(report, "rewarded", AdType::RewardedVideo, p, perPlacement);
        // The load figures and the clock are read before TearDown, which resets the sandbox and
        // destroys the engine.
        for (const auto& [key, counts] : m_loads.Counts()) {
            AdsSimLoadFigures f;
            f.Network = AdvertiserOf(key.first);
            f.Kind = std::string(ads::ToString(key.second));
            f.Loads = counts.first;
            f.Filled = counts.second;
            f.SettingsFillRate = ads::Sandbox::Config().For(key.first, key.second).FillRate;
            report.Loads.push_back(f);
        }
        report.SimulatedSeconds = bl::Time::UnscaledTime();
        TearDown();
        return report;
    }

private:
    // The order matters: sandbox clock, random source, presenter and configuration client are all
    // in place before the controller wakes and its adapters begin to load.
    void SetUp(AdsSimReport& report) {
        // Seeds the engine's generator, which the adapters' random waits use. The sandbox draws
        // from m_random instead, so extra draws on one side do not shift the other's sequence.
        bl::Random::Seed(m_options.Seed);
        m_engine = std::make_unique<bl::Engine>();
        m_engine->SetActiveScene(m_engine->CreateScene("AdsSim"));

        ads::Sandbox::Reset();
        ads::Sandbox::SetMode(ads::SandboxMode::Desktop);
        // Latencies run on simulated time, so they pass only while the engine is stepped.
        ads::Sandbox::SetClock([] { return bl::Time::UnscaledTime(); });
        m_random.seed(m_options.Seed);
        ads::Sandbox::SetRandom(
            [this] { return std::uniform_real_distribution<double>(0.0, 1.0)(m_random); });
        ads::Sandbox::SetPresenter(&m_presenter);
        // Drops the initial value so that the settings alone decide: a longest latency of 2 s
        // gives 2.5 s, the extra two steps leaving room for an answer that falls between frames.
        m_settle = 0;
        for (int n = 0; n < 3; ++n)
            for (int k = 0; k < 4; ++k)
                m_settle = std::max(m_settle, ads::Sandbox::Config().Loads[n][k].LatencyMax);
        m_settle += 2 * kSettleStep;

        AdsRemoteConfig::Reset();
        // Set before the country is read, so the report names the country the lookups will use.
        AdsRemoteConfig::SetCountryOverride(m_options.Country);
        report.Country = AdsRemoteConfig::GetISOCode();
        if (!m_options.RemoteConfig.empty()) {
            // Process id and seed in the name keep runs in different processes from sharing one
            // database.
            m_dir = std::filesystem::temp_directory_path() /
                    ("busline-ads-sim-" + std::to_string(::getpid()) + "-" + std::to_string(m_options.Seed));
            std::filesystem::create_directories(m_dir);
            m_client = std::make_unique<bl::svc::RemoteConfigClient>(m_dir / "remoteconfig.db");
            m_client->SetSource(m_options.RemoteConfig);
            AdsRemoteConfig::SetClient(m_client.get());
        } else {
            // A client the lookups never reach: the built-in documents serve.
            AdsRemoteConfig::EnableFirebase = false;
        }

        bl::GameObject* go = bl::GameObject::Create("Ads");
        // Kept inactive while its lists are filled, so the controller wakes with the final
        // placements and exclusions.
        go->SetActive(false);
        m_ads = go->AddComponent<Ads>();
        m_ads->rewardedVideoPlacements.assign(std::begin(kRewardedPlacements), std::end(kRewardedPlacements));
        if (m_options.AllNetworks) {
            m_ads->adDisabled.clear();
            m_ads->bannerDisabled.clear();
            m_ads->interstitialDisabled.clear();
            m_ads->rewardedVideoDisabled.clear();
        }
        go->SetActive(true);
        report.RemoteStatus = m_client ? WaitForRemote() : "built-in documents";
    }

    // The fetch runs on the client's thread: give it real time, then let the
    // activation's continuation land.
    std::string WaitForRemote() {
        // A limit in real time, unlike the rest of the simulation, because the fetch does not
        // follow the simulated clock.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(35);
        bool settled = false;
        while (std::chrono::steady_clock::now() < deadline) {
            Step(kFrame);
            // Both are needed: the set-up has finished, and its fetch is no longer under way.
            if (AdsRemoteConfig::isFirebaseInitialized &&
                m_client->Info().Status != bl::svc::LastFetchStatus::Pending) {
                settled = true;
                break;
            }
            // Each pass costs at least 1 ms of real time but adds 1/60 s of simulated time, so a
            // full 35 s wait can add up to about 583 simulated seconds to the report.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < 5; ++i)
            Step(kFrame);
        if (!settled)
            return "remote documents from " + m_options.RemoteConfig + ": no answer, built-in documents";
        switch (m_client->Info().Status) {
        case bl::svc::LastFetchStatus::Success:
            return "remote documents from " + m_options.RemoteConfig + ", activated";
        case bl::svc::LastFetchStatus::Failure:
            return "remote documents from " + m_options.RemoteConfig + ": fetch failed, built-in documents";
        case bl::svc::LastFetchStatus::Pending:
            break;
        }
        return "remote documents from " + m_options.RemoteConfig + ": pending";
    }

    // The adapters' start-up spreads its first loads over several seconds.
    void Warm() { Wait(5 * 2.5 + m_settle); }

    // Destroys the engine first, while the sandbox and the client its components use still exist.
    // The client is withdrawn from AdsRemoteConfig before it is destroyed, and its directory goes
    // last, once the database is no longer in use.
    void TearDown() {
        m_ads = nullptr;
        m_engine.reset();
        ads::Sandbox::Reset();
        AdsRemoteConfig::SetClient(nullptr);
        AdsRemoteConfig::SetCountryOverride("");
        AdsRemoteConfig::Reset();
        m_client.reset();
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
    }

    void Step(double dt) {
        m_engine->Step(static_cast<float>(dt));
        m_presenter.CloseWhatMayClose();
        // Polled last, so it also sees what the frame and the player's closing changed.
        m_loads.Poll();
    }

    // Shortens the last step to end on time but never below one frame: 0.6 s is walked as 0.25,
    // 0.25 and 0.1, while a remainder of 0.01 s still costs 1/60 s. Zero or less takes no step.
    void Wait(double seconds) {
        const double until = bl::Time::UnscaledTime() + seconds;
        while (bl::Time::UnscaledTime() < until)
            Step(std::min(kSettleStep, std::max(double(kFrame), until - bl::Time::UnscaledTime())));
    }

    // Only rewarded videos use the placement. Another ad type would issue nothing, and its
    // callback would not come.
    void Issue(AdType type, AdPlacement placement, AdCallback cb) {
        switch (type) {
        case AdType::Banner:
            m_ads->ShowBanner(std::move(cb));
            break;
        case AdType::Interstitial:
            m_ads->ShowInterstitial(std::move(cb));
            break;
        case AdType::RewardedVideo:
            m_ads->ShowRewardedVideo(std::move(cb), placement);
            break;
        default:
            break;
        }
    }

    std::string OrderFor(AdType type, AdPlacement placement) {
        switch (type) {
        case AdType::Banner:
            return AdsRemoteConfig::GetBannerOrder();
        case AdType::Interstitial:
            return AdsRemoteConfig::GetInterstitialOrder();
        default:
            return AdsRemoteConfig::GetRewardedVideoOrder(placement);
        }
    }

    // Runs the requests strictly one after another and adds one row to the report. Time to fill
    // ends when the ad appears, while the callback decides whether the request was filled,
    // rewarded or unanswered.
    void RunKind(AdsSimReport& report, const char* kind, AdType type, AdPlacement placement, int requests) {
        AdsSimFigures f;
        f.Kind = kind;
        f.Placement = placement;
        for (Advertiser a : {Advertiser::AdMob, Advertiser::FBAd, Advertiser::PylonAd})
            f.Networks.push_back({a, 0, 0});
        std::vector<double> times;
        times.reserve(static_cast<std::size_t>(requests));
        for (int i = 0; i < requests; ++i) {
            struct Result {
                bool done = false, succ = false, rewarded = false;
                Advertiser ad = Advertiser::AdMob;
                double at = 0;
            } result;
            // Armed and timed before the request goes out, since an ad may appear, or the callback
            // run, inside Issue itself.
            m_presenter.Arm();
            const double t0 = bl::Time::UnscaledTime();
            Issue(type, placement, [&result](bool s, bool r, Advertiser a) {
                result = {true, s, r, a, bl::Time::UnscaledTime()};
            });
            // The newest task is taken as this request's and held, because its position in the
            // list is read after the callback. With no task, the request adds nothing to the
            // networks' figures.
            const AdTaskPtr task = m_ads->Tasks().empty() ? nullptr : m_ads->Tasks().back();
            if (i == 0 && task) {
                f.Order = OrderFor(type, placement);
                f.List = Ads::Describe(*task->AdList);
            }
            while (!result.done && bl::Time::UnscaledTime() - t0 < kRequestLimit) {
                const double wait = m_presenter.WaitToClose();
                // With an ad open, jumps straight to the moment it may close, so 15 s of video
                // cost one step; otherwise goes on by single frames.
                Step(wait > kFrame ? wait : kFrame);
            }
            ++f.Requests;
            if (!result.done) {
                ++f.NoCallback;
            } else {
                if (result.succ) {
                    ++f.Filled;
                    // A full-screen ad may call back only after it is closed, so its appearance is
                    // used: requested at 100, shown at 100.5 and closed at 105.5 counts as 0.5 s.
                    // Without an appearance the callback's time serves.
                    times.push_back((m_presenter.Shown() ? m_presenter.ShownAt() : result.at) - t0);
                }
                if (result.rewarded) ++f.Rewarded;
            }
            if (task && task->AdList) {
                bool reached[3] = {false, false, false};
                // Clamped because the index may have run past the end once every entry failed; an
                // empty list gives -1 and reaches nothing.
                const int last = std::min<int>(task->CurrentAdIdx, int(task->AdList->size()) - 1);
                for (int k = 0; k <= last; ++k)
                    if (const AdBase* b = (*task->AdList)[std::size_t(k)]->AdBase)
                        reached[int(NetworkOf(b->Advertiser()))] = true;
                for (auto& n : f.Networks) {
                    // The flags count a network once per request: for AdMob_0,AdMob_1,PylonAd_0
                    // stopped at index 1, AdMob gains one and PylonAd none.
                    n.Tried += reached[int(NetworkOf(n.Network))] ? 1 : 0;
                    n.Served += result.done && result.succ && result.ad == n.Network ? 1 : 0;
                }
            }
            // Takes the banner down so that the next request starts without one.
            if (type == AdType::Banner) m_ads->HideBanner();
            Wait(m_settle);
        }
        std::sort(times.begin(), times.end());
        if (!times.empty()) {
            double sum = 0;
            for (double t : times)
                sum += t;
            f.MeanTimeToFill = sum / double(times.size());
            // Nearest rank on the sorted times: 250 fills give 237.5, rounded up to rank 238,
            // which is index 237. With no fills both figures stay 0.
            const std::size_t rank = std::size_t(std::ceil(0.95 * double(times.size())));
            f.P95TimeToFill = times[std::min(times.size() - 1, rank == 0 ? 0 : rank - 1)];
        }
        report.Kinds.push_back(std::move(f));
    }

    AdsSimOptions m_options;
    std::unique_ptr<bl::Engine> m_engine;
    std::unique_ptr<bl::svc::RemoteConfigClient> m_client;
    std::filesystem::path m_dir;
    // Not owned: the component lives in the engine's scene, so TearDown clears this before
    // destroying the engine.
    Ads* m_ads = nullptr;
    SimPresenter m_presenter;
    LoadWatcher m_loads;
    std::mt19937 m_random;
    double m_settle = 2.5;
};

} // namespace

AdsSimReport AdsSimulator::Run(const AdsSimOptions& options) {
    Simulation sim(options);
    return sim.Run();
}

void AdsSimulator::Print(const AdsSimReport& r, std::ostream& out) {
    out << fmt::format("country: {}\nconfiguration: {}\n", r.Country, r.RemoteStatus);
    for (const AdsSimFigures& f : r.Kinds) {
        // Guards the division, as do the similar tests below, so a row without requests or loads
        // prints 0.
        const double fill = f.Requests ? double(f.Filled) / f.Requests : 0;
        out << fmt::format("\n{} / {}\n  order: \"{}\" -> [{}]\n", f.Kind, ToString(f.Placement), f.Order,
                           f.List);
        out << fmt::format("  requests: {}  filled: {} ({:.1f}%)", f.Requests, f.Filled, 100 * fill);
        if (f.Kind == "rewarded") out << fmt::format("  rewarded: {}", f.Rewarded);
        if (f.NoCallback) out << fmt::format("  no callback: {}", f.NoCallback);
        out << fmt::format("\n  time to fill: mean {:.3f} s, p95 {:.3f} s\n", f.MeanTimeToFill,
                           f.P95TimeToFill);
        for (const AdsSimNetworkFigures& n : f.Networks) {
            // RunKind adds all three networks to every row; those that played no part are left out
            // here.
            if (!n.Tried && !n.Served) continue;
            out << fmt::format("  {:<8} reached {:>6}  served {:>6} ({:.1f}% of reached)\n",
                               ToString(n.Network), n.Tried, n.Served,
                               n.Tried ? 100.0 * n.Served / n.Tried : 0.0);
        }
    }
    out << "\nsandbox loads (network, kind: ended, filled, settings fill rate)\n";
    for (const AdsSimLoadFigures& l : r.Loads)
        out << fmt::format("  {:<8} {:<20} {:>6} {:>6} ({:.1f}%, settings {:.0f}%)\n", ToString(l.Network),
                           l.Kind, l.Loads, l.Filled, l.Loads ? 100.0 * l.Filled / l.Loads : 0.0,
                           100 * l.SettingsFillRate);
    out << fmt::format("\nsimulated time: {:.0f} s\n", r.SimulatedSeconds);
}
