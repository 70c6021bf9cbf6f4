// The mediation controller: order-string grammar, list building per country and
// bidding, show requests and their callbacks, readiness, pacing.
#include <chrono>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "AdsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "game/ads/BannerAd.h"
#include "game/analytics/GAWrapper.h"
#include "services/analytics/GameAnalyticsClient.h"
#include "services/remoteconfig/RemoteConfigClient.h"
#include "services/settings/Settings.h"

using namespace ads_test;

namespace {

// Checks the mediation controller mostly against scripted adapters obtained through Fake, so its
// own lists, tasks and timing are what is measured. An order string becomes entries written as
// network and zero-based unit, a request walks those entries until one serves, and the callback
// arrives some frames later. Country, bidding and remote orders are set before MakeAds where the
// lists built at start-up must reflect them. The later fixtures add a remote-config client, a
// clock moved by hand and an analytics client, the last two for deciding when an interstitial may
// be played.
const std::vector<Advertiser> kAll = {Advertiser::AdMob, Advertiser::FBAd, Advertiser::PylonAd};

class AdsTest : public AdsFixture {};

TEST_F(AdsTest, OrderStringsParseByTheGrammar) {
    Ads* ads = MakeAds(kAll);
    struct Case {
        const char* order;
        const char* entries;
    };
    // A token is a network letter followed by a one-based number, stored as a zero-based unit:
    // "f9" gives FBAd_8. Anything that does not yield a number of at least one falls back to unit
    // 0, so a bad number never drops the entry, whereas a bad letter does.
    const Case cases[] = {
        {"a1,a2,f1,f2,u", "AdMob_0,AdMob_1,FBAd_0,FBAd_1,PylonAd_0"},
        {"x1,,A2", "AdMob_1"}, // unknown letter and empty token skipped, upper case read
        {"a,a0,ax,a-3", "AdMob_0,AdMob_0,AdMob_0,AdMob_0"}, // no number, zero, junk, negative: unit 0
        {"a 3 ,a+2,U1", "AdMob_2,AdMob_1,PylonAd_0"},       // blanks around and a sign are read
        {" a1,a1 x", "AdMob_0"},                            // a leading blank is not a network letter
        {"f9,f9", "FBAd_8,FBAd_8"},                         // repeats stay; the adapter handles range
        {"a99999999999999999999", "AdMob_0"},               // too large to read: unit 0
        {",,,", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // ParseCfg replaces the contents of Tmp rather than adding to them; otherwise entries of
        // earlier cases would appear in later ones.
        ads->ParseCfg(c.order);
        EXPECT_EQ(Ads::Describe(ads->Tmp()), c.entries) << '"' << c.order << '"';
    }
    // The bare "a" at the end is accepted without being recorded as a fault.
    ads->ParseCfg("a1,a2,f1,f2,u,a");
    EXPECT_EQ(ads->ParseFaults(), "");
}

TEST_F(AdsTest, TokensOfNetworksWithoutAnAdapterAreDropped) {
    Ads* ads = MakeAds({Advertiser::AdMob}, [](Ads& a) {
        a.adDisabled = {Advertiser::FBAd, Advertiser::PylonAd};
    });
    ASSERT_EQ(ads->Adapters().size(), 1u);
    // When no token has an adapter the result is an empty list, with no fallback entry put in its
    // place.
    ads->ParseCfg("u");
    EXPECT_TRUE(ads->Tmp().empty());
    // Dropping tokens keeps the order of the rest: f2, u and f1 go, and a2 stays ahead of a1.
    ads->ParseCfg("f2,u,a2,f1,a1");
    EXPECT_EQ(Ads::Describe(ads->Tmp()), "AdMob_1,AdMob_0");
}

TEST_F(AdsTest, DisabledNetworksGetNoAdapterAndTheRestStartInOrder) {
    // The network in the middle is disabled, which shows that the remaining adapters close up
    // without a gap and keep their creation order.
    Ads* ads = MakeAds(kAll, [](Ads& a) { a.adDisabled = {Advertiser::FBAd}; });
    ASSERT_EQ(ads->Adapters().size(), 2u);
    EXPECT_EQ(ads->Adapters()[0]->Advertiser(), Advertiser::AdMob);
    EXPECT_EQ(ads->Adapters()[1]->Advertiser(), Advertiser::PylonAd);
    EXPECT_EQ(Fake(Advertiser::AdMob)->InitSdkParamsCalls, 1);
    EXPECT_EQ(Fake(Advertiser::AdMob)->InitCalls, 1);
    EXPECT_EQ(Fake(Advertiser::PylonAd)->InitCalls, 1);
}

TEST_F(AdsTest, TheShippedSetUpInTurkeyMediatesThroughAdMobOnly) {
    AdsRemoteConfig::SetCountryOverride("TR");
    // The controller's own disabled lists, as in the game.
    Ads* ads = MakeAds(kAll, [](Ads& a) {
        a.adDisabled = {Advertiser::FBAd, Advertiser::PylonAd};
        a.bannerDisabled = {Advertiser::FBAd};
    });
    // These are the Turkish lists of the next test with the disabled networks taken out. The
    // interstitial order FBAd_1,FBAd_0,PylonAd_0,AdMob_0, for instance, shrinks to AdMob_0.
    EXPECT_EQ(Ads::Describe(*ads->BannerAds()), "AdMob_0,AdMob_1");
    EXPECT_EQ(Ads::Describe(*ads->InterstitialAds()), "AdMob_0");
    for (AdPlacement p :
         {AdPlacement::SkipReward, AdPlacement::Revive, AdPlacement::Coin, AdPlacement::CarSkin})
        EXPECT_EQ(Ads::Describe(*ads->RewardedVideoAds(p)), "AdMob_0") << ToString(p);
}

TEST_F(AdsTest, ListsPerCountryAndBiddingKeepOneAdMobEntry) {
    struct Case {
        const char* country;
        bool bidding;
        const char* banner;
        const char* interstitial;
        const char* rewarded;
    };
    // Bidding keeps only the first AdMob entry of interstitial and rewarded lists: for TR,
    // AdMob_0,AdMob_1,AdMob_2 becomes AdMob_0. FBAd entries are kept even when repeated, and
    // banner lists are not shortened.
    const Case cases[] = {
        {"TR", true, "AdMob_0,AdMob_1,PylonAd_0", "FBAd_1,FBAd_0,PylonAd_0,AdMob_0",
         "FBAd_1,PylonAd_0,FBAd_0,AdMob_0,FBAd_2"},
        {"TR", false, "AdMob_0,AdMob_1,PylonAd_0", "FBAd_1,FBAd_0,PylonAd_0,AdMob_0,AdMob_1",
         "FBAd_1,PylonAd_0,FBAd_0,AdMob_0,AdMob_1,AdMob_2,FBAd_2"},
        {"US", true, "AdMob_1,AdMob_0,PylonAd_0", "AdMob_0,FBAd_0,FBAd_1,PylonAd_0",
         "FBAd_1,PylonAd_0,FBAd_0,AdMob_0"},
        {"CN", true, "AdMob_0,AdMob_1,PylonAd_0", "PylonAd_0,FBAd_1,AdMob_0,FBAd_0",
         "PylonAd_0,FBAd_1,AdMob_0,FBAd_0"},
        {"XX", true, "AdMob_0,AdMob_1,PylonAd_0", "AdMob_0,FBAd_0,FBAd_1,PylonAd_0",
         "FBAd_1,PylonAd_0,FBAd_0,AdMob_0"},
    };
    for (const Case& c : cases) {
        // Country and bidding are static and are read while the controller builds its lists, so
        // they have to be set before MakeAds.
        AdsRemoteConfig::SetCountryOverride(c.country);
        Ads::InterBidding = Ads::RewardBidding = c.bidding;
        bl::GameObject* old = Ads::Instance() ? Ads::Instance()->gameObject() : nullptr;
        // The previous controller must be gone first, because a second one removes itself while
        // another is alive. Destruction takes effect during the frame that follows.
        if (old) {
            bl::GameObject::Destroy(old);
            Frame();
        }
        Ads* ads = MakeAds(kAll, [](Ads& a) { a.bannerDisabled = {Advertiser::FBAd}; });
        EXPECT_EQ(Ads::Describe(*ads->BannerAds()), c.banner) << c.country;
        EXPECT_EQ(Ads::Describe(*ads->InterstitialAds()), c.interstitial) << c.country << c.bidding;
        EXPECT_EQ(Ads::Describe(*ads->RewardedVideoAds(AdPlacement::Coin)), c.rewarded)
            << c.country << c.bidding;
    }
}

TEST_F(AdsTest, BiddingShowsEveryInterstitialEntryAtUnitZeroAndASecondRequestKeepsTheList) {
    AdsRemoteConfig::SetCountryOverride("TR");
    Ads* ads = MakeAds(kAll);
    // Holding the shared list and its first entry lets the test compare object identity as well as
    // contents.
    const AdShowListPtr list = ads->InterstitialAds();
    const auto firstEntry = list->front();
    ads->ShowInterstitial(nullptr);
    // The units are rewritten inside the request call, before any frame runs: FBAd_1,FBAd_0 turns
    // into FBAd_0,FBAd_0. Positions do not change, so both FBAd entries are still tried.
    EXPECT_EQ(Ads::Describe(*list), "FBAd_0,FBAd_0,PylonAd_0,AdMob_0");
    ads->ShowInterstitial(nullptr);
    // Same order string: the same list object with the same (rewritten) entries.
    EXPECT_EQ(ads->InterstitialAds(), list);
    EXPECT_EQ(list->front(), firstEntry);
    EXPECT_EQ(Ads::Describe(*list), "FBAd_0,FBAd_0,PylonAd_0,AdMob_0");
    // Lets both requests run to their end before the test finishes.
    Frames(8);
}

TEST_F(AdsTest, TheBannerKeeperAsksForOneBannerAtATime) {
    Ads* ads = MakeAds({Advertiser::AdMob});
    // With Hold the fake neither succeeds nor fails. It keeps the task in Held until the test
    // answers it, which stands for a slow load.
    Fake(Advertiser::AdMob)->Script = Answer::Hold;
    auto* keeper = bl::GameObject::Create("BannerAd")->AddComponent<BannerAd>();
    keeper->Require();
    Frames(2);
    keeper->Require(); // a refresh or retry while the first is still loading
    Frames(4);
    EXPECT_EQ(Fake(Advertiser::AdMob)->Calls.size(), 1u);
    EXPECT_EQ(ads->TasksInFlight(), 1u);
    ASSERT_TRUE(Fake(Advertiser::AdMob)->Held);
    // Answers the waiting task by hand. The keeper stays in its requiring state until the callback
    // has come through, hence the frames before it is checked.
    Fake(Advertiser::AdMob)->Held->OnAdCompletedSuccess(Advertiser::AdMob);
    Frames(3);
    EXPECT_FALSE(keeper->IsRequiring());
    keeper->Require();
    Frames(2);
    EXPECT_EQ(Fake(Advertiser::AdMob)->Calls.size(), 2u) << "once answered, it asks again";
}

TEST_F(AdsTest, EveryRequestCallsBackOnceAtLeastAFrameLater) {
    Ads* ads = MakeAds(kAll);
    // Only PylonAd is told to serve, so a request whose list includes it gets past the networks
    // that fail, while one meant for AdMob alone ends unserved.
    Fake(Advertiser::PylonAd)->Script = Answer::SucceedRewarded;
    std::vector<Outcome> banner, inter, video, bigBanner, rewardedInter;
    const auto asked = FrameNow();
    ads->ShowBanner(Record(banner));
    // The flag follows the request and not the result: it is set as soon as a banner is asked for
    // and cleared by HideBanner.
    EXPECT_TRUE(Ads::CanShowBanner);
    ads->ShowInterstitial(Record(inter));
    ads->ShowRewardedVideo(Record(video), AdPlacement::Revive);
    EXPECT_TRUE(ads->ShowBigBanner(Record(bigBanner)));
    ads->ShowRewardedInterstitialAd(Record(rewardedInter), AdPlacement::Coin);
    EXPECT_EQ(ads->TasksInFlight(), 5u);
    // Callers may rely on ShowX returning before its callback runs, even when an adapter answers
    // at once.
    EXPECT_TRUE(banner.empty() && inter.empty() && video.empty());
    Frames(12);
    for (auto* got : {&banner, &inter, &video, &bigBanner, &rewardedInter})
        ASSERT_EQ(got->size(), 1u);
    EXPECT_GT(banner[0].frame, asked);
    // The video list (US: f2,u,...) reaches PylonAd second, which serves with a reward.
    EXPECT_TRUE(video[0].isReqSucc && video[0].isRewarded);
    EXPECT_EQ(video[0].ad, Advertiser::PylonAd);
    for (const auto& call : Fake(Advertiser::PylonAd)->Calls)
        if (call.kind == "RewardedVideo") {
            EXPECT_EQ(call.placement, AdPlacement::Revive);
        }
    // Big banner and rewarded interstitial go to AdMob alone.
    EXPECT_FALSE(bigBanner[0].isReqSucc);
    EXPECT_FALSE(rewardedInter[0].isReqSucc);
    EXPECT_EQ(ads->TasksInFlight(), 0u);
    ads->HideBanner();
    EXPECT_FALSE(Ads::CanShowBanner);
    EXPECT_GE(Fake(Advertiser::AdMob)->HideBannerCalls, 1);
}

TEST_F(AdsTest, APlacementWithoutAListBorrowsOneButKeepsItsPlacement) {
    Ads* ads = MakeAds(kAll, [](Ads& a) {
        a.rewardedVideoPlacements = {AdPlacement::Revive, AdPlacement::Coin};
    });
    Fake(Advertiser::FBAd)->Script = Answer::Succeed;
    Fake(Advertiser::FBAd)->Ready = true;
    // Readiness and showing treat a missing list differently. The query answers false without
    // borrowing, although the show below does borrow a list and succeeds.
    EXPECT_FALSE(ads->IsRewardedVideoReady(AdPlacement::CarSkin));
    EXPECT_EQ(Fake(Advertiser::FBAd)->ReadyQueries, 0); // no list: no adapter asked
    EXPECT_TRUE(ads->IsRewardedVideoReady(AdPlacement::Coin));
    std::vector<Outcome> got;
    ads->ShowRewardedVideo(Record(got), AdPlacement::CarSkin);
    Frames(4);
    ASSERT_EQ(Fake(Advertiser::FBAd)->Calls.size(), 1u);
    // Only the list is borrowed. The adapter must still see CarSkin, the placement the game asked
    // for.
    EXPECT_EQ(Fake(Advertiser::FBAd)->Calls[0].placement, AdPlacement::CarSkin);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].isReqSucc);
}

TEST_F(AdsTest, NoRewardedPlacementsAtAllStillCallsBack) {
    Ads* ads = MakeAds(kAll, [](Ads& a) { a.rewardedVideoPlacements.clear(); });
    std::vector<Outcome> got;
    const auto asked = FrameNow();
    ads->ShowRewardedVideo(Record(got), AdPlacement::Revive);
    Frames(3);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].isReqSucc);
    // The failure is delivered by a task and not from inside the call. It lands two frame counts
    // after the request, the same delay as for an order that leaves no entries.
    EXPECT_EQ(got[0].frame, asked + 2);
}

TEST_F(AdsTest, ResetAndReleaseReachEveryAdapterInOrder) {
    Ads* ads = MakeAds(kAll);
    ads->ResetInterstitialIds(7);
    // Each adapter gets its Before call and its Reset call together before the next adapter is
    // touched. Running all the Before calls first would break this order.
    EXPECT_EQ(*m_journal, (std::vector<std::string>{"AdMob.Before7", "AdMob.Reset7", "FBAd.Before7",
                                                    "FBAd.Reset7", "PylonAd.Before7", "PylonAd.Reset7"}));
    m_journal->clear();
    bl::GameObject::Destroy(ads->gameObject());
    // Destroy is deferred, so the releases are journaled and Instance is cleared only once a frame
    // has run.
    Frame();
    EXPECT_EQ(*m_journal, (std::vector<std::string>{"AdMob.Release", "FBAd.Release", "PylonAd.Release"}));
    EXPECT_EQ(Ads::Instance(), nullptr);
}

TEST_F(AdsTest, ASecondControllerRemovesItself) {
    Ads* first = MakeAds(kAll);
    bl::GameObject* second = bl::GameObject::Create("Ads2");
    // The component is added while the first controller is alive. It has to take its whole game
    // object with it and leave Instance unchanged.
    second->AddComponent<Ads>();
    Frame();
    EXPECT_EQ(Ads::Instance(), first);
    EXPECT_EQ(bl::GameObject::Find("Ads2"), nullptr);
}

// An order served by a remote-config client whose defaults the test writes.
class AdsRemoteOrderTest : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        // Process id and test name keep the profile databases of tests running in parallel apart.
        m_dir = std::filesystem::temp_directory_path() /
                ("busline-ads-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        client = std::make_unique<bl::svc::RemoteConfigClient>(m_dir / "profile.db");
        AdsRemoteConfig::SetClient(client.get());
        // Set by hand because no real initialisation runs here; the orders from the client are
        // meant to be used at once.
        AdsRemoteConfig::isFirebaseInitialized = true;
    }
    void TearDown() override {
        // The fixture is torn down first because AdsRemoteConfig was given a bare pointer to this
        // client. The directory goes last since the client's profile.db lies in it.
        AdsFixture::TearDown();
        client.reset();
        std::filesystem::remove_all(m_dir);
    }
    // One document serves the banner, interstitial and revival keys: "u,a2" becomes {"default":
    // "u,a2"}. The order is pasted in unescaped, so it must not contain quotes or backslashes.
    void SetOrders(const std::string& order) {
        const std::string doc = R"({"default": ")" + order + R"("})";
        client->SetDefaultsAsync({{"ad_banner", doc}, {"ad_inter", doc}, {"ad_revival", doc}});
    }
    std::unique_ptr<bl::svc::RemoteConfigClient> client;
    std::filesystem::path m_dir;
};

TEST_F(AdsRemoteOrderTest, AnOrderNamingOnlyADisabledNetworkFailsAfterOneFrame) {
    // The order has to be in place before MakeAds, since the first lists are built from it.
    // PylonAd has no adapter here, so "u" leaves the list empty.
    SetOrders("u");
    Ads* ads = MakeAds({Advertiser::AdMob}, [](Ads& a) {
        a.adDisabled = {Advertiser::FBAd, Advertiser::PylonAd};
    });
    std::vector<Outcome> got;
    const auto asked = FrameNow();
    ads->ShowInterstitial(Record(got));
    Frames(3);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].isReqSucc);
    EXPECT_FALSE(got[0].isRewarded);
    // No adapter was asked, yet the callback needs some advertiser; with an empty list it is
    // AdMob.
    EXPECT_EQ(got[0].ad, Advertiser::AdMob);
    EXPECT_EQ(got[0].frame, asked + 2);
}

TEST_F(AdsRemoteOrderTest, AChangedOrderTakesEffectAtTheNextRequestAndABlankOneKeepsTheList) {
    SetOrders("a1");
    // Bidding would show every interstitial entry at unit 0 and hide the difference between a1 and
    // a2.
    Ads::InterBidding = false;
    Ads* ads = MakeAds(kAll);
    const AdShowListPtr banner = ads->BannerAds();
    const AdShowListPtr revive = ads->RewardedVideoAds(AdPlacement::Revive);
    // Changing the defaults alone does not touch the lists. Each is rebuilt when its own kind is
    // next requested.
    SetOrders("u,a2");
    ads->ShowBanner(nullptr);
    ads->ShowInterstitial(nullptr);
    ads->ShowRewardedVideo(nullptr, AdPlacement::Revive);
    // Banner and interstitial lists are refilled in place; rewarded lists are new objects.
    EXPECT_EQ(ads->BannerAds(), banner);
    EXPECT_EQ(Ads::Describe(*banner), "PylonAd_0,AdMob_1");
    EXPECT_EQ(Ads::Describe(*ads->InterstitialAds()), "PylonAd_0,AdMob_1");
    EXPECT_NE(ads->RewardedVideoAds(AdPlacement::Revive), revive);
    // The old rewarded list keeps its contents, so whoever still holds it continues with the order
    // it started with.
    EXPECT_EQ(Ads::Describe(*revive), "AdMob_0");
    // An order of blanks is not treated as an empty list, which would leave banners with no
    // network at all; the previous entries stay.
    SetOrders("  ");
    ads->ShowBanner(nullptr);
    EXPECT_EQ(Ads::Describe(*banner), "PylonAd_0,AdMob_1");
    Frames(8);
}

// Pacing with the analytics defaults (time rule, start level 3, 15 s) and an
// injected local clock.
class PacingTest : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        // Injected before MakeAds because the first interval is measured from the controller's
        // start-up. The lambda reads the member on each call, so Advance is the only thing that
        // moves time.
        Ads::SetLocalClock([this] { return now; });
        ads = MakeAds({Advertiser::AdMob});
    }
    void Advance(double seconds) {
        now += std::chrono::duration_cast<Ads::LocalClock::duration>(std::chrono::duration<double>(seconds));
    }
    // A starting point well above zero leaves room for the test that sets the clock back.
    Ads::LocalClock::time_point now = Ads::LocalClock::time_point(std::chrono::hours(1000));
    Ads* ads = nullptr;
};

TEST_F(PacingTest, TimeRuleNeedsStrictlyMoreThanTheIntervalAndAStartLevel) {
    struct Step {
        double advance;
        int level;
        bool allowed;
    };
    const Step steps[] = {
        {15.0, 2, false},  // below the start level
        {0.0, 3, false},   // exactly 15 s after start-up
        {0.001, 3, true},  // 15.001 s
        {100.0, 1, false}, // long after, still below the start level
    };
    // The advances add up on one clock: the checks happen 15, 15, 15.001 and 115.001 seconds after
    // start-up. Asking does not restart the interval, otherwise the third step would be refused.
    for (const Step& s : steps) {
        Advance(s.advance);
        EXPECT_EQ(ads->CanPlayInterstitial(s.level), s.allowed) << "level " << s.level;
    }
    // Recording a played interstitial restarts the interval at the current time, so exactly 15
    // seconds later is again too early.
    ads->PlayedInterstitialAds(3);
    Advance(15.0);
    EXPECT_FALSE(ads->CanPlayInterstitial(4));
    Advance(0.001);
    EXPECT_TRUE(ads->CanPlayInterstitial(4));
    // A clock set backwards refuses until it has caught up.
    Advance(-60);
    EXPECT_FALSE(ads->CanPlayInterstitial(4));
}

TEST_F(PacingTest, TheLevelOfTheLastRewardedVideoGetsNoInterstitialAndNoParameterLine) {
    // A minute is well past the 15-second interval, so the refusal at level 8 can come only from
    // the rewarded video.
    Advance(60);
    ads->LastRewardVideoLevel = 8;
    bl::LogCapture log;
    EXPECT_FALSE(ads->CanPlayInterstitial(8));
    // The level check comes before the pacing values are read, so no parameter line is written.
    // This must be checked before asking for level 9, which does log one.
    EXPECT_FALSE(log.Contains("GetInterstitialConfig:"));
    EXPECT_TRUE(ads->CanPlayInterstitial(9));
    // The four numbers are ruler, start level, seconds and levels between interstitials, in the
    // order of GetInterstitialConfig's parameters.
    EXPECT_TRUE(log.Contains("GetInterstitialConfig:0,3,15,1"));
}

TEST_F(PacingTest, TheRulerDocumentDrivesPacingWhenItsSwitchIsOn) {
    AdsRemoteConfig::EnableNewInterstitialRuler = true;
    // Before the remote configuration is ready the ruler is 3|10.
    int ruler = -1, start = 0, interval = 0, levels = 0;
    ads->GetInterstitialConfig(ruler, start, interval, levels);
    EXPECT_EQ(ruler, 0);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(interval, 10);
    EXPECT_EQ(levels, 1);
    // This is past the ruler's 10 seconds but short of the analytics default of 15, so permission
    // proves which interval was used.
    Advance(10.001);
    EXPECT_TRUE(ads->CanPlayInterstitial(3));
}

// Pacing with the analytics service's remote values, as a studio would tune them.
class RemotePacingTest : public PacingTest {
protected:
    void TearDown() override {
        // GAWrapper holds a bare pointer, so the client is detached before it is destroyed.
        // Settings are then pointed away from the directory and reloaded before it is deleted, so
        // the next test does not see these values.
        GAWrapper::UseClient(nullptr);
        m_client.reset();
        bl::svc::Settings::SetUserDir({});
        bl::svc::Settings::ReloadAll();
        std::filesystem::remove_all(m_dir);
        PacingTest::TearDown();
    }
    // The analytics client answers `values` as its remote configuration.
    void RemoteValues(const std::string& values) {
        // A test may call this several times, so the earlier client is detached and destroyed
        // before its directory is wiped. Starting from an empty directory keeps its stored profile
        // from carrying over.
        GAWrapper::UseClient(nullptr);
        m_client.reset();
        m_dir = std::filesystem::temp_directory_path() / ("busline-pacing-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // ReloadAll reads it. The values argument must already be valid JSON.
        std::ofstream(m_dir / "analytics.json") << R"({"remote_configs": )" << values << "}";
        bl::svc::Settings::SetUserDir(m_dir);
        bl::svc::Settings::ReloadAll();
        // Created only after the reload, so that the client starts from the new settings, and
        // handed to GAWrapper once it is initialized.
        m_client = std::make_unique<bl::svc::GameAnalyticsClient>(m_dir / "profile.db");
        ASSERT_TRUE(m_client->Initialize("key", "secret"));
        GAWrapper::UseClient(m_client.get());
    }
    std::unique_ptr<bl::svc::GameAnalyticsClient> m_client;
    std::filesystem::path m_dir;
};

TEST_F(RemotePacingTest, LevelRuleNeedsLevelIntervalLevelsBetweenInterstitials) {
    struct Ask {
        int played; // 0: ask without recording
        int level;
        bool allowed;
    };
    struct Case {
        const char* interval;
        std::vector<Ask> asks;
    };
    // A level passes when it reaches the start level and lies at least the interval above the last
    // played one. With interval 2 and level 5 played, 6 is refused (1 above) and 7 allowed (2
    // above). Zero permits the same level again, and -3 even permits level 3, which is 2 below.
    const Case cases[] = {
        {"1", {{0, 2, false}, {0, 3, true}, {0, 9, true}, {5, 5, false}, {0, 6, true}}},
        {"2", {{5, 6, false}, {0, 7, true}, {0, 5, false}}},
        {"0", {{5, 5, true}, {0, 5, true}, {0, 6, true}, {0, 2, false}}},
        {"-3", {{5, 5, true}, {0, 3, true}}},
    };
    for (const Case& c : cases) {
        RemoteValues(std::string(R"({"in_ruler": "1", "in_startlv": "3", "in_played": ")") + c.interval +
                     "\"}");
        // The controller remembers the last level played, so each interval gets a new one;
        // otherwise the level recorded in the case before would affect the first asks.
        bl::GameObject::Destroy(ads->gameObject());
        Frame();
        ads = MakeAds({Advertiser::AdMob});
        for (const Ask& a : c.asks) {
            if (a.played) ads->PlayedInterstitialAds(a.played);
            EXPECT_EQ(ads->CanPlayInterstitial(a.level), a.allowed)
                << "interval " << c.interval << ", played " << a.played << ", level " << a.level;
        }
    }
}

TEST_F(RemotePacingTest, WithShowAdOffNothingElseIsAsked) {
    RemoteValues(R"({"show_ad": "0", "in_ruler": "1"})");
    bl::LogCapture log;
    // Level 50 would satisfy any start level used here, so the switch alone causes the refusal. It
    // is tested before the pacing values are read, hence no parameter line.
    EXPECT_FALSE(ads->CanPlayInterstitial(50));
    EXPECT_FALSE(log.Contains("GetInterstitialConfig:"));
    // The same controller picks up the new values, so they are read at each question and not kept
    // from start-up. A show_ad of 2 does not turn ads off.
    RemoteValues(R"({"show_ad": "2", "in_ruler": "1", "in_startlv": "7"})");
    EXPECT_FALSE(ads->CanPlayInterstitial(6));
    EXPECT_TRUE(ads->CanPlayInterstitial(7));
    // Ruler 1 and start level 7 come from the remote values; 15 and 1 are the defaults for the two
    // keys left out.
    EXPECT_TRUE(log.Contains("GetInterstitialConfig:1,7,15,1"));
}

} // namespace
