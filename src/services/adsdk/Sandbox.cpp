/*
 * Runs simulated ads as a state machine over records in one process-wide State, keyed by ad id.
 * Calls such as Load, Show and Close change the record at once, tell the presenter what to draw,
 * and queue a signal that reaches the ad's sink later from the main-thread queue. In desktop mode
 * Tick supplies the passage of time: it finishes loads, grants rewards, auto-closes ads if
 * configured, and re-posts itself while an ad needs it. In test mode explicit calls drive the same
 * helpers instead. Reset starts a new generation, which silences whatever is still queued.
 */
#include "services/adsdk/Sandbox.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <random>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "services/settings/Settings.h"

namespace bl::svc::ads {

// These names are part of the settings keys that FromSettings builds, as in
// "sandbox.first.banner.fill_rate", so renaming one cuts off the values configured under it.
std::string_view ToString(Network network) {
    switch (network) {
    case Network::First:
        return "first";
    case Network::Second:
        return "second";
    case Network::Third:
        return "third";
    }
    return "?";
}

// Also a part of the settings keys, like the network names.
std::string_view ToString(AdKind kind) {
    switch (kind) {
    case AdKind::Banner:
        return "banner";
    case AdKind::Interstitial:
        return "interstitial";
    case AdKind::Rewarded:
        return "rewarded";
    case AdKind::RewardedInterstitial:
        return "rewarded_interstitial";
    }
    return "?";
}

std::string_view ToString(AdState state) {
    switch (state) {
    case AdState::Idle:
        return "idle";
    case AdState::Loading:
        return "loading";
    case AdState::Loaded:
        return "loaded";
    case AdState::Failed:
        return "failed";
    case AdState::Showing:
        return "showing";
    case AdState::Closed:
        return "closed";
    case AdState::Destroyed:
        return "destroyed";
    }
    return "?";
}

namespace {

// The built-in file or its user override (both settings/ads.json): Settings merges them.
constexpr const char* kFile = "settings/ads.json";

// Both bounds are allowed. A value outside them is replaced by the fallback, not clamped: a
// fill_rate of 1.5 gives the default 0.9 and not 1.0.
double ReadNumber(const Settings& s, const std::string& key, double fallback, double lo, double hi) {
    double v = s.Number(key, fallback);
    if (v < lo || v > hi) {
        Log::Errorf("ads sandbox: {}: key \"{}\" is {} but must lie in [{}, {}]; using {}", kFile, key, v, lo,
                    hi, fallback);
        return fallback;
    }
    return v;
}

// A kind added later counts as full-screen unless this test is changed.
bool IsFullscreen(AdKind kind) {
    return kind != AdKind::Banner;
}
bool IsRewardedKind(AdKind kind) {
    return kind == AdKind::Rewarded || kind == AdKind::RewardedInterstitial;
}

// Info is the part handed out by copy. The sink is held weakly, so a network may drop its ad
// object without destroying the ad first; the signals then go nowhere.
struct Record {
    AdInfo Info;
    std::weak_ptr<IAdSink> Sink;
    double DueAt = 0;      // desktop: when the load completes
    bool WillFill = false; // desktop: rolled at load time
    // What the last ShowBanner or HideBanner asked for, whereas Info.Visible says what is drawn.
    // Load leaves it alone, so a banner that failed appears by itself once a later load fills.
    bool WantVisible = false;
    BannerRect Rect;
};

// A null Presenter stands for Headless, and an empty Clock or Random for the built-in source.
struct State {
    SandboxMode Mode = SandboxMode::Desktop;
    SandboxConfig Config;
    bool ConfigLoaded = false;
    std::function<double()> Clock;
    std::function<double()> Random;
    std::mt19937_64 Rng{std::random_device{}()};
    HeadlessPresenter Headless;
    IAdPresenter* Presenter = nullptr;
    std::map<AdId, Record> Ads;
    // Not cleared by Reset, so an id kept from an earlier session does not match a new ad.
    AdId LastId = 0;
    // Bumped by Reset so that queue items of an earlier session do nothing.
    std::uint64_t Generation = 1;
    bool TickPosted = false;
    std::vector<AdId> TickIds; // reused by every tick: no allocation per frame
};

State& S() {
    static State s;
    return s;
}

// Reads the settings on first use. The result is mutable, and ConfigLoaded keeps later calls from
// overwriting what the setters put there.
SandboxConfig& Cfg() {
    auto& s = S();
    if (!s.ConfigLoaded) {
        s.Config = SandboxConfig::FromSettings();
        s.ConfigLoaded = true;
    }
    return s.Config;
}

// Stays just below 1 even if the source returns exactly 1. ScheduleLoad compares with <, so a fill
// rate of 1 fills on every roll and a rate of 0 on none.
double Random01() {
    auto& s = S();
    double r = s.Random ? s.Random() : std::uniform_real_distribution<double>(0.0, 1.0)(s.Rng);
    return std::clamp(r, 0.0, std::nextafter(1.0, 0.0));
}

// The pointer holds until that ad is erased, since std::map does not move its nodes when others
// come and go.
Record* FindRecord(AdId id) {
    auto it = S().Ads.find(id);
    return it == S().Ads.end() ? nullptr : &it->second;
}

// The queued item carries copies of the id and the weak sink, because the record may be erased
// before it runs.
void PostSignal(const Record& r, AdSignal signal, std::string message = {}) {
    auto gen = S().Generation;
    auto sink = r.Sink;
    AdId id = r.Info.Id;
    MainThread::Post([gen, sink, id, signal, message = std::move(message)] {
        // A destroyed ad (or one from before a Reset) never hears anything again.
        if (gen != S().Generation || !FindRecord(id)) return;
        if (auto target = sink.lock()) target->OnAdSignal(id, signal, message);
    });
}

// The pair is CloseAfter, RewardAfter. By default an interstitial gets {1, 0} and a rewarded kind
// {0, 5}: the latter can be closed at once, but then without the reward.
FullscreenTimes TimesFor(AdKind kind) {
    const auto& c = Cfg();
    if (IsRewardedKind(kind)) return {0.0, c.RewardedDuration};
    return {c.InterstitialCloseAfter, 0.0};
}

// Tells whether a tick could change this ad. An open interstitial needs ticks only for auto-close,
// because CloseRemaining works out its close delay on demand; a rewarded ad also needs them until
// its reward is granted.
bool NeedsTime(const Record& r) {
    if (r.Info.State == AdState::Loading) return true;
    if (r.Info.State != AdState::Showing || !r.Info.Opened || !IsFullscreen(r.Info.Kind)) return false;
    return (IsRewardedKind(r.Info.Kind) && !r.Info.RewardGranted) || Cfg().AutoCloseAfter > 0;
}

void EnsureTick();

void MakeBannerVisible(Record& r) {
    r.Info.Visible = true;
    r.Info.State = AdState::Showing;
    r.Info.Opened = true;
    r.Info.ShownAt = Sandbox::Now();
    Sandbox::Presenter().ShowBanner(r.Info.Id, r.Info.Net, r.Rect);
    PostSignal(r, AdSignal::Opened);
}

void CompleteLoad(Record& r, bool fill, const std::string& message) {
    if (fill) {
        r.Info.State = AdState::Loaded;
        // Posted before a waiting banner is made visible, so Loaded is queued ahead of Opened.
        PostSignal(r, AdSignal::Loaded);
        if (r.Info.Kind == AdKind::Banner && r.WantVisible) MakeBannerVisible(r);
    } else {
        r.Info.State = AdState::Failed;
        PostSignal(r, AdSignal::LoadFailed, message);
    }
}

void OpenNow(Record& r) {
    // Opened and ShownAt must be set before the presenter is called: UiAdPresenter refreshes at
    // once and asks CloseRemaining, which returns 0 for an ad that is not open.
    r.Info.Opened = true;
    r.Info.ShownAt = Sandbox::Now();
    Sandbox::Presenter().ShowFullscreen(r.Info.Id, r.Info.Kind, r.Info.Net, TimesFor(r.Info.Kind));
    PostSignal(r, AdSignal::Opened);
    EnsureTick();
}

// The flag limits the reward to one per show: Tick, Reward and PressClose check it before they
// call this.
void GrantReward(Record& r) {
    r.Info.RewardGranted = true;
    PostSignal(r, AdSignal::Rewarded);
}

void CloseNow(Record& r) {
    r.Info.State = AdState::Closed;
    r.Info.Opened = false;
    Sandbox::Presenter().CloseFullscreen(r.Info.Id);
    PostSignal(r, AdSignal::Closed);
}

// Rolls the outcome up front with two draws, first for the fill and then for the latency; a
// scripted random source has to supply them in that order. With the default rate 0.9 and latencies
// 0.5 to 2.0, two draws of 0.5 give a fill after 0.5 + 0.5 * 1.5 = 1.25 seconds.
void ScheduleLoad(Record& r) {
    const auto& b = Cfg().For(r.Info.Net, r.Info.Kind);
    r.WillFill = Random01() < b.FillRate;
    r.DueAt = Sandbox::Now() + b.LatencyMin + Random01() * (b.LatencyMax - b.LatencyMin);
}

void Tick(std::uint64_t gen) {
    auto& s = S();
    // A tick from before a Reset leaves without touching TickPosted, which now belongs to the new
    // session.
    if (gen != s.Generation) return;
    s.TickPosted = false;
    // Ends the chain after a switch to test mode; SetMode starts it again on the way back.
    if (s.Mode != SandboxMode::Desktop) return;
    const double now = Sandbox::Now();
    auto& ids = s.TickIds;
    ids.clear();
    for (auto& [id, r] : s.Ads)
        ids.push_back(id);
    // Look each ad up again: a presenter called below may destroy ads.
    for (AdId id : ids) {
        Record* r = FindRecord(id);
        if (!r) continue;
        if (r->Info.State == AdState::Loading && now >= r->DueAt) {
            CompleteLoad(*r, r->WillFill, "no fill");
            continue;
        }
        if (r->Info.State != AdState::Showing || !r->Info.Opened || !IsFullscreen(r->Info.Kind)) continue;
        const double shownFor = now - r->Info.ShownAt;
        const auto times = TimesFor(r->Info.Kind);
        // The reward is handled before the auto-close, so if both fall due in one tick Rewarded is
        // queued ahead of Closed.
        if (IsRewardedKind(r->Info.Kind) && !r->Info.RewardGranted && shownFor >= times.RewardAfter)
            GrantReward(*r);
        // Auto-close also waits for the ad's own delays. With a RewardAfter of 5, an
        // AutoCloseAfter of 3 closes the ad at 5 seconds; with a CloseAfter of 1, a value of 0.2
        // closes it at 1 second.
        const double autoClose = Cfg().AutoCloseAfter;
        if (autoClose > 0 && shownFor >= std::max({autoClose, times.CloseAfter, times.RewardAfter}))
            CloseNow(*r);
    }
    // Posts a further tick only if some ad still needs one, so an idle sandbox adds nothing to the
    // queue.
    EnsureTick();
}

// Desktop mode advances by a queue item that re-posts itself each frame while an
// ad waits for time to pass, so nothing has to be wired into the frame loop.
void EnsureTick() {
    auto& s = S();
    if (s.Mode != SandboxMode::Desktop) return;
    // A tick dropped by MainThread::Clear() would otherwise stall desktop mode.
    if (s.TickPosted && MainThread::Pending() > 0) return;
    bool needed = std::any_of(s.Ads.begin(), s.Ads.end(), [](auto& kv) { return NeedsTime(kv.second); });
    if (!needed) return;
    s.TickPosted = true;
    auto gen = s.Generation;
    MainThread::Post([gen] { Tick(gen); });
}

// Returns false in every case, so a caller can log and answer in one statement.
bool Refuse(AdId id, std::string_view what) {
    Record* r = FindRecord(id);
    Log::Warnf(
        "ads sandbox: {} refused for ad {} ({})", what, id,
        r ? fmt::format("{} {} {}", ToString(r->Info.Net), ToString(r->Info.Kind), ToString(r->Info.State))
          : std::string("unknown"));
    return false;
}

// An ad counts from Show on, even while a test-mode show still waits for Open.
bool FullscreenOnScreen() {
    return std::any_of(S().Ads.begin(), S().Ads.end(), [](auto& kv) {
        return IsFullscreen(kv.second.Info.Kind) && kv.second.Info.State == AdState::Showing;
    });
}

} // namespace

SandboxConfig SandboxConfig::FromSettings() {
    SandboxConfig c;
    const auto& s = Settings::Group("ads");
    for (Network n : {Network::First, Network::Second, Network::Third}) {
        for (AdKind k :
             {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded, AdKind::RewardedInterstitial}) {
            std::string base = fmt::format("sandbox.{}.{}.", ToString(n), ToString(k));
            // Holds the struct defaults at this point, which serve as the fallbacks below.
            auto& b = c.For(n, k);
            b.FillRate = ReadNumber(s, base + "fill_rate", b.FillRate, 0.0, 1.0);
            b.LatencyMin = ReadNumber(s, base + "latency_min", b.LatencyMin, 0.0, 600.0);
            b.LatencyMax = ReadNumber(s, base + "latency_max", b.LatencyMax, 0.0, 600.0);
            // This also happens when only latency_min is configured: 3.0 against the default
            // maximum of 2.0 raises the maximum to 3.0, which makes the latency fixed.
            if (b.LatencyMax < b.LatencyMin) {
                Log::Errorf("ads sandbox: {}: key \"{}latency_max\" is below latency_min; using latency_min",
                            kFile, base);
                b.LatencyMax = b.LatencyMin;
            }
        }
    }
    c.InterstitialCloseAfter =
        ReadNumber(s, "sandbox.interstitial_close_after", c.InterstitialCloseAfter, 0, 600);
    c.RewardedDuration = ReadNumber(s, "sandbox.rewarded_duration", c.RewardedDuration, 0, 600);
    c.AutoCloseAfter = ReadNumber(s, "sandbox.auto_close_after", c.AutoCloseAfter, 0, 3600);
    c.DensityScale = ReadNumber(s, "sandbox.density_scale", c.DensityScale, 0.1, 10);
    c.ScreenWidth = int(ReadNumber(s, "sandbox.screen_width", c.ScreenWidth, 1, 16384));
    c.ScreenHeight = int(ReadNumber(s, "sandbox.screen_height", c.ScreenHeight, 1, 16384));
    return c;
}

void Sandbox::Reset() {
    auto& s = S();
    // Disarms the signals and ticks that are still in the queue.
    ++s.Generation;
    s.Ads.clear();
    s.TickPosted = false;
    s.Mode = SandboxMode::Desktop;
    s.Config = SandboxConfig::FromSettings();
    s.ConfigLoaded = true;
    s.Clock = nullptr;
    s.Random = nullptr;
    s.Presenter = nullptr;
    s.Headless.Clear();
}

std::uint64_t Sandbox::Generation() {
    return S().Generation;
}

SandboxMode Sandbox::Mode() {
    return S().Mode;
}

// Going to test mode leaves running loads in Loading until Fill or Fail decides them. Going back
// rolls a new outcome for each ad that is loading.
void Sandbox::SetMode(SandboxMode mode) {
    auto& s = S();
    if (s.Mode == mode) return;
    s.Mode = mode;
    if (mode == SandboxMode::Desktop) {
        // Loads begun under test mode get their desktop outcome from now on.
        for (auto& [id, r] : s.Ads)
            if (r.Info.State == AdState::Loading) ScheduleLoad(r);
        EnsureTick();
    }
}

const SandboxConfig& Sandbox::Config() {
    return Cfg();
}

void Sandbox::SetConfig(const SandboxConfig& config) {
    // Going through Cfg() marks the configuration as loaded, so the next use does not replace it
    // with the settings. The new AutoCloseAfter may make an open ad need ticks.
    Cfg() = config;
    EnsureTick();
}

// Due times and opening times are stored as readings of the clock in use, so swapping it while ads
// load or show shifts what is left of their waits.
void Sandbox::SetClock(std::function<double()> clock) {
    S().Clock = std::move(clock);
}

double Sandbox::Now() {
    auto& s = S();
    if (s.Clock) return s.Clock();
    // Real time: ad countdowns keep running while the game is paused (time scale 0).
    if (Engine::HasCurrent()) return Time::RealtimeSinceStartup();
    // Without a running engine (tools, service tests) the engine clock does not exist.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Sandbox::SetRandom(std::function<double()> random) {
    S().Random = std::move(random);
}

void Sandbox::SetPresenter(IAdPresenter* presenter) {
    S().Presenter = presenter;
}

IAdPresenter& Sandbox::Presenter() {
    auto& s = S();
    return s.Presenter ? *s.Presenter : s.Headless;
}

HeadlessPresenter& Sandbox::Headless() {
    return S().Headless;
}

void Sandbox::SetScreenSize(int widthPx, int heightPx) {
    Cfg().ScreenWidth = std::max(1, widthPx);
    Cfg().ScreenHeight = std::max(1, heightPx);
}

void Sandbox::SetDensityScale(double scale) {
    Cfg().DensityScale = scale;
}

// Ids start at 1, which leaves 0 free to mean "no ad", as UiAdPresenter uses it.
AdId Sandbox::Create(Network network, AdKind kind, std::string unit, std::weak_ptr<IAdSink> sink) {
    auto& s = S();
    Record r;
    r.Info.Id = ++s.LastId;
    r.Info.Net = network;
    r.Info.Kind = kind;
    r.Info.Unit = std::move(unit);
    r.Sink = std::move(sink);
    AdId id = r.Info.Id;
    s.Ads.emplace(id, std::move(r));
    return id;
}

// Accepts an idle, failed or closed ad. True means only that the request was taken: even an empty
// unit returns true, and its failure arrives as a signal.
bool Sandbox::Load(AdId id) {
    Record* r = FindRecord(id);
    if (!r) return Refuse(id, "load");
    auto st = r->Info.State;
    if (st == AdState::Loading || st == AdState::Loaded || st == AdState::Showing) return false;
    r->Info.State = AdState::Loading;
    r->Info.Opened = false;
    r->Info.RewardGranted = false;
    r->Info.Clicked = false;
    if (r->Info.Unit.empty()) {
        // A real network answers an empty id with an error, whatever the mode.
        CompleteLoad(*r, false, "invalid unit id");
        return true;
    }
    if (S().Mode == SandboxMode::Desktop) {
        ScheduleLoad(*r);
        EnsureTick();
    }
    return true;
}

// An unknown id or a banner is only logged; the other failures reach the sink as ShowFailed.
bool Sandbox::Show(AdId id) {
    Record* r = FindRecord(id);
    if (!r) return Refuse(id, "show");
    if (!IsFullscreen(r->Info.Kind)) return Refuse(id, "full-screen show of a banner");
    if (r->Info.State != AdState::Loaded) {
        PostSignal(*r, AdSignal::ShowFailed,
                   r->Info.State == AdState::Showing || r->Info.State == AdState::Closed ? "ad already shown"
                                                                                         : "ad not loaded");
        return false;
    }
    // The refused ad stays Loaded and can be shown once the other one is gone.
    if (FullscreenOnScreen()) {
        PostSignal(*r, AdSignal::ShowFailed, "another ad is on screen");
        return false;
    }
    r->Info.State = AdState::Showing;
    r->Info.Opened = false;
    r->Info.RewardGranted = false;
    r->Info.Clicked = false;
    if (S().Mode == SandboxMode::Desktop) OpenNow(*r);
    return true;
}

void Sandbox::ShowBanner(AdId id, const BannerRect& rect) {
    Record* r = FindRecord(id);
    if (!r || r->Info.Kind != AdKind::Banner) {
        Refuse(id, "banner show");
        return;
    }
    // Kept even if the banner has not loaded yet: CompleteLoad then shows it from these two
    // values.
    r->WantVisible = true;
    r->Rect = rect;
    if (r->Info.Visible) {
        Presenter().ShowBanner(id, r->Info.Net, rect);
    } else if (r->Info.State == AdState::Loaded) {
        MakeBannerVisible(*r);
    }
}

void Sandbox::HideBanner(AdId id) {
    Record* r = FindRecord(id);
    if (!r || r->Info.Kind != AdKind::Banner) return;
    r->WantVisible = false;
    if (!r->Info.Visible) return;
    r->Info.Visible = false;
    r->Info.Opened = false;
    // Back to Loaded, so ShowBanner can bring it up again without a new load and signals Opened
    // once more. Hiding itself sends no signal.
    r->Info.State = AdState::Loaded;
    Presenter().HideBanner(id);
}

void Sandbox::Destroy(AdId id) {
    Record* r = FindRecord(id);
    if (!r) return;
    if (r->Info.Visible) Presenter().HideBanner(id);
    // An ad still waiting for Open was not given to the presenter; both presenters here ignore an
    // id that is not their current ad.
    if (IsFullscreen(r->Info.Kind) && r->Info.State == AdState::Showing) Presenter().CloseFullscreen(id);
    S().Ads.erase(id);
}

// No record stores Destroyed; it is the answer for an id without a record.
AdState Sandbox::State(AdId id) {
    Record* r = FindRecord(id);
    return r ? r->Info.State : AdState::Destroyed;
}

std::optional<AdInfo> Sandbox::Find(AdId id) {
    Record* r = FindRecord(id);
    if (!r) return std::nullopt;
    return r->Info;
}

std::vector<AdInfo> Sandbox::Ads() {
    std::vector<AdInfo> out;
    for (auto& [id, r] : S().Ads)
        out.push_back(r.Info);
    return out;
}

std::vector<AdInfo> Sandbox::Pending() {
    std::vector<AdInfo> out;
    for (auto& [id, r] : S().Ads) {
        const auto& i = r.Info;
        bool waiting = i.State == AdState::Loading || (IsFullscreen(i.Kind) && i.State == AdState::Showing) ||
                       (i.Kind == AdKind::Banner && i.Clicked);
        if (waiting) out.push_back(i);
    }
    return out;
}

// The mode is not checked: on desktop this completes the load early, and Tick no longer finds the
// ad loading.
bool Sandbox::Fill(AdId id) {
    Record* r = FindRecord(id);
    if (!r || r->Info.State != AdState::Loading) return Refuse(id, "fill");
    CompleteLoad(*r, true, {});
    return true;
}

bool Sandbox::Fail(AdId id, const std::string& message) {
    Record* r = FindRecord(id);
    if (!r || r->Info.State != AdState::Loading) return Refuse(id, "fail");
    CompleteLoad(*r, false, message);
    return true;
}

// Takes a test-mode show to the screen. On desktop Show opens the ad itself, so this call is
// refused.
bool Sandbox::Open(AdId id) {
    Record* r = FindRecord(id);
    if (!r || !IsFullscreen(r->Info.Kind) || r->Info.State != AdState::Showing || r->Info.Opened)
        return Refuse(id, "open");
    OpenNow(*r);
    return true;
}

// The presenter is not told, because an unopened ad was not passed to it. The ad ends as Failed
// and needs a new load.
bool Sandbox::FailShow(AdId id, const std::string& message) {
    Record* r = FindRecord(id);
    if (!r || !IsFullscreen(r->Info.Kind) || r->Info.State != AdState::Showing || r->Info.Opened)
        return Refuse(id, "fail show");
    r->Info.State = AdState::Failed;
    PostSignal(*r, AdSignal::ShowFailed, message);
    return true;
}

// Grants the reward without regard to the countdown.
bool Sandbox::Reward(AdId id) {
    Record* r = FindRecord(id);
    if (!r || !IsRewardedKind(r->Info.Kind) || r->Info.State != AdState::Showing || !r->Info.Opened ||
        r->Info.RewardGranted)
        return Refuse(id, "reward");
    GrantReward(*r);
    return true;
}

bool Sandbox::Click(AdId id) {
    Record* r = FindRecord(id);
    if (!r || r->Info.State != AdState::Showing || !r->Info.Opened) return Refuse(id, "click");
    r->Info.Clicked = true;
    PostSignal(*r, AdSignal::Clicked);
    return true;
}

// For a banner, closing means coming back from the click: it stays visible and only the flag is
// cleared. A full-screen ad closes whatever its countdowns say; PressClose is the path that
// respects them.
bool Sandbox::Close(AdId id) {
    Record* r = FindRecord(id);
    if (!r) return Refuse(id, "close");
    if (r->Info.Kind == AdKind::Banner) {
        if (!r->Info.Clicked) return Refuse(id, "close of a banner that was not clicked");
        r->Info.Clicked = false;
        PostSignal(*r, AdSignal::Closed);
        return true;
    }
    if (r->Info.State != AdState::Showing || !r->Info.Opened) return Refuse(id, "close");
    CloseNow(*r);
    return true;
}

// A rewarded ad has a close delay of 0, so a press 2 seconds into a 5 second countdown closes it
// without the reward.
bool Sandbox::PressClose(AdId id) {
    Record* r = FindRecord(id);
    if (!r || !IsFullscreen(r->Info.Kind) || r->Info.State != AdState::Showing || !r->Info.Opened)
        return false;
    if (CloseRemaining(id) > 0) return false;
    // The countdown may have run out since the last tick; the user must not lose it.
    if (IsRewardedKind(r->Info.Kind) && !r->Info.RewardGranted && RewardRemaining(id) <= 0) GrantReward(*r);
    CloseNow(*r);
    return true;
}

bool Sandbox::PressAd(AdId id) {
    Record* r = FindRecord(id);
    if (!r || r->Info.State != AdState::Showing || !r->Info.Opened) return false;
    Click(id);
    // No landing page exists on desktop: the user is back at once.
    if (r->Info.Kind == AdKind::Banner && S().Mode == SandboxMode::Desktop) Close(id);
    return true;
}

// 0 also stands for an ad that is not open, so PressClose checks the state before it relies on
// this. With a delay of 1 second, an ad opened 0.25 seconds ago has 0.75 left.
double Sandbox::CloseRemaining(AdId id) {
    Record* r = FindRecord(id);
    if (!r || !IsFullscreen(r->Info.Kind) || r->Info.State != AdState::Showing || !r->Info.Opened) return 0;
    return std::max(0.0, TimesFor(r->Info.Kind).CloseAfter - (Now() - r->Info.ShownAt));
}

double Sandbox::RewardRemaining(AdId id) {
    Record* r = FindRecord(id);
    if (!r || !IsRewardedKind(r->Info.Kind) || r->Info.State != AdState::Showing || !r->Info.Opened ||
        r->Info.RewardGranted)
        return 0;
    return std::max(0.0, TimesFor(r->Info.Kind).RewardAfter - (Now() - r->Info.ShownAt));
}

} // namespace bl::svc::ads
