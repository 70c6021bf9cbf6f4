// The third network's adapter on the sandbox network in test mode: rewarded
// results (finished, skipped, failed), interstitials on the video placement,
// banners ended by the finished notification, and stray notifications.
#include "AdaptersFixture.h"

namespace adapters_test {
namespace {

class PylonAdTest : public AdaptersFixture {
protected:
    PylonAd* pylon = nullptr;
    void SetUp() override {
        AdaptersFixture::SetUp();
        // Shortened so that a show without an answer is given up quickly. It is set before the
        // controller is created, so it already applies to everything the adapter does.
        PylonAd::ShowAnswerTimeout = 0.5f;
        MakeAds({Factory<PylonAd>(&pylon)});
        ASSERT_TRUE(pylon);
        RunStartUp();
        // Rewarded and interstitial ads are filled here but banners are not; the banner test
        // relies on that to see a request made before its placement has loaded.
        FillAll(Network::Third, AdKind::Rewarded);
        FillAll(Network::Third, AdKind::Interstitial);
    }
    void TearDown() override {
        // The timeout is static and would carry over into later tests, so the 5 second value is
        // put back.
        PylonAd::ShowAnswerTimeout = 5.f;
        AdaptersFixture::TearDown();
    }
};

// A skipped video is a successful request without a reward, while a failed show is neither. Each
// case runs a whole show on the same controller, so the cases also check that one ending leaves
// the next request able to start.
TEST_F(PylonAdTest, RewardedResultDecidesTheReward) {
    enum class End { Finished, Skipped, Failed };
    struct Case {
        const char* name;
        End end;
        bool succ, rewarded;
    };
    const Case cases[] = {
        {"finished", End::Finished, true, true},
        {"skipped", End::Skipped, true, false},
        {"failed to show", End::Failed, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous pass used up its ad, so the replacement has to be filled before the
        // placement can be ready again.
        FillAll(Network::Third, AdKind::Rewarded);
        ASSERT_TRUE(m_ads->IsRewardedVideoReady(AdPlacement::Coin));
        std::vector<Outcome> out;
        m_ads->ShowRewardedVideo(Record(out), AdPlacement::Coin);
        Frames(3);
        auto shown = Showing();
        ASSERT_TRUE(shown);
        // The unit name proves that the Coin placement was mapped to its own network placement and
        // not to just any ready rewarded one.
        EXPECT_EQ(shown->Unit, "mcoin");
        if (c.end == End::Failed) {
            // The failure comes before the ad opens, so this branch has no open, reward or close
            // step.
            Sandbox::FailShow(shown->Id, "render failed");
        } else {
            Sandbox::Open(shown->Id);
            Frames(2);
            if (c.end == End::Finished) Sandbox::Reward(shown->Id);
            Frames(2);
            Sandbox::Close(shown->Id);
        }
        Frames(6);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].isReqSucc, c.succ);
        EXPECT_EQ(out[0].isRewarded, c.rewarded);
        // With no network left to try, the failed result arrives with AdMob as its advertiser
        // value although no AdMob adapter was created here. The value says which network served
        // the ad only when the request succeeded.
        EXPECT_EQ(out[0].ad, c.succ ? Advertiser::PylonAd : Advertiser::AdMob);
        // A finished task must leave the controller's list whatever its ending; one left behind
        // would still be in flight when the next case begins.
        EXPECT_EQ(m_ads->TasksInFlight(), 0u);
    }
}

TEST_F(PylonAdTest, InterstitialIsTheVideoPlacementAndEndsWithItsFinish) {
    std::vector<Outcome> out;
    m_ads->ShowInterstitial(Record(out));
    Frames(3);
    auto shown = Showing();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Unit, "video");
    Sandbox::Open(shown->Id);
    Frames(2);
    // Opening the ad must not report yet; the result belongs to the finish that follows the close.
    EXPECT_TRUE(out.empty());
    Sandbox::Close(shown->Id);
    Frames(4);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].isReqSucc);
    EXPECT_EQ(out[0].ad, Advertiser::PylonAd);
}

TEST_F(PylonAdTest, StrayAndRepeatedFinishNotificationsChangeNothing) {
    std::vector<Outcome> out;
    m_ads->ShowRewardedVideo(Record(out), AdPlacement::Revive);
    Frames(3);
    auto shown = Showing();
    ASSERT_TRUE(shown);
    // Not a placement of this game, and another rewarded placement than the one shown.
    pylon->OnPylonAdsDidFinish("elsewhere", PylonAd::ShowResult::Finished);
    // "skip" names a real rewarded placement, but the ad on screen belongs to "revival". A check
    // that merely asked whether the name is known would end the wrong request with a reward.
    pylon->OnPylonAdsDidFinish("skip", PylonAd::ShowResult::Finished);
    Frames(4);
    EXPECT_TRUE(out.empty());
    Sandbox::Open(shown->Id);
    Frames(2);
    Sandbox::Close(shown->Id); // closed early: skipped
    Frames(2);
    pylon->OnPylonAdsDidFinish("revival", PylonAd::ShowResult::Finished); // a late repeat
    Frames(4);
    // One result despite four finish notifications: two strays, the real one from the close, and
    // the late repeat. The repeat says Finished, yet the outcome keeps the skipped result that
    // came first, so no reward is granted.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].isReqSucc);
    EXPECT_FALSE(out[0].isRewarded);
}

TEST_F(PylonAdTest, BannerReportsWhenItAppearsAndPassesOnWhenNotReady) {
    std::vector<Outcome> out;
    m_ads->ShowBanner(Record(out)); // the banner placement has not loaded yet
    Frames(10);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].isReqSucc);
    FillAll(Network::Third, AdKind::Banner);
    m_ads->ShowBanner(Record(out));
    Frames(3);
    // The banner must already be on screen before its result is checked. Nothing closes it, so the
    // success below comes from its appearing.
    auto banners = AdsIn(Network::Third, AdKind::Banner, AdState::Showing);
    ASSERT_EQ(banners.size(), 1u);
    Frames(4);
    // The same vector serves both requests: entry 0 is the earlier failure and entry 1 is this
    // banner.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[1].isReqSucc);
    EXPECT_EQ(out[1].ad, Advertiser::PylonAd);
}

} // namespace
} // namespace adapters_test
