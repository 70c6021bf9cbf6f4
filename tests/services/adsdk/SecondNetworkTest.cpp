// The second sandbox network: every event of its interstitial, rewarded video
// and banner view driven in test mode; validity and reuse of its ad objects.
#include "AdsdkFixture.h"
#include "services/adsdk/ads2/AdView.h"
#include "services/adsdk/ads2/InterstitialAd.h"
#include "services/adsdk/ads2/RewardedVideoAd.h"

namespace adsdk_test {
namespace {

using namespace bl::svc::ads2;
using Log = std::vector<std::string>;

// Runs each ad object through a list of sandbox steps and compares the callbacks it raises, in
// order, with an expected log. For each table case a new ad is built, registered with a host and
// given handlers that append to a local log. RunScript then receives three lambdas that load the
// ad, show it and look up its sandbox id. The last two tests drive ad and sandbox directly to
// check validity, repeated shows and the banner's rectangle.
struct ScriptCase {
    const char* Name;
    std::vector<Step> Steps;
    Log Expected;
};

class SecondNetworkTest : public AdsdkFixture {
public:
    // Just the address matters: Register takes it and Host() is compared with it, while the value
    // is never read.
    int m_host = 0; // stands in for the scene object the ads register with
};

TEST_F(SecondNetworkTest, InterstitialEvents) {
    const ScriptCase cases[] = {
        {"loaded", {Step::Load, Step::Fill}, {"loaded"}},
        {"failed", {Step::Load, Step::Fail}, {"failed:no fill"}},
        {"impression, clicked, closed",
         {Step::Load, Step::Fill, Step::Show, Step::Open, Step::Click, Step::Close},
         {"loaded", "impression", "clicked", "closed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Declared before the ad so that it is destroyed after it; the handlers hold a reference
        // to this log.
        Log log;
        InterstitialAd ad("placement-i");
        ad.Register(&m_host);
        ad.OnLoaded.Add([&] { log.push_back("loaded"); });
        ad.OnFailed.Add([&](const std::string& e) { log.push_back("failed:" + e); });
        ad.OnImpression.Add([&] { log.push_back("impression"); });
        ad.OnClicked.Add([&] { log.push_back("clicked"); });
        ad.OnClosed.Add([&] { log.push_back("closed"); });
        // The result of Show is checked inside the lambda, so a refused show fails the case even
        // if the log happens to match. The id is a lambda too, because it has to be read when a
        // step needs it and not when the driver is built.
        RunScript(*this,
                  {[&] { ad.LoadAd(); }, [&] { EXPECT_TRUE(ad.Show()); }, [&] { return ad.SandboxId(); }},
                  c.Steps, log);
        EXPECT_EQ(log, c.Expected);
        EXPECT_EQ(ad.Host(), &m_host);
    }
}

TEST_F(SecondNetworkTest, RewardedVideoEvents) {
    // In the full run seven steps give six entries, and Reward accounts for two of them: complete,
    // then succeeded. The early close has no Reward step, so neither entry may appear before
    // closed.
    const ScriptCase cases[] = {
        {"loaded", {Step::Load, Step::Fill}, {"loaded"}},
        {"failed", {Step::Load, Step::Fail}, {"failed:no fill"}},
        {"watched to the end",
         {Step::Load, Step::Fill, Step::Show, Step::Open, Step::Click, Step::Reward, Step::Close},
         {"loaded", "impression", "clicked", "complete", "succeeded", "closed"}},
        {"closed early",
         {Step::Load, Step::Fill, Step::Show, Step::Open, Step::Close},
         {"loaded", "impression", "closed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Log log;
        RewardedVideoAd ad("placement-r");
        ad.Register(&m_host);
        ad.OnLoaded.Add([&] { log.push_back("loaded"); });
        ad.OnFailed.Add([&](const std::string& e) { log.push_back("failed:" + e); });
        ad.OnImpression.Add([&] { log.push_back("impression"); });
        ad.OnClicked.Add([&] { log.push_back("clicked"); });
        ad.OnComplete.Add([&] { log.push_back("complete"); });
        ad.OnSucceeded.Add([&] { log.push_back("succeeded"); });
        ad.OnClosed.Add([&] { log.push_back("closed"); });
        RunScript(*this,
                  {[&] { ad.LoadAd(); }, [&] { EXPECT_TRUE(ad.Show()); }, [&] { return ad.SandboxId(); }},
                  c.Steps, log);
        EXPECT_EQ(log, c.Expected);
    }
}

TEST_F(SecondNetworkTest, AdViewEvents) {
    // These scripts have no Open step: for a view, Show alone is enough to bring the impression.
    const ScriptCase cases[] = {
        {"loaded, impression when shown", {Step::Load, Step::Fill, Step::Show}, {"loaded", "impression"}},
        {"failed", {Step::Load, Step::Fail}, {"failed:no fill"}},
        {"clicked", {Step::Load, Step::Fill, Step::Show, Step::Click}, {"loaded", "impression", "clicked"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Log log;
        AdView view("placement-b", AdViewSize::StandardHeight50);
        view.Register(&m_host);
        view.OnLoaded.Add([&] { log.push_back("loaded"); });
        view.OnFailed.Add([&](const std::string& e) { log.push_back("failed:" + e); });
        view.OnImpression.Add([&] { log.push_back("impression"); });
        view.OnClicked.Add([&] { log.push_back("clicked"); });
        RunScript(*this,
                  {[&] { view.LoadAd(); }, [&] { EXPECT_TRUE(view.Show(AdPosition::Bottom)); },
                   [&] { return view.SandboxId(); }},
                  c.Steps, log);
        EXPECT_EQ(log, c.Expected);
    }
}

TEST_F(SecondNetworkTest, ValidMeansLoadedAndNotYetShownAndTheAdLoadsAgainAfterClosing) {
    InterstitialAd ad("placement-i");
    ad.Register(&m_host);
    EXPECT_FALSE(ad.Show()) << "nothing loaded";
    ad.LoadAd();
    // Starting a load is not enough; the ad becomes valid once the sandbox fills it.
    EXPECT_FALSE(ad.IsValid());
    Sandbox::Fill(ad.SandboxId());
    EXPECT_TRUE(ad.IsValid());
    ASSERT_TRUE(ad.Show());
    EXPECT_FALSE(ad.IsValid()) << "shown";
    // The first Show used up the loaded ad, so a second is refused even before the sandbox opens
    // it.
    EXPECT_FALSE(ad.Show());
    Sandbox::Open(ad.SandboxId());
    Sandbox::Close(ad.SandboxId());
    ad.LoadAd();
    // The id is asked for again after the second LoadAd, so the test does not depend on the ad
    // keeping its earlier one.
    Sandbox::Fill(ad.SandboxId());
    EXPECT_TRUE(ad.IsValid());
}

TEST_F(SecondNetworkTest, AdViewIsAFullWidthStripFiftyUnitsHighAtTheBottomOnlyOnceShown) {
    Sandbox::SetDensityScale(2.0);
    Sandbox::SetScreenSize(1080, 1920);
    AdView view("placement-b", AdViewSize::StandardHeight50);
    EXPECT_FALSE(view.Show()) << "not loaded";
    view.LoadAd();
    Sandbox::Fill(view.SandboxId());
    EXPECT_TRUE(Sandbox::Headless().Banners().empty()) << "a loaded view waits for Show";
    ASSERT_TRUE(view.Show(AdPosition::Bottom));
    // Must be an ASSERT: at() on the next line would throw if the banner were absent.
    ASSERT_EQ(Sandbox::Headless().Banners().count(view.SandboxId()), 1u);
    // 50 units at density 2 make 100 pixels, so the top edge is 1920 - 100 = 1820, counted from
    // the top of the screen; the width is the full 1080.
    EXPECT_EQ(Sandbox::Headless().Banners().at(view.SandboxId()).Rect, (BannerRect{0, 1820, 1080, 100}));
    view.Dispose();
    EXPECT_TRUE(Sandbox::Headless().Banners().empty());
    EXPECT_FALSE(view.IsValid());
}

} // namespace
} // namespace adsdk_test
