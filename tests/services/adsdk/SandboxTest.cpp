// The shared sandbox core: its state machine, test-mode decisions, desktop-mode
// timing with an injected clock, fill rates and its settings.
#include <filesystem>
#include <fstream>

#include "AdsdkFixture.h"
#include "engine/core/Log.h"
#include "services/adsdk/AdEvent.h"
#include "services/settings/Settings.h"

namespace adsdk_test {
namespace {

// Keeps each signal with its message in the order of delivery and leaves out the ad id, so when
// several ads share one recorder the counts run over all of them.
struct Recorder : IAdSink {
    std::vector<std::pair<AdSignal, std::string>> Signals;
    void OnAdSignal(AdId, AdSignal signal, const std::string& message) override {
        Signals.emplace_back(signal, message);
    }
    int Count(AdSignal s) const {
        int n = 0;
        for (auto& [sig, msg] : Signals)
            n += sig == s ? 1 : 0;
        return n;
    }
};

// The ads made here share one sink, and the fixture's reference keeps it readable after an ad is
// destroyed.
class SandboxTest : public AdsdkFixture {
public:
    // Returns an ad in the Idle state; nothing is loaded until the test asks for it.
    AdId Make(AdKind kind, Network network = Network::First, std::string unit = "unit-1") {
        return Sandbox::Create(network, kind, std::move(unit), m_sink);
    }
    std::shared_ptr<Recorder> m_sink = std::make_shared<Recorder>();
};

// Walks one ad through its whole life. Between the accepted steps it tries one that is out of
// turn, and each of those must return false and leave the state as it was, or the next accepted
// step would fail.
TEST_F(SandboxTest, StateMachineFollowsTheDecisionsAndRefusesOutOfTurn) {
    AdId id = Make(AdKind::Rewarded);
    EXPECT_EQ(Sandbox::State(id), AdState::Idle);
    EXPECT_FALSE(Sandbox::Fill(id)) << "not loading yet";
    ASSERT_TRUE(Sandbox::Load(id));
    EXPECT_EQ(Sandbox::State(id), AdState::Loading);
    EXPECT_FALSE(Sandbox::Load(id)) << "a second load while loading";
    ASSERT_TRUE(Sandbox::Fill(id));
    EXPECT_EQ(Sandbox::State(id), AdState::Loaded);
    EXPECT_FALSE(Sandbox::Open(id)) << "not asked to show";
    ASSERT_TRUE(Sandbox::Show(id));
    EXPECT_EQ(Sandbox::State(id), AdState::Showing);
    EXPECT_FALSE(Sandbox::Reward(id)) << "not open yet";
    ASSERT_TRUE(Sandbox::Open(id));
    ASSERT_TRUE(Sandbox::Reward(id));
    EXPECT_FALSE(Sandbox::Reward(id)) << "a reward is granted once";
    ASSERT_TRUE(Sandbox::Close(id));
    EXPECT_EQ(Sandbox::State(id), AdState::Closed);
    // Closed leads back to Loading, whereas Destroyed below is final: it refuses even a decision
    // on the load that was just started.
    EXPECT_TRUE(Sandbox::Load(id)) << "a closed ad may load again";
    Sandbox::Destroy(id);
    EXPECT_EQ(Sandbox::State(id), AdState::Destroyed);
    EXPECT_FALSE(Sandbox::Fill(id));
}

// Two situations wait for a decision: a load without a result and a shown ad that has not opened.
// The idle ad must not be listed.
TEST_F(SandboxTest, PendingListsEveryAdAwaitingADecision) {
    AdId loading = Make(AdKind::Interstitial);
    AdId idle = Make(AdKind::Interstitial);
    AdId shown = Make(AdKind::Rewarded);
    Sandbox::Load(loading);
    Sandbox::Load(shown);
    Sandbox::Fill(shown);
    Sandbox::Show(shown);
    auto ids = [] {
        std::vector<AdId> v;
        for (auto& a : Sandbox::Pending())
            v.push_back(a.Id);
        return v;
    };
    // Listed in the order of creation, though `shown` has gone further than `loading`.
    EXPECT_EQ(ids(), (std::vector<AdId>{loading, shown}));
    (void)idle;
    Sandbox::Open(shown);
    Sandbox::Close(shown);
    Sandbox::Fail(loading, "no fill");
    EXPECT_TRUE(Sandbox::Pending().empty());
}

TEST_F(SandboxTest, SignalsArriveOnALaterFrameInOrderWithTheirMessage) {
    AdId id = Make(AdKind::Interstitial);
    Sandbox::Load(id);
    Sandbox::Fail(id, "no fill");
    // Fail has already changed the ad, but the sink must not be called from inside it; the message
    // travels with the queued signal.
    EXPECT_TRUE(m_sink->Signals.empty());
    Frame();
    ASSERT_EQ(m_sink->Signals.size(), 1u);
    EXPECT_EQ(m_sink->Signals[0], std::make_pair(AdSignal::LoadFailed, std::string("no fill")));
}

TEST_F(SandboxTest, ADestroyedAdHearsNothingNotEvenWhatWasQueued) {
    AdId id = Make(AdKind::Interstitial);
    Sandbox::Load(id);
    Sandbox::Fill(id);
    // The Loaded signal from Fill is still in the queue at this point and must be dropped on
    // delivery, so an owner may go away right after Destroy.
    Sandbox::Destroy(id);
    Frames(2);
    EXPECT_TRUE(m_sink->Signals.empty());
}

// Three ways to be refused: not loaded, another ad on screen, already on screen itself. Each
// returns false and also sends ShowFailed, so a caller that waits for an event is not left
// hanging.
TEST_F(SandboxTest, ShowRefusalsAreSignalledNotSilent) {
    AdId notLoaded = Make(AdKind::Interstitial);
    AdId a = Make(AdKind::Interstitial);
    AdId b = Make(AdKind::Rewarded);
    for (AdId id : {a, b}) {
        Sandbox::Load(id);
        Sandbox::Fill(id);
    }
    EXPECT_FALSE(Sandbox::Show(notLoaded));
    ASSERT_TRUE(Sandbox::Show(a));
    EXPECT_FALSE(Sandbox::Show(b)) << "one full-screen ad at a time";
    EXPECT_FALSE(Sandbox::Show(a)) << "already shown";
    Frame();
    // One for each refused call above, counted over all three ads because they share the sink.
    EXPECT_EQ(m_sink->Count(AdSignal::ShowFailed), 3);
    EXPECT_EQ(Sandbox::State(b), AdState::Loaded) << "the refused ad stays usable";
}

// No test calls Fail here. In test mode a load otherwise waits for a decision, so reaching Failed
// shows that Load settles this case by itself.
TEST_F(SandboxTest, AnEmptyUnitIdFailsInEveryMode) {
    for (SandboxMode mode : {SandboxMode::Test, SandboxMode::Desktop}) {
        Sandbox::SetMode(mode);
        AdId id = Make(AdKind::Banner, Network::Second, "");
        Sandbox::Load(id);
        Frames(2);
        EXPECT_EQ(Sandbox::State(id), AdState::Failed);
    }
    // One failure per round; the recorder is not emptied when the mode changes.
    EXPECT_EQ(m_sink->Count(AdSignal::LoadFailed), 2);
}

// ShowBanner before the load is done is a wish that is remembered: nothing appears until Fill, and
// then the banner takes the rectangle given earlier.
TEST_F(SandboxTest, BannerAppearsWhenLoadedAndHidesWithoutUnloading) {
    AdId id = Make(AdKind::Banner);
    BannerRect rect{0, 670, 1280, 50};
    Sandbox::Load(id);
    Sandbox::ShowBanner(id, rect);
    EXPECT_TRUE(Sandbox::Headless().Banners().empty()) << "not loaded yet";
    Sandbox::Fill(id);
    ASSERT_EQ(Sandbox::Headless().Banners().count(id), 1u);
    EXPECT_EQ(Sandbox::Headless().Banners().at(id).Rect, rect);
    Frame();
    // A banner has no Open decision; being put on screen is what sends this signal.
    EXPECT_EQ(m_sink->Count(AdSignal::Opened), 1) << "impression";
    Sandbox::HideBanner(id);
    EXPECT_TRUE(Sandbox::Headless().Banners().empty());
    // Still loaded, so it can be shown again without another request.
    EXPECT_EQ(Sandbox::State(id), AdState::Loaded);
    Sandbox::Destroy(id);
    EXPECT_TRUE(Sandbox::Headless().Banners().empty());
}

// --- desktop mode ---------------------------------------------------------------

struct FillCase {
    // `Random` is what the injected source returns, on a scale from 0 to 1, while `FillRate` is
    // the share of loads that should succeed.
    double FillRate;
    double Random;
    AdState Expected;
};

// Checks the ends of the range: at rate 0 even a random value of 0.0 must not fill, and at rate 1
// even 1.0 must. Each case runs over three kinds on each network.
TEST_F(SandboxTest, FillRateZeroAlwaysFailsAndOneAlwaysFills) {
    const FillCase cases[] = {
        {0.0, 0.0, AdState::Failed}, {0.0, 0.5, AdState::Failed}, {0.0, 0.9999, AdState::Failed},
        {1.0, 0.0, AdState::Loaded}, {1.0, 0.5, AdState::Loaded}, {1.0, 0.9999, AdState::Loaded},
        {1.0, 1.0, AdState::Loaded}, // a random source that returns 1 is clamped below it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fill " << c.FillRate << " random " << c.Random);
        auto config = Sandbox::Config();
        for (auto& perNetwork : config.Loads)
            for (auto& b : perNetwork)
                b = {c.FillRate, 0.5, 2.0};
        Sandbox::SetConfig(config);
        Sandbox::SetMode(SandboxMode::Desktop);
        // Read by the sandbox when it draws, so it has to be set before the loads start. It also
        // decides the latency: 0.9999 gives 0.5 + 0.9999 * 1.5 = 1.99985 s.
        m_random = c.Random;
        std::vector<AdId> ids;
        for (Network n : {Network::First, Network::Second, Network::Third})
            for (AdKind k : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded})
                ids.push_back(Make(k, n));
        for (AdId id : ids)
            Sandbox::Load(id);
        // Longer than the greatest latency of 2.0 s: sixteen frames reach 2.0 s, and the last 0.1
        // s moves the clock without another frame.
        Advance(2.1);
        for (AdId id : ids)
            EXPECT_EQ(Sandbox::State(id), c.Expected);
    }
}

TEST_F(SandboxTest, DesktopLoadCompletesAfterItsLatencyAndReportsALaterFrame) {
    auto config = Sandbox::Config();
    config.For(Network::First, AdKind::Interstitial) = {1.0, 0.5, 2.0};
    Sandbox::SetConfig(config);
    Sandbox::SetMode(SandboxMode::Desktop);
    m_random = 0.5; // latency 0.5 + 0.5 * 1.5 = 1.25 s
    AdId id = Make(AdKind::Interstitial);
    Sandbox::Load(id);
    // Nine frames of 0.125 s, one short of the 1.25 s the load takes.
    Advance(1.125);
    EXPECT_EQ(Sandbox::State(id), AdState::Loading);
    m_now += 0.125;
    Frame(); // the tick completes the load and queues the signal
    EXPECT_EQ(Sandbox::State(id), AdState::Loaded);
    // The state is ahead of the signal by one frame: code that polls sees the loaded ad before a
    // listener hears of it.
    EXPECT_EQ(m_sink->Count(AdSignal::Loaded), 0);
    Frame();
    EXPECT_EQ(m_sink->Count(AdSignal::Loaded), 1);
}

TEST_F(SandboxTest, InterstitialCloseIsRefusedBeforeOneSecond) {
    InstantDesktopFill();
    AdId id = Make(AdKind::Interstitial);
    Sandbox::Load(id);
    Frames(2);
    ASSERT_TRUE(Sandbox::Show(id));
    ASSERT_TRUE(Sandbox::Headless().Current().has_value());
    EXPECT_DOUBLE_EQ(Sandbox::Headless().Current()->Times.CloseAfter, 1.0);
    // Seven frames, which leave 0.125 s of the delay; a press now is refused and the ad stays up.
    Advance(0.875);
    EXPECT_GT(Sandbox::CloseRemaining(id), 0.0);
    EXPECT_FALSE(Sandbox::PressClose(id));
    // Lands on exactly 1.0 s, since the steps are exact in binary. The limit belongs to the
    // allowed side: at zero remaining the press is accepted.
    Advance(0.125);
    EXPECT_DOUBLE_EQ(Sandbox::CloseRemaining(id), 0.0);
    EXPECT_TRUE(Sandbox::PressClose(id));
    // The presenter is cleared within the press itself, while the Closed signal waits for the next
    // frame.
    EXPECT_FALSE(Sandbox::Headless().Current().has_value());
    EXPECT_EQ(m_sink->Count(AdSignal::Closed), 0);
    Frame();
    EXPECT_EQ(m_sink->Count(AdSignal::Closed), 1);
    EXPECT_EQ(m_sink->Count(AdSignal::Rewarded), 0);
}

TEST_F(SandboxTest, RewardedClosedBeforeFiveSecondsGrantsNothing) {
    InstantDesktopFill();
    AdId id = Make(AdKind::Rewarded);
    Sandbox::Load(id);
    Frames(2);
    ASSERT_TRUE(Sandbox::Show(id));
    // 39 frames, so 0.125 s of the five seconds are missing. Unlike an interstitial, a rewarded ad
    // accepts the close at this point.
    Advance(4.875);
    EXPECT_GT(Sandbox::RewardRemaining(id), 0.0);
    EXPECT_TRUE(Sandbox::PressClose(id)) << "a rewarded ad may be closed early";
    // Takes the clock to 7.875 s after Show, so a countdown that ran on after the close would be
    // caught.
    Advance(3.0);
    EXPECT_EQ(m_sink->Count(AdSignal::Rewarded), 0);
    EXPECT_EQ(m_sink->Count(AdSignal::Closed), 1);
}

TEST_F(SandboxTest, RewardedWatchedFiveSecondsGrantsOnceBeforeTheClose) {
    InstantDesktopFill();
    AdId id = Make(AdKind::Rewarded);
    Sandbox::Load(id);
    Frames(2);
    ASSERT_TRUE(Sandbox::Show(id));
    Advance(5.0);
    // Two more seconds of ticks with the ad still open must not grant the reward a second time.
    Advance(2.0);
    EXPECT_EQ(m_sink->Count(AdSignal::Rewarded), 1);
    EXPECT_TRUE(Sandbox::PressClose(id));
    Frame();
    ASSERT_GE(m_sink->Signals.size(), 2u);
    // Closed has to be the last signal, so a game that settles the result on close already knows
    // of the reward.
    EXPECT_EQ(m_sink->Signals.back().first, AdSignal::Closed);
    EXPECT_EQ(m_sink->Count(AdSignal::Rewarded), 1);
}

// The reward is due by the clock, not by the tick. A close that arrives between two ticks has to
// grant it first, or a player who watched to the end would get nothing.
TEST_F(SandboxTest, RewardDueBetweenTicksIsNotLostByAnImmediateClose) {
    InstantDesktopFill();
    AdId id = Make(AdKind::Rewarded);
    Sandbox::Load(id);
    Frames(2);
    ASSERT_TRUE(Sandbox::Show(id));
    Advance(4.875);
    // Moves only the clock: the last tick saw 4.875 s, while the press below happens at 5.125 s.
    m_now += 0.25; // the countdown ran out, no frame has ticked since
    EXPECT_TRUE(Sandbox::PressClose(id));
    Frame();
    ASSERT_EQ(m_sink->Count(AdSignal::Rewarded), 1);
    EXPECT_EQ(m_sink->Signals.back().first, AdSignal::Closed) << "reward before close";
}

TEST_F(SandboxTest, AutoCloseEndsUnattendedAdsAfterTheirCountdown) {
    InstantDesktopFill();
    // Taken after InstantDesktopFill, so the copy keeps the instant fills and adds just the
    // automatic close.
    auto config = Sandbox::Config();
    config.AutoCloseAfter = 2.0;
    Sandbox::SetConfig(config);
    AdId id = Make(AdKind::Rewarded);
    Sandbox::Load(id);
    Frames(2);
    Sandbox::Show(id);
    // Twice the automatic close time has passed, but the reward needs 5 s, so the ad must still be
    // up.
    Advance(4.0);
    EXPECT_EQ(Sandbox::State(id), AdState::Showing) << "not before the reward countdown";
    // At 5.5 s the ad is gone. That is before 5 + 2 = 7 s, so the two times are not added: the ad
    // closes when the later one is over.
    Advance(1.5);
    EXPECT_EQ(Sandbox::State(id), AdState::Closed);
    EXPECT_EQ(m_sink->Count(AdSignal::Rewarded), 1);
}

// Desktop mode is driven by a tick that waits in the main-thread queue, so clearing the queue
// stops it. The sandbox must not go on believing that one is still queued.
TEST_F(SandboxTest, DesktopKeepsTickingAfterTheQueueWasCleared) {
    InstantDesktopFill(1.0);
    AdId id = Make(AdKind::Interstitial);
    Sandbox::Load(id);
    bl::MainThread::Clear(); // drops the pending tick
    // The second load has to start the ticking again, and this also completes the first ad, whose
    // own tick was lost.
    AdId other = Make(AdKind::Interstitial);
    Sandbox::Load(other);
    Advance(1.5);
    EXPECT_EQ(Sandbox::State(id), AdState::Loaded);
    EXPECT_EQ(Sandbox::State(other), AdState::Loaded);
}

// --- settings -------------------------------------------------------------------

TEST(SandboxConfigTest, ShippedSettingsFillMostLoadsWithinHalfToTwoSeconds) {
    // Loads the settings anew, so that the checks see the files and not values left by an earlier
    // test.
    bl::svc::Settings::ReloadAll();
    auto c = SandboxConfig::FromSettings();
    for (Network n : {Network::First, Network::Second, Network::Third}) {
        const auto& b = c.For(n, AdKind::Interstitial);
        // A lower bound only, so the shipped rate may be tuned; the latencies below are fixed
        // values.
        EXPECT_GE(b.FillRate, 0.5);
        EXPECT_DOUBLE_EQ(b.LatencyMin, 0.5);
        EXPECT_DOUBLE_EQ(b.LatencyMax, 2.0);
    }
    EXPECT_DOUBLE_EQ(c.InterstitialCloseAfter, 1.0);
    EXPECT_DOUBLE_EQ(c.RewardedDuration, 5.0);
}

TEST(SandboxConfigTest, OutOfRangeValuesNameTheFileAndKeyAndKeepTheDefault) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "busline_adsdk_settings";
    fs::create_directories(dir);
    // Three bad values: a rate above 1, a greatest latency below the least one, and a negative
    // duration. The stream is a temporary, so the file is complete before it is read.
    std::ofstream(dir / "ads.json") << R"({"sandbox": {"second": {"banner": {"fill_rate": 1.5,
        "latency_min": 3, "latency_max": 1}}, "rewarded_duration": -2}})";
    // Must exist before FromSettings runs, as the warnings checked below are logged during that
    // call.
    bl::LogCapture log;
    bl::svc::Settings::SetUserDir(dir);
    auto c = SandboxConfig::FromSettings();
    // Put back before the folder is deleted and before the checks, so later tests do not read
    // settings from a folder that is gone.
    bl::svc::Settings::SetUserDir({});
    fs::remove_all(dir);
    const auto& b = c.For(Network::Second, AdKind::Banner);
    EXPECT_DOUBLE_EQ(b.FillRate, 0.9);
    EXPECT_TRUE(log.Contains("ads.json: key \"sandbox.second.banner.fill_rate\""));
    // The greatest latency ends up equal to the least one, so the range stays valid with no width
    // instead of running backwards.
    EXPECT_DOUBLE_EQ(b.LatencyMax, b.LatencyMin);
    EXPECT_TRUE(log.Contains("sandbox.second.banner.latency_max"));
    EXPECT_DOUBLE_EQ(c.RewardedDuration, 5.0);
    EXPECT_TRUE(log.Contains("sandbox.rewarded_duration"));
}

// Checks the settings for both platforms, so a key that is missing on one of them shows up on the
// desktop and not first on a device.
TEST(SandboxConfigTest, EveryAccountIdTheAdaptersNeedIsASetting) {
    bl::svc::Settings::ReloadAll();
    const auto& s = bl::svc::Settings::Group("ads");
    for (const char* platform : {"android", "ios"}) {
        SCOPED_TRACE(platform);
        std::string p = platform;
        EXPECT_TRUE(s.String("first." + p + ".app_id").starts_with("ca-app-pub-"));
        // Banner ids are a list, so the presence of the key is not enough: an empty list must fail
        // too.
        EXPECT_FALSE(s.Json()["first"][p]["banner"].empty()) << "at least one banner unit id";
        for (const char* key : {"interstitial", "rewarded", "big_banner", "rewarded_interstitial"})
            EXPECT_TRUE(s.Has("first." + p + "." + key)) << key;
        for (const char* key : {"banner", "interstitial", "rewarded"})
            EXPECT_TRUE(s.Has("second." + p + "." + key));
        std::string gameId = s.String("third." + p + ".game_id");
        EXPECT_EQ(gameId.size(), 7u);
    }
    EXPECT_EQ(s.Json()["first"]["ios"]["rewarded"].size(), 4u);
    EXPECT_EQ(s.String("third.banner"), "banner");
    EXPECT_EQ(s.String("third.video"), "video");
    // Looked up by the game's own placement name, which need not match the network's: "Revive" is
    // sent as "revival".
    EXPECT_EQ(s.String("third.rewarded.Revive"), "revival");
}

// --- multicast events -----------------------------------------------------------

TEST(AdEventTest, ListenersMayRemoveThemselvesAndOthersWhileRaised) {
    Event<int> event;
    std::vector<std::string> calls;
    // Declared ahead of the first listener, which captures it by reference; the real handle is
    // stored before the first Raise reads it.
    EventHandle second = 0;
    EventHandle first = event.Add([&](int v) {
        calls.push_back("first" + std::to_string(v));
        event.Remove(first);
        event.Remove(second);
    });
    second = event.Add([&](int v) { calls.push_back("second" + std::to_string(v)); });
    event.Add([&](int v) {
        calls.push_back("third" + std::to_string(v));
        // Runs on each raise, so two raises add two of these listeners.
        event.Add([&](int w) { calls.push_back("late" + std::to_string(w)); });
    });
    // The first listener removes itself and the second, which is then skipped although its turn
    // had not come. The third still runs, and the one it adds has to wait for the next raise.
    event.Raise(1);
    // Now the third runs again, followed by the listener added in the first raise, which logs
    // "late2"; the one added just now stays silent.
    event.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1", "third1", "third2", "late2"}));
    // Already removed from inside its own call, so there is nothing left to remove.
    EXPECT_FALSE(event.Remove(first));
    // The third listener and the two late ones.
    EXPECT_EQ(event.Count(), 3u);
}

} // namespace
} // namespace adsdk_test
