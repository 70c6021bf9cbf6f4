// The third sandbox network: start-up, the listener's ready, error, started and
// finished notifications (with every result) driven in test mode, and its banner.
#include <algorithm>

#include "AdsdkFixture.h"
#include "services/adsdk/ads3/Advertisement.h"
#include "services/adsdk/ads3/Banner.h"

namespace adsdk_test {
namespace {

using namespace bl::svc::ads3;
using Log = std::vector<std::string>;

// Drives a network that is used through static calls and reports to a listener. The listener turns
// each notification into a line of text, with the show result as a word, and the tests compare
// those lines with an expected log. The fixture adds the listener before each test and removes it
// afterwards, and its Start helper initialises the network and steps the frame that completes
// start-up. Notifications of a show are read after a further frame, since they are not delivered
// inside the call.
const char* ResultText(ShowResult r) {
    switch (r) {
    case ShowResult::Failed:
        return "failed";
    case ShowResult::Skipped:
        return "skipped";
    case ShowResult::Finished:
        return "finished";
    }
    // Reached just for a value outside the enumerators above; the odd text then fails the log
    // comparison.
    return "?";
}

struct Listener : IListener {
    // Grows until a test clears it, so tests clear it to leave start-up or loading lines out of a
    // comparison.
    Log Lines;
    void OnReady(const std::string& p) override { Lines.push_back("ready:" + p); }
    void OnError(const std::string& m) override { Lines.push_back("error:" + m); }
    void OnStart(const std::string& p) override { Lines.push_back("start:" + p); }
    void OnFinish(const std::string& p, ShowResult r) override {
        Lines.push_back("finish:" + p + ":" + ResultText(r));
    }
};

class ThirdNetworkTest : public AdsdkFixture {
public:
    void SetUp() override {
        AdsdkFixture::SetUp();
        // Added after the base set-up, because a sandbox reset drops listeners.
        Advertisement::AddListener(&m_listener);
    }
    void TearDown() override {
        // The network was given the address of a fixture member, so it is taken back before the
        // fixture is destroyed.
        Advertisement::RemoveListener(&m_listener);
        AdsdkFixture::TearDown();
    }
    void Start() {
        Advertisement::Initialize("1000001");
        // Initialize takes effect on the next frame; without this step IsInitialized would still
        // be false.
        Frame();
        ASSERT_TRUE(Advertisement::IsInitialized());
    }
    AdDriver Driver(const std::string& placement) {
        // The placement is captured by value: the table holds C strings, so the argument is a
        // temporary string that the lambdas must not refer to.
        return {[placement] { Advertisement::Load(placement); },
                [placement] { Advertisement::Show(placement); },
                [placement] { return Advertisement::SandboxId(placement); }};
    }
    Listener m_listener;
};

struct ScriptCase {
    const char* Name;
    const char* Placement;
    std::vector<Step> Steps;
    Log Expected;
};

TEST_F(ThirdNetworkTest, ListenerNotificationsAndShowResults) {
    // Scripts begin with Fill or Fail because start-up has already begun the loads; Load appears
    // just where a placement is used a second time. Closing without Reward gives finished for
    // "video" but skipped for "mcoin". A failed show gives an error and a failed finish, with no
    // start line.
    const ScriptCase cases[] = {
        {"ready", "video", {Step::Fill}, {"ready:video"}},
        {"load error", "skip", {Step::Fail}, {"error:placement skip: no fill"}},
        {"interstitial watched",
         "video",
         {Step::Fill, Step::Show, Step::Open, Step::Close},
         {"ready:video", "start:video", "finish:video:finished"}},
        {"rewarded watched",
         "revival",
         {Step::Fill, Step::Show, Step::Open, Step::Reward, Step::Close},
         {"ready:revival", "start:revival", "finish:revival:finished"}},
        {"rewarded skipped",
         "mcoin",
         {Step::Fill, Step::Show, Step::Open, Step::Close},
         {"ready:mcoin", "start:mcoin", "finish:mcoin:skipped"}},
        {"failed to show",
         "carskin",
         {Step::Fill, Step::Show, Step::FailShow},
         {"ready:carskin", "error:placement carskin: render failed", "finish:carskin:failed"}},
        {"loaded again after a show",
         "video",
         {Step::Fill, Step::Show, Step::Open, Step::Close, Step::Load, Step::Fill},
         {"ready:video", "start:video", "finish:video:finished", "ready:video"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Isolate();
        Advertisement::AddListener(&m_listener);
        Start();
        // One listener serves all the cases, so lines left from the previous case would otherwise
        // run into this one.
        m_listener.Lines.clear();
        RunScript(*this, Driver(c.Placement), c.Steps, m_listener.Lines);
        EXPECT_EQ(m_listener.Lines, c.Expected);
    }
}

TEST_F(ThirdNetworkTest, InitialisationLoadsEveryDashboardPlacementOnTheNextFrame) {
    EXPECT_TRUE(Advertisement::IsSupported());
    Advertisement::Initialize("1000001");
    Advertisement::Load("video"); // waits for the start-up
    EXPECT_FALSE(Advertisement::IsInitialized());
    EXPECT_FALSE(Advertisement::IsReady("video"));
    Frame();
    EXPECT_TRUE(Advertisement::IsInitialized());
    std::vector<std::string> loading;
    for (auto& ad : Sandbox::Pending())
        loading.push_back(ad.Unit);
    // Sorted so that the comparison does not depend on the order in which the loads were begun.
    std::sort(loading.begin(), loading.end());
    // "video" is listed once although it was also requested by hand before start-up.
    EXPECT_EQ(loading, (std::vector<std::string>{"banner", "carskin", "mcoin", "revival", "skip", "video"}));
    EXPECT_TRUE(m_listener.Lines.empty()) << "no error for the early load";
    Sandbox::Fill(Advertisement::SandboxId("video"));
    EXPECT_TRUE(Advertisement::IsReady("video"));
}

TEST_F(ThirdNetworkTest, InvalidGameIdIsAnErrorAndLeavesTheNetworkDown) {
    for (const char* id : {"", "12ab567"}) {
        SCOPED_TRACE(id);
        m_listener.Lines.clear();
        Advertisement::Initialize(id);
        Frame();
        EXPECT_FALSE(Advertisement::IsInitialized());
        // Guards the index below and also proves that each bad id gives exactly one error.
        ASSERT_EQ(m_listener.Lines.size(), 1u);
        EXPECT_TRUE(m_listener.Lines[0].starts_with("error:invalid game id"));
    }
}

TEST_F(ThirdNetworkTest, ShowOfAnUnreadyOrUnknownPlacementErrsAndFinishesFailed) {
    Start();
    Advertisement::Show("video"); // still loading
    Advertisement::Show("nowhere");
    // Show reports nothing at once, not even for an unknown placement; both failures wait for the
    // frame.
    EXPECT_TRUE(m_listener.Lines.empty());
    Frame();
    // Each failed show gives its error first and then its finish, and the pairs keep the order of
    // the calls.
    EXPECT_EQ(m_listener.Lines, (Log{"error:placement video: ad not loaded", "finish:video:failed",
                                     "error:placement nowhere does not exist", "finish:nowhere:failed"}));
    EXPECT_FALSE(Advertisement::IsReady("nowhere"));
}

TEST_F(ThirdNetworkTest, BannerAtTheBottomCentreHidesWithoutUnloading) {
    Sandbox::SetScreenSize(1280, 720);
    Sandbox::SetDensityScale(1.0);
    Start();
    AdId id = Advertisement::SandboxId("banner");
    Sandbox::Fill(id);
    Frame();
    ASSERT_TRUE(Advertisement::IsReady("banner"));
    // Drops the ready line of the fill, so that what follows holds the show notifications alone.
    m_listener.Lines.clear();
    Banner::SetPosition(BannerPosition::BottomCenter);
    Banner::Show("banner");
    EXPECT_TRUE(Banner::IsVisible());
    ASSERT_EQ(Sandbox::Headless().Banners().count(id), 1u);
    // At density 1 the 320 by 50 banner is centred at x = (1280 - 320) / 2 = 480, with its top at
    // 720 - 50 = 670.
    EXPECT_EQ(Sandbox::Headless().Banners().at(id).Rect, (BannerRect{480, 670, 320, 50}));
    Frame();
    // A banner reports finished along with its start, with no close step in between.
    EXPECT_EQ(m_listener.Lines, (Log{"start:banner", "finish:banner:finished"}));
    Banner::Hide();
    EXPECT_FALSE(Banner::IsVisible());
    EXPECT_TRUE(Advertisement::IsReady("banner")) << "hidden, not destroyed";
    Banner::Show("banner");
    Frame();
    EXPECT_TRUE(Banner::IsVisible());
    // The list was not cleared after the first show, so two start and finish pairs make four
    // lines.
    EXPECT_EQ(m_listener.Lines.size(), 4u) << "a second appearance is a second show";
    // Start-up began six loads and the banner's was filled, which leaves five; a reload on the
    // second Show would make it six.
    EXPECT_EQ(Sandbox::Pending().size(), 5u) << "the other placements still load; no new banner load";
}

TEST_F(ThirdNetworkTest, BannerThatFailsToLoadFinishesFailed) {
    Start();
    Sandbox::Fail(Advertisement::SandboxId("banner"), "no fill");
    Frame();
    // Removes the error of the first failed load; the expected lines belong to the second attempt
    // alone.
    m_listener.Lines.clear();
    Banner::Show("banner"); // reloads it
    Sandbox::Fail(Advertisement::SandboxId("banner"), "no fill");
    Frame();
    EXPECT_EQ(m_listener.Lines, (Log{"error:placement banner: no fill", "finish:banner:failed"}));
}

TEST_F(ThirdNetworkTest, ASandboxResetStartsTheNetworkDownWithoutListeners) {
    Start();
    Sandbox::Reset();
    EXPECT_FALSE(Advertisement::IsInitialized());
    // Zero is the id returned when the placement has no ad.
    EXPECT_EQ(Advertisement::SandboxId("video"), 0u);
    Sandbox::SetMode(SandboxMode::Test);
    Advertisement::Show("video");
    Frame();
    EXPECT_TRUE(m_listener.Lines.empty()) << "the listener went with the session";
}

TEST_F(ThirdNetworkTest, MulticastEventsAddAndRemove) {
    Start();
    Log log;
    auto handle = Advertisement::Finished().Add(
        [&](const std::string& p, ShowResult r) { log.push_back(p + ":" + ResultText(r)); });
    Advertisement::Show("nowhere");
    Frame();
    EXPECT_TRUE(Advertisement::Finished().Remove(handle));
    Advertisement::Show("nowhere");
    // This frame is needed for the check below: notifications come with a frame, so without it a
    // handler that was still attached would go unnoticed.
    Frame();
    // Two shows but one entry: the second came after Remove.
    EXPECT_EQ(log, (Log{"nowhere:failed"}));
}

} // namespace
} // namespace adsdk_test
