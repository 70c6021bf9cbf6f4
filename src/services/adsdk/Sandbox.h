#pragma once
// The one ad model behind the three sandbox networks. Each network's ad objects
// create an ad here, ask it to load and show, and receive what happens to it as
// AdSignals on their IAdSink, always from a main-thread queue item at least one
// frame after the call or decision that caused it.
//
// Desktop mode: a load fills (by the network's and kind's fill rate) or fails with
// "no fill" after a random latency; a shown interstitial offers its close button
// after 1 s; a rewarded ad counts down 5 s and then grants the reward; closing it
// earlier grants nothing. Banners are strips at the bottom of the window. Rates,
// latencies and durations come from assets/settings/ads.json ("sandbox" block).
//
// Test mode: nothing moves by itself. Pending() lists the ads waiting for a
// decision and Fill/Fail/Open/FailShow/Reward/Click/Close decide them.
//
// Main thread only, like the networks it stands in for.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/adsdk/AdPresenter.h"
#include "services/adsdk/HeadlessPresenter.h"
#include "services/adsdk/SandboxTypes.h"

namespace bl::svc::ads {

class IAdSink {
public:
    virtual ~IAdSink() = default;
    virtual void OnAdSignal(AdId id, AdSignal signal, const std::string& message) = 0;
};

struct LoadBehaviour {
    double FillRate = 0.9;   // 0..1, share of loads that fill
    double LatencyMin = 0.5; // seconds
    double LatencyMax = 2.0; // seconds
};

struct SandboxConfig {
    LoadBehaviour Loads[3][4];           // [Network][AdKind]
    double InterstitialCloseAfter = 1.0; // seconds until the close button appears
    double RewardedDuration = 5.0;       // seconds of countdown before the reward
    double AutoCloseAfter = 0;           // seconds; >0 closes shown ads by itself (unattended runs)
    double DensityScale = 1.0;           // device pixels per density-independent unit
    int ScreenWidth = 1280;              // pixels
    int ScreenHeight = 720;              // pixels

    LoadBehaviour& For(Network n, AdKind k) { return Loads[int(n)][int(k)]; }
    const LoadBehaviour& For(Network n, AdKind k) const { return Loads[int(n)][int(k)]; }

    // Reads the "sandbox" block of the "ads" settings group. A value out of range is
    // reported with the file and key, and the default is kept for it.
    static SandboxConfig FromSettings();
};

class Sandbox {
public:
    // --- set-up -------------------------------------------------------------
    // Drops every ad and restores the defaults: desktop mode, configuration from
    // settings, the default clock and random source, the headless presenter.
    static void Reset();
    // Changes with every Reset; networks with process-wide state start afresh then.
    static std::uint64_t Generation();

    static SandboxMode Mode();
    static void SetMode(SandboxMode mode);

    static const SandboxConfig& Config();
    static void SetConfig(const SandboxConfig& config);

    // Seconds, monotonic. nullptr restores the default (the engine's real time).
    static void SetClock(std::function<double()> clock);
    static double Now();
    // Uniform in [0, 1). nullptr restores the default generator.
    static void SetRandom(std::function<double()> random);

    // Not owned; must outlive its use. nullptr restores the headless presenter.
    static void SetPresenter(IAdPresenter* presenter);
    static IAdPresenter& Presenter();
    static HeadlessPresenter& Headless();

    static void SetScreenSize(int widthPx, int heightPx);
    static void SetDensityScale(double scale);

    // --- used by the networks -----------------------------------------------
    static AdId Create(Network network, AdKind kind, std::string unit, std::weak_ptr<IAdSink> sink);
    // Starts a load. Ignored (false) while loading, loaded or showing.
    static bool Load(AdId id);
    // Full-screen kinds: shows a loaded ad. Anything else answers with ShowFailed.
    static bool Show(AdId id);
    // Banners: visible at `rect` now if loaded, else as soon as it loads.
    static void ShowBanner(AdId id, const BannerRect& rect);
    static void HideBanner(AdId id);
    // No signal is delivered for a destroyed ad, not even one already queued.
    static void Destroy(AdId id);
    static AdState State(AdId id);
    static std::optional<AdInfo> Find(AdId id);
    static std::vector<AdInfo> Ads();

    // --- test-mode decisions (each false, with a warning, when out of turn) ----
    // Ads waiting for a decision: loading (Fill/Fail), shown but not opened
    // (Open/FailShow), open full-screen (Reward/Close), clicked banners (Close).
    static std::vector<AdInfo> Pending();
    static bool Fill(AdId id);
    static bool Fail(AdId id, const std::string& message);
    static bool Open(AdId id);
    static bool FailShow(AdId id, const std::string& message);
    static bool Reward(AdId id);
    static bool Click(AdId id);
    static bool Close(AdId id);

    // --- the user, through a presenter ---------------------------------------
    // The close button: refused (false) before the close delay has passed.
    static bool PressClose(AdId id);
    // A press on the ad itself (a click).
    static bool PressAd(AdId id);
    // Seconds until the close button / the reward; 0 when due or not applicable.
    static double CloseRemaining(AdId id);
    static double RewardRemaining(AdId id);
};

} // namespace bl::svc::ads
