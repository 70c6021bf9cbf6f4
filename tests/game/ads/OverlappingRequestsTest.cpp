// Full-screen requests that overlap on one network, for each of the three adapters
// on the sandbox networks in test mode. A network shows one full-screen ad at a
// time: the request whose ad is on screen keeps it and reports when it closes, and
// a request that comes meanwhile is passed on (and here, with no other network,
// ends as failed). Each request calls back exactly once.
#include "AdaptersFixture.h"

namespace adapters_test {
namespace {

class AndroidFBAd : public FBAd {
public:
    void InitSdkParams() override {
        id_interstitials = {"fb-inter-1"};
        rewardIds = {{AdPlacement::SkipReward, {"fb-skip"}}, {AdPlacement::Revive, {"fb-revive"}}};
    }
};

struct NetworkCase {
    const char* name;
    Network net;
    Advertiser advertiser;
};
void PrintTo(const NetworkCase& c, std::ostream* os) {
    *os << c.name;
}

class OverlappingRequestsTest : public AdaptersFixture, public ::testing::WithParamInterface<NetworkCase> {
protected:
    void SetUp() override {
        AdaptersFixture::SetUp();
        AdMob::ShowAnswerTimeout = FBAd::ShowAnswerTimeout = PylonAd::ShowAnswerTimeout = 0.5f;
        switch (GetParam().net) {
        case Network::First:
            MakeAds({Factory<AdMob>()});
            break;
        case Network::Second:
            MakeAds({[]() -> std::unique_ptr<AdBase> { return std::make_unique<AndroidFBAd>(); }});
            break;
        case Network::Third:
            MakeAds({Factory<PylonAd>()});
            break;
        }
        RunStartUp();
    }
    void TearDown() override {
        AdMob::ShowAnswerTimeout = FBAd::ShowAnswerTimeout = PylonAd::ShowAnswerTimeout = 5.f;
        AdaptersFixture::TearDown();
    }
    void FillFullScreenAds() {
        FillAll(GetParam().net, AdKind::Rewarded);
        FillAll(GetParam().net, AdKind::Interstitial);
    }
    static void ExpectFailedOnce(const std::vector<Outcome>& out) {
        ASSERT_EQ(out.size(), 1u);
        EXPECT_FALSE(out[0].isReqSucc);
        EXPECT_FALSE(out[0].isRewarded);
        EXPECT_EQ(out[0].ad, Advertiser::AdMob);
    }
    // After the first's ad closed: the first is answered once, a success from this
    // network (rewarded or not), the second no more than before, and nothing runs on.
    void ExpectTheFirstAnswered(const std::vector<Outcome>& first, const std::vector<Outcome>& second,
                                bool rewarded, const char* why) {
        ASSERT_EQ(first.size(), 1u) << why;
        EXPECT_TRUE(first[0].isReqSucc);
        EXPECT_EQ(first[0].isRewarded, rewarded);
        EXPECT_EQ(first[0].ad, GetParam().advertiser);
        EXPECT_EQ(second.size(), 1u);
        EXPECT_EQ(m_ads->TasksInFlight(), 0u);
    }
};

TEST_P(OverlappingRequestsTest, TwoRewardedVideosAFrameApartEachCallBackOnceAndTheWatchedOneRewards) {
    struct Case {
        const char* name;
        AdPlacement first, second;
    };
    for (Case c :
         {Case{"same placement", AdPlacement::SkipReward, AdPlacement::SkipReward},
          Case{"another placement with a video of its own", AdPlacement::SkipReward, AdPlacement::Revive}}) {
        SCOPED_TRACE(c.name);
        FillFullScreenAds();
        ASSERT_TRUE(m_ads->IsRewardedVideoReady(c.first));
        ASSERT_TRUE(m_ads->IsRewardedVideoReady(c.second));
        std::vector<Outcome> first, second;
        m_ads->ShowRewardedVideo(Record(first), c.first);
        Frame();
        const auto shown = Showing();
        ASSERT_TRUE(shown) << "the first request's video is shown in the frame after it";
        m_ads->ShowRewardedVideo(Record(second), c.second);
        Frames(6);
        ASSERT_EQ(Sandbox::State(shown->Id), AdState::Showing) << "the first's video stays on screen";
        EXPECT_TRUE(first.empty()) << "the first waits for its video to close";
        ExpectFailedOnce(second);

        ASSERT_TRUE(Sandbox::Open(shown->Id));
        Frames(2);
        ASSERT_TRUE(Sandbox::Reward(shown->Id));
        Frames(2);
        ASSERT_TRUE(Sandbox::Close(shown->Id));
        Frames(60);
        ASSERT_NO_FATAL_FAILURE(
            ExpectTheFirstAnswered(first, second, true, "the request whose video was watched calls back"));
    }
}

TEST_P(OverlappingRequestsTest, ASecondInterstitialLeavesTheOneOnScreenToTheFirst) {
    struct Case {
        const char* name;
        bool openFirst; // the first's ad has opened before the second request
    };
    for (Case c : {Case{"a frame apart", false}, Case{"while the first is open", true}}) {
        SCOPED_TRACE(c.name);
        FillFullScreenAds();
        std::vector<Outcome> first, second;
        m_ads->ShowInterstitial(Record(first));
        Frame();
        const auto shown = Showing();
        ASSERT_TRUE(shown);
        if (c.openFirst) {
            ASSERT_TRUE(Sandbox::Open(shown->Id));
            Frames(2);
        }
        m_ads->ShowInterstitial(Record(second));
        Frames(6);
        ASSERT_EQ(Sandbox::State(shown->Id), AdState::Showing) << "the first's interstitial stays on screen";
        EXPECT_TRUE(first.empty());
        ExpectFailedOnce(second);

        if (!c.openFirst) {
            ASSERT_TRUE(Sandbox::Open(shown->Id));
        }
        Frames(2);
        ASSERT_TRUE(Sandbox::Close(shown->Id));
        Frames(60);
        ASSERT_NO_FATAL_FAILURE(ExpectTheFirstAnswered(first, second, false,
                                                       "the success sequence waiting on the first goes on"));
    }
}

INSTANTIATE_TEST_SUITE_P(Networks, OverlappingRequestsTest,
                         ::testing::Values(NetworkCase{"First", Network::First, Advertiser::AdMob},
                                           NetworkCase{"Second", Network::Second, Advertiser::FBAd},
                                           NetworkCase{"Third", Network::Third, Advertiser::PylonAd}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace adapters_test
