// The first sandbox network: every event of its interstitial, rewarded ad, banner
// view and rewarded interstitial driven in test mode, its start-up, sizes and
// response information.
#include <memory>

#include "AdsdkFixture.h"
#include "services/adsdk/ads1/BannerView.h"
#include "services/adsdk/ads1/FirstNetwork.h"
#include "services/adsdk/ads1/InterstitialAd.h"
#include "services/adsdk/ads1/RewardedAd.h"
#include "services/adsdk/ads1/RewardedInterstitialAd.h"

namespace adsdk_test {
namespace {

using namespace bl::svc::ads1;
using Log = std::vector<std::string>;

// One row of an event table: `Steps` go through RunScript, and `Expected` is the whole log in
// order, so an extra, missing or swapped event fails the case.
struct ScriptCase {
    const char* Name;
    std::vector<Step> Steps;
    Log Expected;
};

class FirstNetworkTest : public AdsdkFixture {};

// The amount is cut to a whole number to keep the log text short: coins with 1.0 become
// "reward:coins 1".
std::string RewardText(const Reward& r) {
    return "reward:" + r.Type + " " + std::to_string(int(r.Amount));
}

// The log shows which decision raises which event: Show alone adds nothing, "opening" comes with
// Open, and a refused display gives the show failure with its message and no closed event.
TEST_F(FirstNetworkTest, InterstitialEvents) {
    const ScriptCase cases[] = {
        {"loaded", {Step::Load, Step::Fill}, {"loaded"}},
        {"failed to load", {Step::Load, Step::Fail}, {"failed:no fill"}},
        {"opened, left the application, closed",
         {Step::Load, Step::Fill, Step::Show, Step::Open, Step::Click, Step::Close},
         {"loaded", "opening", "leaving", "closed"}},
        {"failed to show",
         {Step::Load, Step::Fill, Step::Show, Step::FailShow},
         {"loaded", "show failed:render failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Declared before the ad, so it is destroyed after it: the listeners hold a reference to
        // it for as long as the ad exists.
        Log log;
        InterstitialAd ad("unit-i");
        ad.OnAdLoaded.Add([&] { log.push_back("loaded"); });
        ad.OnAdFailedToLoad.Add([&](const std::string& m) { log.push_back("failed:" + m); });
        ad.OnAdOpening.Add([&] { log.push_back("opening"); });
        ad.OnAdLeavingApplication.Add([&] { log.push_back("leaving"); });
        ad.OnAdClosed.Add([&] { log.push_back("closed"); });
        ad.OnAdFailedToShow.Add([&](const std::string& m) { log.push_back("show failed:" + m); });
        // The id is fetched through a callback at each step, so the driver also fits ads whose id
        // is known only after the load.
        RunScript(*this, {[&] { ad.LoadAd({}); }, [&] { ad.Show(); }, [&] { return ad.SandboxId(); }},
                  c.Steps, log);
        EXPECT_EQ(log, c.Expected);
    }
}

// The two long cases differ in one step: without Reward the ad still opens and closes in the usual
// way, and the reward event is simply absent.
TEST_F(FirstNetworkTest, RewardedAdEvents) {
    const ScriptCase cases[] = {
        {"loaded", {Step::Load, Step::Fill}, {"loaded"}},
        {"failed to load", {Step::Load, Step::Fail}, {"failed:no fill"}},
        {"reward earned before the close",
         {Step::Load, Step::Fill, Step::Show, Step::Open, Step::Reward, Step::Close},
         {"loaded", "opening", "reward:coins 1", "closed"}},
        {"closed early",
         {Step::Load, Step::Fill, Step::Show, Step::Open, Step::Close},
         {"loaded", "opening", "closed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Log log;
        RewardedAd ad("unit-r");
        ad.OnAdLoaded.Add([&] { log.push_back("loaded"); });
        ad.OnAdFailedToLoad.Add([&](const std::string& m) { log.push_back("failed:" + m); });
        ad.OnAdOpening.Add([&] { log.push_back("opening"); });
        ad.OnUserEarnedReward.Add([&](const Reward& r) { log.push_back(RewardText(r)); });
        ad.OnAdClosed.Add([&] { log.push_back("closed"); });
        RunScript(*this, {[&] { ad.LoadAd({}); }, [&] { ad.Show(); }, [&] { return ad.SandboxId(); }},
                  c.Steps, log);
        EXPECT_EQ(log, c.Expected);
        // True only for the script that stops after Fill. In the others the load failed, or the ad
        // was shown and with that used up.
        EXPECT_EQ(ad.IsLoaded(), c.Steps.size() == 2 && c.Steps[1] == Step::Fill);
    }
}

// There is no Show or Open step, as a filled banner goes on screen by itself. That is not reported
// as "opening"; a single Click raises both "opening" and "leaving".
TEST_F(FirstNetworkTest, BannerViewEvents) {
    const ScriptCase cases[] = {
        {"loaded", {Step::Load, Step::Fill}, {"loaded"}},
        {"failed to load", {Step::Load, Step::Fail}, {"failed:no fill"}},
        {"opened, left the application, closed",
         {Step::Load, Step::Fill, Step::Click, Step::Close},
         {"loaded", "opening", "leaving", "closed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Log log;
        BannerView view("unit-b", AdSize::Banner(), AdPosition::Bottom);
        view.OnAdLoaded.Add([&] { log.push_back("loaded"); });
        view.OnAdFailedToLoad.Add([&](const std::string& m) { log.push_back("failed:" + m); });
        view.OnAdOpening.Add([&] { log.push_back("opening"); });
        view.OnAdLeavingApplication.Add([&] { log.push_back("leaving"); });
        view.OnAdClosed.Add([&] { log.push_back("closed"); });
        RunScript(*this, {[&] { view.LoadAd({}); }, [&] { view.Show(); }, [&] { return view.SandboxId(); }},
                  c.Steps, log);
        EXPECT_EQ(log, c.Expected);
    }
}

// Here the ad object does not exist until the load succeeds: Load is static and hands the ad over
// in its callback, so the listeners are attached there, in time for the events that follow.
TEST_F(FirstNetworkTest, RewardedInterstitialEvents) {
    const ScriptCase cases[] = {
        {"load error", {Step::Load, Step::Fail}, {"load error:no fill"}},
        {"presented, paid, reward, dismissed",
         {Step::Load, Step::Fill, Step::Show, Step::Open, Step::Reward, Step::Close},
         {"loaded", "presented", "paid:1000 USD", "reward:coins 1", "dismissed"}},
        {"dismissed without reward",
         {Step::Load, Step::Fill, Step::Show, Step::Open, Step::Close},
         {"loaded", "presented", "paid:1000 USD", "dismissed"}},
        {"failed to present",
         {Step::Load, Step::Fill, Step::Show, Step::FailShow},
         {"loaded", "failed:render failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Log log;
        // Stays empty until the frame after Fill, when the callback moves the loaded ad in; after
        // a failed load it remains empty.
        std::unique_ptr<RewardedInterstitialAd> ad;
        AdId id = 0;
        auto load = [&] {
            RewardedInterstitialAd::Load(
                "unit-ri", {}, [&](std::unique_ptr<RewardedInterstitialAd> loaded, const std::string& error) {
                    if (!loaded) {
                        log.push_back("load error:" + error);
                        return;
                    }
                    log.push_back("loaded");
                    ad = std::move(loaded);
                    ad->OnAdDidPresentFullScreenContent.Add([&] { log.push_back("presented"); });
                    // Raised on opening, before any reward, so it is in the log of the dismissed
                    // case too. 1000 micros are 0.001 of the currency unit.
                    ad->OnPaidEvent.Add([&](const AdValue& v) {
                        log.push_back("paid:" + std::to_string(v.ValueMicros) + " " + v.CurrencyCode);
                    });
                    ad->OnAdDidDismissFullScreenContent.Add([&] { log.push_back("dismissed"); });
                    ad->OnAdFailedToPresentFullScreenContent.Add(
                        [&](const std::string& m) { log.push_back("failed:" + m); });
                });
            // No ad object is there to ask for its id, so it is taken from the newest sandbox
            // entry. This must directly follow Load, before another ad is created.
            id = Sandbox::Ads().back().Id;
        };
        auto show = [&] {
            // A failure here leaves just this lambda, not the test; it keeps a missing ad from
            // being dereferenced while the script runs on.
            ASSERT_TRUE(ad);
            ad->Show([&](const Reward& r) { log.push_back(RewardText(r)); });
        };
        RunScript(*this, {load, show, [&] { return id; }}, c.Steps, log);
        EXPECT_EQ(log, c.Expected);
    }
}

// The callback must not run inside Initialize, so that callers can finish their own set-up first;
// it is delivered by the next frame.
TEST_F(FirstNetworkTest, InitialiseReportsAdapterReadinessOnALaterFrame) {
    bool called = false;
    // Filled from the callback's argument, so the checks can run after the callback has returned.
    InitializationStatus status;
    EXPECT_FALSE(FirstNetwork::IsInitialized());
    FirstNetwork::Initialize([&](const InitializationStatus& s) {
        called = true;
        status = s;
    });
    EXPECT_FALSE(called);
    Frame();
    ASSERT_TRUE(called);
    ASSERT_EQ(status.count("SandboxFirstNetworkAdapter"), 1u);
    EXPECT_EQ(status["SandboxFirstNetworkAdapter"].State, AdapterState::Ready);
    EXPECT_TRUE(FirstNetwork::IsInitialized());
    // The initialised flag belongs to the sandbox session, so a reset must clear it; otherwise one
    // test's start-up would carry over into the next.
    Sandbox::Reset();
    EXPECT_FALSE(FirstNetwork::IsInitialized()) << "a new sandbox session starts the network down";
}

TEST_F(FirstNetworkTest, ResponseInfoNamesTheServingAdapterOnceLoaded) {
    InterstitialAd ad("unit-i");
    ad.LoadAd({});
    // In test mode the load waits for a decision, so the ad is surely still loading here and has
    // no adapter to name.
    EXPECT_TRUE(ad.GetResponseInfo().MediationAdapterClassName.empty());
    Sandbox::Fill(ad.SandboxId());
    Frame();
    EXPECT_EQ(ad.GetResponseInfo().MediationAdapterClassName, "SandboxFirstNetworkAdapter");
}

// A device scale and screen size with the banner's expected size in pixels, which is its size in
// units times the scale: 320 x 50 at scale 3 gives 960 x 150.
struct SizeCase {
    double Scale;
    int ScreenW, ScreenH;
    AdSize Size;
    int WidthPx, HeightPx;
};

TEST_F(FirstNetworkTest, BannerSizesInPixelsFollowTheDeviceScale) {
    const SizeCase cases[] = {
        {1.0, 1280, 720, AdSize::Banner(), 320, 50},
        {3.0, 1080, 1920, AdSize::Banner(), 960, 150},
        {2.0, 1080, 1920, AdSize::MediumRectangle(), 600, 500},
        // 360 units wide: the adaptive banner is 54 units high over the full width.
        {3.0, 1080, 1920, AdSize::AnchoredAdaptiveFullWidth(), 1080, 162},
    };
    // Scale and screen come first in each round, because the adaptive size and the pixel sizes are
    // worked out from them.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Scale << " " << c.ScreenW << "x" << c.ScreenH);
        Sandbox::SetDensityScale(c.Scale);
        Sandbox::SetScreenSize(c.ScreenW, c.ScreenH);
        // The adaptive size depends on the screen, so it is read after the set-up.
        AdSize size = c.Size.FullWidth ? AdSize::AnchoredAdaptiveFullWidth() : c.Size;
        EXPECT_FLOAT_EQ(FirstNetwork::GetDeviceScale(), float(c.Scale));
        BannerView view("unit-b", size, AdPosition::Bottom);
        EXPECT_FLOAT_EQ(view.GetWidthInPixels(), float(c.WidthPx));
        EXPECT_FLOAT_EQ(view.GetHeightInPixels(), float(c.HeightPx));
        // The view is visible from the start, so filling the load is enough to place the banner;
        // the presenter is told at once, without a frame in between.
        view.LoadAd({});
        Sandbox::Fill(view.SandboxId());
        const auto& banners = Sandbox::Headless().Banners();
        ASSERT_EQ(banners.count(view.SandboxId()), 1u);
        // The rectangle counts from the top left. On 1080 x 1920 at scale 3 the standard banner
        // lies at x = (1080 - 960) / 2 = 60 and y = 1920 - 150 = 1770.
        EXPECT_EQ(banners.at(view.SandboxId()).Rect,
                  (BannerRect{(c.ScreenW - c.WidthPx) / 2, c.ScreenH - c.HeightPx, c.WidthPx, c.HeightPx}));
    }
    EXPECT_EQ(AdSize::Banner(), (AdSize{320, 50, false}));
    EXPECT_EQ(AdSize::MediumRectangle(), (AdSize{300, 250, false}));
}

// Visibility and loading are independent: Hide during the load does not cancel it, and Show
// afterwards uses the ad already there.
TEST_F(FirstNetworkTest, AHiddenBannerStaysLoadedAndShowsAgainWithoutALoad) {
    BannerView view("unit-b", AdSize::Banner(), AdPosition::Bottom);
    int loads = 0;
    view.OnAdLoaded.Add([&] { ++loads; });
    view.LoadAd({});
    view.Hide(); // loaded hidden, as the large banner is
    Sandbox::Fill(view.SandboxId());
    Frame();
    EXPECT_FALSE(view.IsVisible());
    view.Show();
    EXPECT_TRUE(view.IsVisible());
    view.Hide();
    view.Show();
    Frame();
    EXPECT_TRUE(view.IsVisible());
    EXPECT_EQ(loads, 1);
    // An ad that is loading counts as pending, so an empty list shows that neither Show call
    // started a new load.
    EXPECT_TRUE(Sandbox::Pending().empty());
    // The view is visible at this point, so Destroy itself has to take the banner off the screen.
    view.Destroy();
    EXPECT_TRUE(Sandbox::Headless().Banners().empty());
}

// The hardest case for event lifetime: a listener destroys the ad whose event is being raised, and
// the listeners after it must still be called.
TEST_F(FirstNetworkTest, AClosedInterstitialMayBeReplacedFromItsOwnClosedEvent) {
    auto ad = std::make_unique<InterstitialAd>("unit-i");
    int laterListenerCalls = 0;
    // Kept aside because `ad` points to the replacement once the closed event has run.
    AdId oldId = ad->SandboxId();
    ad->OnAdClosed.Add([&] {
        // The running lambda belongs to the ad destroyed here and still uses its capture on the
        // next line, so the event must keep its listeners alive until the raise is over.
        ad = std::make_unique<InterstitialAd>("unit-i"); // destroys the raising ad
        ad->LoadAd({});
    });
    ad->OnAdClosed.Add([&] { ++laterListenerCalls; });
    ad->LoadAd({});
    // No frame runs between these decisions: states change at once while the signals queue up, and
    // the single Frame below delivers them all in order.
    Sandbox::Fill(oldId);
    ad->Show();
    Sandbox::Open(oldId);
    Sandbox::Close(oldId);
    Frame();
    EXPECT_EQ(laterListenerCalls, 1) << "the rest of the closed event is still delivered";
    EXPECT_NE(ad->SandboxId(), oldId);
    EXPECT_EQ(Sandbox::State(oldId), AdState::Destroyed);
    // The replacement's load was started inside the listener and nobody has filled it, so it is
    // still waiting.
    EXPECT_EQ(Sandbox::State(ad->SandboxId()), AdState::Loading);
}

// The same ad in desktop mode, where the clock and not a script decides: no Fill, Open or Reward
// is called here.
TEST_F(FirstNetworkTest, DesktopRewardedAdPaysTheSettingsRewardAfterTheCountdown) {
    InstantDesktopFill();
    RewardedAd ad("unit-r");
    std::vector<Reward> rewards;
    bool closed = false;
    ad.OnUserEarnedReward.Add([&](const Reward& r) { rewards.push_back(r); });
    ad.OnAdClosed.Add([&] { closed = true; });
    ad.LoadAd({});
    // One frame completes the load, the next delivers its signal.
    Frames(2);
    ASSERT_TRUE(ad.IsLoaded());
    ad.Show();
    EXPECT_FALSE(ad.IsLoaded()) << "a shown ad is used up";
    // Exactly the five second duration; the frame after it delivers the reward queued by the last
    // tick.
    Advance(5.0);
    Frame();
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].Type, "coins");
    EXPECT_DOUBLE_EQ(rewards[0].Amount, 1.0);
    ASSERT_TRUE(Sandbox::PressClose(ad.SandboxId()));
    Frame();
    EXPECT_TRUE(closed);
}

} // namespace
} // namespace adsdk_test
