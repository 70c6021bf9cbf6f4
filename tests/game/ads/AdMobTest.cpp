// The first network's adapter on the sandbox network in test mode: banners
// (pending requests, reuse of the loaded view, the banner height), interstitials
// and rewarded videos (reward before or after the close, failed and silent shows).
#include "AdaptersFixture.h"
#include "services/adsdk/ads1/BannerView.h"
#include "services/adsdk/ads1/RewardedAd.h"

namespace adapters_test {
namespace {

// Drives the Ads controller with AdMob as its only adapter and keeps a raw pointer to that adapter
// so its views, slots and pending task can be inspected. A typical test asks the controller for an
// ad, steps frames so the request reaches the adapter, decides the load or show through Sandbox,
// then steps again before reading the recorded outcomes. Loads begun during the start-up frames in
// SetUp supply the interstitial and rewarded tests, which is why those tests fill first and ask
// afterwards.
class AdMobTest : public AdaptersFixture {
protected:
    AdMob* admob = nullptr;
    void SetUp() override {
        AdaptersFixture::SetUp();
        // Half a second is 30 frames at the fixture's 1/60 s step, so a test can outlast the wait
        // for an answer with Frames(60). The value is static and must be put back in TearDown, or
        // later tests would inherit it.
        AdMob::ShowAnswerTimeout = 0.5f;
        // The factory writes the pointer when the controller creates the adapter. The controller
        // owns the object, so admob is valid only as long as the controller lives.
        MakeAds({Factory<AdMob>(&admob)});
        ASSERT_TRUE(admob);
        RunStartUp();
    }
    void TearDown() override {
        AdMob::ShowAnswerTimeout = 5.f;
        AdaptersFixture::TearDown();
    }
};

TEST_F(AdMobTest, SecondBannerRequestWhileLoadingEndsFailedAndTheFirstIsServed) {
    std::vector<Outcome> first, second;
    m_ads->ShowBanner(Record(first));
    Frames(3);
    m_ads->ShowBanner(Record(second));
    Frames(3);
    ASSERT_EQ(AdsIn(Network::First, AdKind::Banner, AdState::Loading).size(), 1u) << "one load only";
    ASSERT_EQ(second.size(), 1u) << "the second ends while the first's banner loads";
    EXPECT_FALSE(second[0].isReqSucc);
    EXPECT_TRUE(first.empty());
    // FillAll also steps one frame after filling. A count of 1 confirms again that the second
    // request started no load of its own.
    EXPECT_EQ(FillAll(Network::First, AdKind::Banner), 1);
    Frames(5);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].isReqSucc);
    EXPECT_EQ(first[0].ad, Advertiser::AdMob);
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(m_ads->TasksInFlight(), 0u);
    // banners owns the views and m_currentBannerView only points at one of them, hence the
    // comparison with get().
    EXPECT_EQ(admob->m_currentBannerView, admob->banners[0].get());
}

TEST_F(AdMobTest, LoadedBannerIsShownAgainWithoutANewLoad) {
    std::vector<Outcome> out;
    m_ads->ShowBanner(Record(out));
    Frames(2);
    FillAll(Network::First, AdKind::Banner);
    Frames(3);
    ASSERT_EQ(out.size(), 1u);
    // Hiding must leave the view loaded. The second request can then succeed with no fill from the
    // test, and banners still holds a single view.
    m_ads->HideBanner();
    EXPECT_FALSE(admob->banners[0]->IsVisible());
    m_ads->ShowBanner(Record(out));
    Frames(4);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[1].isReqSucc);
    EXPECT_TRUE(admob->banners[0]->IsVisible());
    EXPECT_TRUE(AdsIn(Network::First, AdKind::Banner, AdState::Loading).empty());
    EXPECT_EQ(admob->banners.size(), 1u);
}

TEST_F(AdMobTest, BannerHeightFollowsTheLoadedView) {
    Sandbox::SetDensityScale(3);
    std::vector<Outcome> out;
    m_ads->ShowBanner(Record(out));
    Frames(2);
    FillAll(Network::First, AdKind::Banner);
    // At density scale 3 the view reports 150 pixels, while the static height that the controller
    // publishes becomes 105. Both are read right after the fill's single frame.
    ASSERT_EQ(admob->banners[0]->GetHeightInPixels(), 150.f);
    EXPECT_FLOAT_EQ(Ads::BannerHeight, 105.f);
}

TEST_F(AdMobTest, FailedBannerLoadPassesOnAndIsLoggedEvenWithEventsLimited) {
    bl::LogCapture log;
    std::vector<Outcome> out;
    m_ads->ShowBanner(Record(out));
    Frames(2);
    // AdsIn returns a copy, so failing ads inside the loop cannot disturb the iteration.
    for (const auto& a : AdsIn(Network::First, AdKind::Banner, AdState::Loading))
        Sandbox::Fail(a.Id, "no fill");
    Frames(8);
    // The list names AdMob twice (units 0 and 1): both fail, then the list is exhausted.
    for (const auto& a : AdsIn(Network::First, AdKind::Banner, AdState::Loading))
        Sandbox::Fail(a.Id, "no fill");
    Frames(8);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].isReqSucc);
    EXPECT_TRUE(log.Contains("HandleFailedToReceiveAd event received with message: no fill"));
    // The adapter has to let go of the request once it has failed; a pointer left here would still
    // name a finished task.
    EXPECT_EQ(admob->m_bannerTask, nullptr);
}

TEST_F(AdMobTest, InterstitialCallsBackOnceWhenClosed) {
    FillAll(Network::First, AdKind::Interstitial);
    std::vector<Outcome> out;
    m_ads->ShowInterstitial(Record(out));
    Frames(3);
    auto shown = Showing();
    ASSERT_TRUE(shown);
    // A shown ad already counts as Showing before it opens. Opening is a separate event, and the
    // adapter waits for it only as long as ShowAnswerTimeout.
    ASSERT_TRUE(Sandbox::Open(shown->Id));
    Frames(2);
    EXPECT_TRUE(out.empty()) << "success comes with the close";
    ASSERT_TRUE(Sandbox::Close(shown->Id));
    Frames(4);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].isReqSucc);
    EXPECT_FALSE(out[0].isRewarded);
    EXPECT_EQ(AdsIn(Network::First, AdKind::Interstitial, AdState::Loading).size(), 1u)
        << "a fresh one loads";
    // Sixty frames run past the answer time, so a timeout still armed after the close would show
    // up as a second outcome.
    Frames(60);
    EXPECT_EQ(out.size(), 1u);
}

TEST_F(AdMobTest, InterstitialThatFailsOrNeverOpensMovesOn) {
    struct Case {
        const char* name;
        bool failShow;
    };
    // Both cases run on one controller. The second can fill an interstitial only because the
    // failed show in the first made the adapter load a new one.
    for (Case c : {Case{"fails to show", true}, Case{"never opens", false}}) {
        SCOPED_TRACE(c.name);
        FillAll(Network::First, AdKind::Interstitial);
        std::vector<Outcome> out;
        m_ads->ShowInterstitial(Record(out));
        Frames(3);
        auto shown = Showing();
        ASSERT_TRUE(shown);
        if (c.failShow) Sandbox::FailShow(shown->Id, "render failed");
        Frames(60); // past the half-second answer time
        ASSERT_EQ(out.size(), 1u);
        EXPECT_FALSE(out[0].isReqSucc);
        EXPECT_FALSE(Showing());
        EXPECT_EQ(m_ads->TasksInFlight(), 0u);
    }
}

TEST_F(AdMobTest, ReloadingTheInterstitialsKeepsTheOneOnScreenForItsRequest) {
    // Any reload (the close of another unit, a failed show) replaces every
    // interstitial; the one a request is waiting on must stay until it closes.
    admob->interstitialIds.push_back("ca-app-pub-0000000000000000/2000000099");
    // The added id gets an ad only through a new request. With two units, one can be on screen
    // while the other is free to reload.
    admob->RequestInterstitial();
    FillAll(Network::First, AdKind::Interstitial);
    std::vector<Outcome> out;
    m_ads->ShowInterstitial(Record(out));
    Frame();
    auto shown = Showing();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(Sandbox::Open(shown->Id));
    Frames(2);
    admob->RequestInterstitial();
    Frames(2);
    EXPECT_EQ(Sandbox::State(shown->Id), AdState::Showing);
    // Two units are configured and the one on screen is skipped, which leaves exactly one loading.
    EXPECT_EQ(AdsIn(Network::First, AdKind::Interstitial, AdState::Loading).size(), 1u)
        << "the other unit reloads";
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(Sandbox::Close(shown->Id));
    Frames(4);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].isReqSucc);
    EXPECT_EQ(Sandbox::State(shown->Id), AdState::Destroyed) << "replaced once closed";
}

TEST_F(AdMobTest, RewardedVideoRewardsOnlyWhenWatchedToTheReward) {
    struct Case {
        const char* name;
        bool reward;
    };
    for (Case c : {Case{"reward then close", true}, Case{"closed early", false}}) {
        SCOPED_TRACE(c.name);
        FillAll(Network::First, AdKind::Rewarded);
        ASSERT_TRUE(m_ads->IsRewardedVideoReady(AdPlacement::Revive));
        std::vector<Outcome> out;
        m_ads->ShowRewardedVideo(Record(out), AdPlacement::Revive);
        Frames(3);
        auto shown = Showing();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->Unit, admob->GetPlacementId(AdPlacement::Revive, 0));
        Sandbox::Open(shown->Id);
        Frames(2);
        if (c.reward) {
            ASSERT_TRUE(Sandbox::Reward(shown->Id));
        }
        Frames(2);
        Sandbox::Close(shown->Id);
        Frames(4);
        ASSERT_EQ(out.size(), 1u);
        // Closing early still counts as a served request, so no other network is tried. Only
        // isRewarded tells the game whether to grant anything.
        EXPECT_TRUE(out[0].isReqSucc);
        EXPECT_EQ(out[0].isRewarded, c.reward);
        EXPECT_EQ(out[0].ad, Advertiser::AdMob);
    }
}

TEST_F(AdMobTest, RewardedWithoutUnitIdsPassesOn) {
    // The ids and the slots made from them at start-up are both cleared, so the adapter has
    // neither a loaded video to show nor a unit to load.
    admob->rewardUnitIds.clear();
    admob->rewards.clear();
    EXPECT_FALSE(m_ads->IsRewardedVideoReady(AdPlacement::Coin));
    std::vector<Outcome> out;
    m_ads->ShowRewardedVideo(Record(out), AdPlacement::Coin);
    Frames(6);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].isReqSucc);
    EXPECT_EQ(out[0].ad, Advertiser::AdMob);
    EXPECT_TRUE(AdsIn(Network::First, AdKind::Rewarded, AdState::Loading).empty());
}

TEST_F(AdMobTest, RewardEventBeforeTheVideoOpensGrantsNothing) {
    FillAll(Network::First, AdKind::Rewarded);
    std::vector<Outcome> out;
    m_ads->ShowRewardedVideo(Record(out), AdPlacement::SkipReward);
    Frames(3);
    auto shown = Showing();
    ASSERT_TRUE(shown);
    auto& slots = admob->rewards[AdPlacement::SkipReward];
    ASSERT_FALSE(slots.empty());
    // Raising the slot's event directly, in place of Sandbox::Reward, delivers it between the show
    // and the open. The adapter must not remember it, so the later open and close end as a success
    // without a reward.
    slots[0]->OnUserEarnedReward.Raise({"coins", 1}); // out of order: not opened yet
    Sandbox::Open(shown->Id);
    Frames(2);
    Sandbox::Close(shown->Id);
    Frames(4);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].isReqSucc);
    EXPECT_FALSE(out[0].isRewarded);
}

} // namespace
} // namespace adapters_test
