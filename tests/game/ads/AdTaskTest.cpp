// One request walking its list: frame timing, exactly-once delivery, failing callers.
#include <stdexcept>

#include "AdsTestSupport.h"
#include "engine/core/Log.h"

using namespace ads_test;

namespace {

// Checks the timing and delivery of a request by counting frames against the one in which it was
// made. Most tests build a list of scripted fake adapters and start an AdTask on it directly; the
// one on broken callbacks goes through the controller, which tracks the tasks in flight. A fake
// records the frame of each call, and an outcome the frame of its callback. For a list of n
// networks that all pass, the callback is due n + 2 frames after the request.
class AdTaskTest : public AdsFixture {
protected:
    // The order of the arguments is the order in which the networks are asked.
    AdShowListPtr ListOf(std::initializer_list<Advertiser> networks) {
        auto list = std::make_shared<AdShowList>();
        for (Advertiser a : networks) {
            auto e = std::make_shared<AdShow>();
            e->AdBase = Fake(a);
            list->push_back(e);
        }
        return list;
    }
    // Makes only the first ReqNextAd call; the task walks the rest of the list by itself as frames
    // run. Callers may drop the returned pointer, and the callback still has to arrive.
    AdTaskPtr Start(const AdShowListPtr& list, AdCallback cb, AdType type = AdType::Interstitial) {
        auto task = std::make_shared<AdTask>(type, list, std::move(cb), ads);
        task->ReqNextAd();
        return task;
    }
    void SetUp() override {
        AdsFixture::SetUp();
        ads = MakeAds({Advertiser::AdMob, Advertiser::FBAd, Advertiser::PylonAd});
    }
    Ads* ads = nullptr;
};

TEST_F(AdTaskTest, AnEmptyListFailsTwoFramesAfterTheRequest) {
    const auto asked = FrameNow();
    std::vector<Outcome> empty;
    Start(std::make_shared<AdShowList>(), Record(empty));
    Frames(4);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_FALSE(empty[0].isReqSucc);
    EXPECT_FALSE(empty[0].isRewarded);
    // No network was asked, yet the outcome names AdMob, so the ad of a failed request does not
    // tell which network failed.
    EXPECT_EQ(empty[0].ad, Advertiser::AdMob);
    EXPECT_EQ(empty[0].frame, asked + 2);
}

TEST_F(AdTaskTest, EachStepCostsAFrameAndTheCallbackComesOneFrameAfterTheReport) {
    // The other two fakes keep their default script and pass. The calls fall in frames +1, +2 and
    // +3, and PylonAd's success is delivered in frame +4.
    Fake(Advertiser::PylonAd)->Script = Answer::Succeed;
    std::vector<Outcome> got;
    const auto asked = FrameNow();
    auto task = Start(ListOf({Advertiser::AdMob, Advertiser::FBAd, Advertiser::PylonAd}), Record(got));
    Frames(6);
    ASSERT_EQ(Fake(Advertiser::PylonAd)->Calls.size(), 1u);
    EXPECT_EQ(Fake(Advertiser::AdMob)->Calls.at(0).frame, asked + 1);
    EXPECT_EQ(Fake(Advertiser::FBAd)->Calls.at(0).frame, asked + 2);
    EXPECT_EQ(Fake(Advertiser::PylonAd)->Calls[0].frame, asked + 3);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].isReqSucc);
    EXPECT_FALSE(got[0].isRewarded);
    EXPECT_EQ(got[0].ad, Advertiser::PylonAd);
    EXPECT_EQ(got[0].frame, asked + 4);
    // The index stays on the entry that served, the third, and does not move past it.
    EXPECT_EQ(task->CurrentAdIdx, 2);
    EXPECT_TRUE(task->IsFinished());
}

TEST_F(AdTaskTest, ExhaustingTheListReportsFailureInFrameNPlusOneAndCallsBackInNPlusTwo) {
    std::vector<Outcome> got;
    const auto asked = FrameNow();
    Start(ListOf({Advertiser::AdMob, Advertiser::FBAd, Advertiser::PylonAd}), Record(got));
    Frames(8);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].isReqSucc);
    EXPECT_EQ(got[0].ad, Advertiser::AdMob); // whatever was tried last
    // Three networks are asked in frames +1 to +3, the end of the list is reported in +4 and the
    // callback follows in +5.
    EXPECT_EQ(got[0].frame, asked + 5);
}

TEST_F(AdTaskTest, OnlyTheFirstReportIsDelivered) {
    Fake(Advertiser::FBAd)->Script = Answer::Hold;
    std::vector<Outcome> got;
    auto task = Start(ListOf({Advertiser::FBAd}), Record(got), AdType::RewardedVideo);
    Frames(2);
    // This copy keeps the task alive, so the late reports below reach a valid object even after it
    // has finished.
    AdTaskPtr held = Fake(Advertiser::FBAd)->Held;
    ASSERT_TRUE(held);
    // The reward event reports first, the closing event again; a late failure too.
    held->OnAdCompletedSuccess(true, Advertiser::FBAd);
    // Comes before the first report has been delivered, with a different reward flag and network:
    // neither may overwrite what was reported first.
    held->OnAdCompletedSuccess(false, Advertiser::AdMob);
    Frame();
    held->OnFinished(false, false, Advertiser::PylonAd);
    Frames(4);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].isReqSucc);
    EXPECT_TRUE(got[0].isRewarded);
    EXPECT_EQ(got[0].ad, Advertiser::FBAd);
}

TEST_F(AdTaskTest, AMissingOrThrowingCallbackIsLoggedAndTheTaskStillLeavesTheController) {
    // The logger is silent unless enabled, and the messages checked below would not be captured.
    Logger::Enable = true;
    Fake(Advertiser::AdMob)->Script = Answer::Succeed;
    bl::LogCapture log;
    ads->ShowInterstitial(nullptr);
    ads->ShowInterstitial([](bool, bool, Advertiser) { throw std::runtime_error("caller broke"); });
    EXPECT_EQ(ads->TasksInFlight(), 2u);
    Frames(4);
    // The throwing callback must not skip the task's removal, or the controller would count it as
    // running from then on.
    EXPECT_EQ(ads->TasksInFlight(), 0u);
    EXPECT_TRUE(log.Contains("[ads]AdTask: the request has no callback"));
    // Finding the exception's own text in the log shows that it was caught and did not escape
    // through the engine step.
    EXPECT_TRUE(log.Contains("caller broke"));
    // The controller keeps serving afterwards.
    std::vector<Outcome> got;
    ads->ShowInterstitial(Record(got));
    Frames(3);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].isReqSucc);
}

TEST_F(AdTaskTest, AnAdapterThatOverridesNothingPassesEveryKindOnAndIsNeverReady) {
    struct Bare : AdBase {
        ::Advertiser Advertiser() const override { return ::Advertiser::FBAd; }
        void InitSdkParams() override {}
        // The co_return makes this a coroutine that ends without waiting for anything.
        bl::Task Init() override { co_return; }
    } bare;
    EXPECT_FALSE(bare.IsRewardedVideoReady(AdPlacement::Coin));
    EXPECT_FALSE(bare.IsRewardedInterstitialReady(AdPlacement::Coin));
    EXPECT_FALSE(bare.IsBigBannerReady());
    for (AdType type : {AdType::Banner, AdType::BigBanner, AdType::Interstitial, AdType::RewardedVideo,
                        AdType::RewardedInterstitial}) {
        auto list = std::make_shared<AdShowList>();
        auto e = std::make_shared<AdShow>();
        // The entry holds a plain pointer to a local object, so each task must be done before bare
        // goes out of scope; the four frames per pass cover the callback in frame +3.
        e->AdBase = &bare;
        list->push_back(e);
        std::vector<Outcome> got;
        const auto asked = FrameNow();
        Start(list, Record(got), type);
        Frames(4);
        ASSERT_EQ(got.size(), 1u) << ToString(type);
        EXPECT_FALSE(got[0].isReqSucc) << ToString(type);
        // One network is asked in frame +1, the end of the list is reported in +2 and the callback
        // comes in +3, the same for all five kinds.
        EXPECT_EQ(got[0].frame, asked + 3) << ToString(type);
    }
}

TEST(LoggerTest, SilentByDefaultAndPrefixedWithoutABlankWhenEnabled) {
    bl::LogCapture log;
    Logger::Log("one");
    Logger::LogWarning("two");
    Logger::LogError("three");
    // This test has no fixture to set the flag, so it relies on Logger::Enable being false on
    // entry.
    EXPECT_TRUE(log.lines.empty());
    Logger::Enable = true;
    Logger::Log("one");
    Logger::LogWarning("two");
    Logger::LogError("three");
    // Switched off before the assertions, because a failing ASSERT returns at once and would leave
    // logging on for later tests.
    Logger::Enable = false;
    // Three lines, not six: messages logged while disabled are dropped, not kept and written out
    // later.
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0].text, "[ads]one");
    EXPECT_EQ(log.lines[1].text, "[ads]two");
    EXPECT_EQ(log.lines[2].text, "[ads]three");
    EXPECT_EQ(log.lines[1].level, log.lines[2].level); // one level for all three
    EXPECT_EQ(log.lines[0].level, log.lines[1].level);
}

} // namespace
