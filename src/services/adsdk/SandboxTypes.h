#pragma once
// Vocabulary shared by the sandbox core, its presenters and the three networks.
#include <cstdint>
#include <string>
#include <string_view>

namespace bl::svc::ads {

// Which sandbox network an ad belongs to. The game's adapters know them as the
// first (mediating) network, the second network and the third network.
enum class Network { First = 0, Second = 1, Third = 2 };

enum class AdKind { Banner = 0, Interstitial = 1, Rewarded = 2, RewardedInterstitial = 3 };

// Every ad moves idle -> loading -> loaded | failed -> showing -> closed, and may
// be destroyed from any state. Failed and closed ads may load again (the networks
// that reuse their ad objects do so).
enum class AdState { Idle, Loading, Loaded, Failed, Showing, Closed, Destroyed };

// Desktop: loads complete by fill rate after a latency and the user closes shown
// ads. Test: nothing happens until the test decides it (Sandbox::Fill, Open, ...).
enum class SandboxMode { Desktop, Test };

using AdId = std::uint64_t;

// What the sandbox tells a network's ad object; the network turns it into its own
// events. Always delivered from a main-thread queue item, a frame after the cause.
enum class AdSignal {
    Loaded,
    LoadFailed, // message: why
    Opened,     // the ad is on screen (impression)
    ShowFailed, // message: why
    Clicked,    // the user pressed the ad
    Rewarded,   // the rewarded countdown ran out (or the test granted it)
    Closed,     // full-screen ad closed; for a clicked banner, the user came back
};

// Pixels, origin top-left of the window.
struct BannerRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const BannerRect&) const = default;
};

// Seconds after opening at which the close button appears and, for rewarded kinds,
// the reward is granted (0 for kinds without a reward).
struct FullscreenTimes {
    double CloseAfter = 0;
    double RewardAfter = 0;
};

// One ad as the sandbox sees it; returned by Sandbox::Find and Sandbox::Pending.
struct AdInfo {
    AdId Id = 0;
    Network Net = Network::First;
    AdKind Kind = AdKind::Banner;
    std::string Unit; // unit or placement id the network created it for
    AdState State = AdState::Idle;
    bool Opened = false; // showing and on screen (a test-mode show waits for Open)
    bool RewardGranted = false;
    bool Clicked = false;
    bool Visible = false; // banners: drawn at the bottom of the window
    double ShownAt = 0;   // sandbox clock, seconds, when it opened
};

std::string_view ToString(Network network);
std::string_view ToString(AdKind kind);
std::string_view ToString(AdState state);

} // namespace bl::svc::ads
