// Remote values read afresh at each use with their defaults, and the rewarded-video
// timer following application pause and resume.
#include <string>

#include "AnalyticsFixture.h"
#include "engine/core/Log.h"
#include "support/LoopbackServer.h"

namespace {

// Adds nothing to the fixture; it only gives the remote-value cases a suite apart from the timer
// cases.
class GAWrapperRemoteTest : public bl::test::AnalyticsFixture {};

// The settings are chosen to disagree with the defaults, so a getter that read them would fail:
// in_startlv is 9 where 3 is expected, show_ad is 0 where true is expected, and banner is 1 where
// false is expected.
TEST_F(GAWrapperRemoteTest, BeforeTheRemoteValuesArriveEveryPropertyIsItsDefault) {
    // A collector that never answers: the values of the settings file are not the
    // remote ones and must not be used either.
    StartClient({{"show_ad", "0"}, {"in_startlv", "9"}, {"banner", "1"}}, "http://127.0.0.1:1");
    // The checks below speak of defaults only while this holds; a ready client would turn them
    // into checks of parsed values.
    ASSERT_FALSE(m_client->IsRemoteConfigsReady());
    EXPECT_EQ(GAWrapper::InterstitialOrderRuler(), 0);
    EXPECT_TRUE(GAWrapper::ShowAd());
    EXPECT_EQ(GAWrapper::InterstitialRuler(), 0);
    EXPECT_EQ(GAWrapper::InterstitialStartLevel(), 3);
    EXPECT_EQ(GAWrapper::InterstitialInterval(), 15);
    EXPECT_EQ(GAWrapper::InterstitialLevel(), 1);
    EXPECT_EQ(GAWrapper::ParkingPopStartLevel(), 1);
    EXPECT_EQ(GAWrapper::DoubleRewardStartLevel(), 1);
    EXPECT_FALSE(GAWrapper::IsShowUIBanner());
    // The key is present in the settings, so getting the fallback shows that raw string reads wait
    // for readiness too.
    EXPECT_EQ(GAWrapper::GetRemoteString("show_ad", "fallback"), "fallback");
}

TEST_F(GAWrapperRemoteTest, RemoteValuesAreParsedAsDecimalIntegersOrFallBack) {
    // Started without a collector argument the client is ready at once, and the map then serves as
    // the remote values, unlike in the case above.
    StartClient({{"show_ad", "0"},
                 {"banner", "2"},
                 {"in_startlv", " 7 "},
                 {"in_interval", "3.5"},
                 {"in_played", "+4"},
                 {"in_ruler", "-2"},
                 {"in_order", "abc"},
                 {"parking_lv", "99999999999"},
                 {"d_rw_lv", ""},
                 {"name", "hello"}});
    ASSERT_TRUE(m_client->IsRemoteConfigsReady());
    EXPECT_FALSE(GAWrapper::ShowAd());
    EXPECT_FALSE(GAWrapper::IsShowUIBanner()) << "only 1 shows the banner";
    EXPECT_EQ(GAWrapper::InterstitialStartLevel(), 7) << "white space around the number is allowed";
    EXPECT_EQ(GAWrapper::InterstitialInterval(), 15) << "not an integer: the default";
    // A leading plus sign is accepted, so "+4" reads as 4.
    EXPECT_EQ(GAWrapper::InterstitialLevel(), 4);
    // Negative numbers pass through unclamped.
    EXPECT_EQ(GAWrapper::InterstitialRuler(), -2);
    EXPECT_EQ(GAWrapper::InterstitialOrderRuler(), 0);
    EXPECT_EQ(GAWrapper::ParkingPopStartLevel(), 1) << "out of range: the default";
    // An empty text is not a number, so the default 1 is given and not 0.
    EXPECT_EQ(GAWrapper::DoubleRewardStartLevel(), 1);
    EXPECT_EQ(GAWrapper::GetRemoteString("name", "x"), "hello");
    EXPECT_EQ(GAWrapper::GetRemoteString("missing", "x"), "x");
    EXPECT_EQ(GAWrapper::GetRemoteInt("missing", -5), -5);

    // The two flags read the same text differently: 2 and -1 switch ads on but leave the banner
    // off, and 1 switches both on. Each pass starts a client with new values, and the static
    // getters must follow it.
    for (const char* text : {"2", "-1", "1"}) {
        StartClient({{"show_ad", text}, {"banner", text}});
        EXPECT_TRUE(GAWrapper::ShowAd()) << text;
        EXPECT_EQ(GAWrapper::IsShowUIBanner(), std::string(text) == "1") << text;
    }
}

TEST_F(GAWrapperRemoteTest, ValuesFromTheCollectorApplyAtTheNextRead) {
    bl::test::LoopbackServer collector;
    collector.Routes().Post(R"(/v2/([^/]+)/init)", [&](const httplib::Request&, httplib::Response& res) {
        // The handler blocks here, so the checks made before Release cannot race with the reply.
        collector.HoldUntilReleased(); // held back until the test has read the defaults
        res.set_content(R"({"configs": {"in_startlv": "8", "in_interval": "40", "show_ad": "0"}})",
                        "application/json");
    });
    collector.Routes().Post(R"(/v2/([^/]+)/events)", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    ASSERT_GT(collector.Port(), 0);
    collector.Start();

    StartClient({}, collector.Url());
    bl::Engine engine;
    bl::LogCapture log;
    // The component is created while the reply is still held, so its first notice has to report
    // the client as not ready.
    bl::GameObject::Create("GAWrapper")->AddComponent<GAWrapper>();
    EXPECT_EQ(log.Count("onCommandCenterUpdate"), 1) << "called once at creation";
    EXPECT_EQ(log.Count("IsCommandCenterReady false"), 1);
    EXPECT_EQ(GAWrapper::InterstitialStartLevel(), 3);
    EXPECT_TRUE(GAWrapper::ShowAd());
    collector.Release();
    EXPECT_TRUE(Pump([&] { return m_client->IsRemoteConfigsReady(); }));
    EXPECT_EQ(GAWrapper::InterstitialStartLevel(), 8);
    EXPECT_EQ(GAWrapper::InterstitialInterval(), 40);
    EXPECT_FALSE(GAWrapper::ShowAd());
    EXPECT_EQ(log.Count("onCommandCenterUpdate"), 2) << "told again when the values arrive";
    // The count stays at 1 because the second notice comes when the client is ready.
    EXPECT_EQ(log.Count("IsCommandCenterReady false"), 1);

    // The wrapper is static and would keep its pointer to the destroyed client, so it is given
    // null. The collector stops last, when no client is left to talk to it.
    m_client.reset();
    GAWrapper::UseClient(nullptr);
    collector.Stop();
}

// The tests move m_nowMs by hand, so elapsed times are exact and nothing has to sleep.
class GAWrapperTimerTest : public bl::test::AnalyticsFixture {
protected:
    // The client is started before the component is created. The game object holds the component,
    // so a test must not delete the returned pointer.
    GAWrapper* Wrapper() {
        StartClient();
        return bl::GameObject::Create("GAWrapper")->AddComponent<GAWrapper>();
    }
    bl::Engine engine;
};

// Only the time outside the pause counts: 1000 before it and 500 after it give 1500, and the 60000
// between them are left out.
TEST_F(GAWrapperTimerTest, TheRewardTimerStandsStillWhileTheApplicationIsPaused) {
    GAWrapper* ga = Wrapper();
    ga->StartRewardTimer("reward-unit");
    EXPECT_EQ(ga->currentRewardedVideoPlacement, "reward-unit");
    m_nowMs += 1000;
    bl::ApplicationPause::SetFocused(false);
    m_nowMs += 60000; // the player is elsewhere
    bl::ApplicationPause::SetFocused(true);
    m_nowMs += 500;
    EXPECT_EQ(ga->StopRewardTimer("reward-unit"), 1500);
    EXPECT_TRUE(ga->currentRewardedVideoPlacement.empty());
}

TEST_F(GAWrapperTimerTest, MinimisedAndUnfocusedResumesOnlyWhenBothAreOver) {
    GAWrapper* ga = Wrapper();
    ga->StartRewardTimer("u");
    m_nowMs += 100;
    bl::ApplicationPause::SetMinimized(true);
    // This is a second cause of pause while the first still holds. Ending one of them must not
    // restart the timer, so both spans of 1000 are left out and 100 + 100 = 200 remain.
    bl::ApplicationPause::SetFocused(false);
    m_nowMs += 1000;
    bl::ApplicationPause::SetMinimized(false); // shown again but still without focus
    m_nowMs += 1000;
    bl::ApplicationPause::SetFocused(true);
    m_nowMs += 100;
    EXPECT_EQ(ga->StopRewardTimer("u"), 200);
}

TEST_F(GAWrapperTimerTest, PausingWithNoRewardedVideoChangesNoTimer) {
    GAWrapper* ga = Wrapper();
    m_client->StartTimer("other");
    m_nowMs += 100;
    bl::ApplicationPause::SetFocused(false);
    m_nowMs += 1000;
    bl::ApplicationPause::SetFocused(true);
    // No rewarded video is current, so the pause leaves this timer running: 100 + 1000 = 1100.
    EXPECT_EQ(m_client->StopTimer("other"), 1100);

    // A stopped video's timer is not current any more: a later pause touches nothing.
    ga->StartRewardTimer("u");
    m_nowMs += 10;
    EXPECT_EQ(ga->StopRewardTimer("u"), 10);
    // The same name is started directly on the client, without the wrapper. The full 30 is
    // counted, so the pause goes by the current placement and not by a name used earlier, and the
    // 10 of the stopped timer is not carried over.
    m_client->StartTimer("u");
    bl::ApplicationPause::SetFocused(false);
    m_nowMs += 30;
    EXPECT_EQ(m_client->StopTimer("u"), 30);
}

TEST_F(GAWrapperTimerTest, ASecondWrapperDestroysItselfAndTheFirstStaysInCharge) {
    GAWrapper* first = Wrapper();
    auto* second = bl::GameObject::Create("GAWrapper (2)")->AddComponent<GAWrapper>();
    // Runs one frame so that the second wrapper's destruction can take effect; its pointer must
    // not be dereferenced after this.
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(GAWrapper::Instance(), first);
    (void)second;
    // Only the first one follows the pause: one timer, paused once.
    first->StartRewardTimer("u");
    bl::ApplicationPause::SetFocused(false);
    m_nowMs += 100;
    bl::ApplicationPause::SetFocused(true);
    // The clock moved only during the pause, so nothing is counted.
    EXPECT_EQ(first->StopRewardTimer("u"), 0);
}

} // namespace
