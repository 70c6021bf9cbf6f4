// The second network's adapter on the sandbox network in test mode, with ids set
// as an Android build has them: banners (index clamp, a second request while one
// loads, hide destroys), interstitials, rewarded videos closed early or watched, no ids.
#include "AdaptersFixture.h"
#include "services/adsdk/ads2/AdView.h"

namespace adapters_test {
namespace {

// Plays both sides of an ad request. A test asks for an ad through m_ads or straight from the
// adapter, runs frames, then acts as the network by filling, opening, rewarding or closing the
// sandbox ad. Record collects the outcomes in a list, so its size shows how often a request was
// answered as well as how. The ids set here fix which units and placements exist.
class AndroidFBAd : public FBAd {
public:
    void InitSdkParams() override {
        id_banners = {"fb-banner-1", "fb-banner-2"};
        id_interstitials = {"fb-inter-1"};
        rewardIds = {{AdPlacement::Revive, {"fb-revive-1"}}};
    }
};

class FBAdTest : public AdaptersFixture {
protected:
    // Not owned: the adapter belongs to whoever takes the unique_ptr from the factory in SetUp.
    FBAd* fb = nullptr;
    void SetUp() override {
        AdaptersFixture::SetUp();
        MakeAds({[this]() -> std::unique_ptr<AdBase> {
            auto a = std::make_unique<AndroidFBAd>();
            // Taken before the return hands ownership away.
            fb = a.get();
            return a;
        }});
        ASSERT_TRUE(fb);
        RunStartUp();
    }
};

TEST_F(FBAdTest, BannerIndexBeyondTheIdsUsesTheLastAndASecondRequestEndsFailed) {
    std::vector<Outcome> first, second;
    ASSERT_TRUE(fb->ShowBanner(std::make_shared<AdTask>(AdType::Banner, nullptr, Record(first), m_ads), 7));
    // True is not the answer to the request: this one still ends as failed through its callback.
    EXPECT_TRUE(fb->ShowBanner(std::make_shared<AdTask>(AdType::Banner, nullptr, Record(second), m_ads), 0));
    Frames(2);
    auto loading = AdsIn(Network::Second, AdKind::Banner, AdState::Loading);
    ASSERT_EQ(loading.size(), 1u);
    // Index 7 with two ids falls back to index 1, the last.
    EXPECT_EQ(loading[0].Unit, "fb-banner-2");
    Sandbox::Fill(loading[0].Id);
    Frames(4);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].isReqSucc);
    EXPECT_EQ(first[0].ad, Advertiser::FBAd);
    ASSERT_EQ(second.size(), 1u) << "the second ends while the first's banner loads";
    EXPECT_FALSE(second[0].isReqSucc);
}

TEST_F(FBAdTest, HideDestroysTheBannerSoTheNextShowLoadsAgain) {
    std::vector<Outcome> out;
    m_ads->ShowBanner(Record(out));
    Frames(2);
    FillAll(Network::Second, AdKind::Banner);
    Frames(3);
    ASSERT_EQ(out.size(), 1u);
    m_ads->HideBanner();
    // No frame runs after HideBanner, so the banner must be gone when the call returns.
    EXPECT_TRUE(AdsIn(Network::Second, AdKind::Banner, AdState::Loaded).empty());
    m_ads->ShowBanner(Record(out));
    Frames(3);
    EXPECT_EQ(AdsIn(Network::Second, AdKind::Banner, AdState::Loading).size(), 1u);
}

TEST_F(FBAdTest, InterstitialReportsAtCloseAndReloadsTheSameObject) {
    FillAll(Network::Second, AdKind::Interstitial);
    std::vector<Outcome> out;
    m_ads->ShowInterstitial(Record(out));
    Frames(3);
    auto shown = Showing();
    ASSERT_TRUE(shown);
    Sandbox::Open(shown->Id);
    Frames(2);
    Sandbox::Close(shown->Id);
    Frames(4);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].isReqSucc);
    EXPECT_EQ(out[0].ad, Advertiser::FBAd);
    // Looked up by the id of the ad just closed, so Loading means that object was reused.
    EXPECT_EQ(Sandbox::State(shown->Id), AdState::Loading);
}

TEST_F(FBAdTest, RewardedVideoWatchedOrClosedEarly) {
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "closed early");
        // The second pass needs the load that follows the first pass's close.
        FillAll(Network::Second, AdKind::Rewarded);
        ASSERT_TRUE(m_ads->IsRewardedVideoReady(AdPlacement::Revive));
        std::vector<Outcome> out;
        m_ads->ShowRewardedVideo(Record(out), AdPlacement::Revive);
        Frames(3);
        auto shown = Showing();
        ASSERT_TRUE(shown);
        Sandbox::Open(shown->Id);
        Frames(2);
        if (watched) Sandbox::Reward(shown->Id);
        Frames(2);
        Sandbox::Close(shown->Id);
        Frames(4);
        ASSERT_EQ(out.size(), 1u);
        // A video closed early still counts as a successful request; only isRewarded tells the two
        // passes apart.
        EXPECT_TRUE(out[0].isReqSucc);
        EXPECT_EQ(out[0].isRewarded, watched);
        EXPECT_EQ(out[0].ad, Advertiser::FBAd);
    }
}

TEST_F(FBAdTest, PlacementWithoutIdsMovesOn) {
    // rewardIds lists Revive alone, so Coin has nothing to load.
    EXPECT_FALSE(m_ads->IsRewardedVideoReady(AdPlacement::Coin));
    std::vector<Outcome> out;
    auto task = std::make_shared<AdTask>(AdType::RewardedVideo, nullptr, Record(out), m_ads);
    task->Placement = AdPlacement::Coin;
    // Here the refusal comes twice, as the return value and as one failed outcome.
    EXPECT_FALSE(fb->ShowRewardedVideo(task, 0));
    Frames(4);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].isReqSucc);
}

} // namespace
} // namespace adapters_test
