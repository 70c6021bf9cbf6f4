// Which events the client accepts: the collector's rules are applied before an
// event is queued, so a bad one is dropped instead of blocking the queue.
#include "services/analytics/GameAnalyticsClient.h"

#include "AnalyticsTestSupport.h"
#include "engine/core/Log.h"

using namespace bl::svc;

namespace {

// Feeds good and bad events to an initialised client and checks the returned bool for each. The
// fixture gives every test a fresh client on its own profile, with no upload address set, so
// accepted events stay pending and can be counted. Refusals are also checked for their log line
// and for leaving earlier state untouched.
class EventRulesTest : public analytics_test::ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        m_client = std::make_unique<GameAnalyticsClient>(Profile());
        ASSERT_TRUE(m_client->Initialize("test-game", "test-secret"));
    }
    void TearDown() override {
        // The client goes before the base teardown, so it is no longer using the profile when that
        // runs.
        m_client.reset();
        ProfileTest::TearDown();
    }
    std::unique_ptr<GameAnalyticsClient> m_client;
};

TEST_F(EventRulesTest, DesignIds) {
    // One part at the length limit and one just past it. The limit holds for each part, not for
    // the whole id: two 32-character parts joined by a colon are accepted.
    const std::string part32(32, 'p'), part33(33, 'p');
    struct Case {
        std::string id;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"banner:request", true},
        {"homePage: enter", true},
        {"a", true},
        {"a:b:c:d:e", true},
        {part32 + ":" + part32, true},
        {"", false},
        {"a:b:c:d:e:f", false},
        {"a::b", false},
        {"a:", false},
        {":a", false},
        {part33, false},
        {"a:" + part33, false},
        {"tab\there", false},
        {"caf\xc3\xa9:start", true},
        {"level\xff:start", false}, // not UTF-8 at all
        {"a\xc0\xaf", false},       // overlong '/'
        {"a\xed\xa0\x80", false},   // a UTF-16 surrogate
        {"a\xe2\x82", false},       // cut short
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_client->AddDesignEvent(c.id), c.accepted) << '"' << c.id << '"';
    // The id is valid here, so only the value can cause the refusal.
    EXPECT_FALSE(m_client->AddDesignEvent("ok:id", std::nan("")));
    EXPECT_TRUE(m_client->AddDesignEvent("ok:id", 2.5));
    std::size_t good = 0;
    for (auto& c : cases)
        good += c.accepted;
    // Six ids in the table are accepted and the event with value 2.5 adds one, so seven are
    // pending. A refused event that was queued anyway would show up here.
    EXPECT_EQ(m_client->PendingCount(), good + 1);
}

// Parts may be left out only from the end: "game", "level", "" passes, while "game", "", "7" skips
// the middle one and fails. A colon inside a part is refused because colons separate the parts in
// the stored id.
TEST_F(EventRulesTest, ProgressionPartsMustComeInOrder) {
    struct Case {
        const char *p1, *p2, *p3;
        bool accepted;
    };
    const Case cases[] = {
        {"game", "level", "7", true}, {"game", "level", "", true}, {"game", "", "", true},
        {"", "", "", false},          {"", "level", "", false},    {"game", "", "7", false},
        {"", "", "7", false},         {"ga:me", "", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_client->AddProgressionEvent(GAProgressionStatus::Complete, c.p1, c.p2, c.p3), c.accepted)
            << c.p1 << "/" << c.p2 << "/" << c.p3;
}

// The amount must be finite and above zero for both flows. A sink is passed as a positive number
// too; the flow gives the direction, so -300 is refused rather than read as spending.
TEST_F(EventRulesTest, ResourceAmountsAndFields) {
    EXPECT_TRUE(m_client->AddResourceEvent(GAResourceFlow::Source, "life", 1, "Continue", "videoAd"));
    EXPECT_TRUE(m_client->AddResourceEvent(GAResourceFlow::Sink, "gold", 0.5f, "skin", "skin_3"));
    EXPECT_FALSE(m_client->AddResourceEvent(GAResourceFlow::Source, "life", 0, "Continue", "videoAd"));
    EXPECT_FALSE(m_client->AddResourceEvent(GAResourceFlow::Sink, "gold", -300, "skin", "skin_3"));
    EXPECT_FALSE(m_client->AddResourceEvent(GAResourceFlow::Source, "life", INFINITY, "Continue", "videoAd"));
    EXPECT_FALSE(m_client->AddResourceEvent(GAResourceFlow::Source, "", 1, "Continue", "videoAd"));
    EXPECT_FALSE(m_client->AddResourceEvent(GAResourceFlow::Source, "life", 1, "", "videoAd"));
    EXPECT_FALSE(m_client->AddResourceEvent(GAResourceFlow::Source, "life", 1, "Continue", ""));
}

TEST_F(EventRulesTest, AdEventsNeedNetworkAndPlacement) {
    EXPECT_TRUE(m_client->AddAdEvent(GAAdAction::Show, GAAdType::RewardedVideo, "admob", "unit-1", 3200));
    // The duration may be left out, but a negative one, as in the last case, is refused.
    EXPECT_TRUE(m_client->AddAdEvent(GAAdAction::Show, GAAdType::Banner, "admob", "BigBanner"));
    EXPECT_FALSE(m_client->AddAdEvent(GAAdAction::Show, GAAdType::Banner, "", "BigBanner"));
    EXPECT_FALSE(m_client->AddAdEvent(GAAdAction::Show, GAAdType::Banner, "admob", ""));
    EXPECT_FALSE(m_client->AddAdEvent(GAAdAction::Show, GAAdType::RewardedVideo, "admob", "unit-1", -1));
}

TEST_F(EventRulesTest, RefusalIsLoggedAndEventsBeforeInitialiseAreDropped) {
    bl::LogCapture log;
    EXPECT_FALSE(m_client->AddDesignEvent("a:b:c:d:e:f"));
    EXPECT_TRUE(log.Contains("more than 5 parts"));

    // A second database, so the count of zero belongs to this client alone. Initialize is
    // deliberately not called on it.
    GameAnalyticsClient early(m_dir / "other.db");
    EXPECT_FALSE(early.AddDesignEvent("homepage:enter"));
    EXPECT_EQ(early.PendingCount(), 0u);
}

TEST_F(EventRulesTest, CustomDimensionOnlyTakesConfiguredValues) {
    m_client->ConfigureAvailableCustomDimensions01({"level-a", "level-b"});
    EXPECT_TRUE(m_client->SetCustomDimension01("level-b"));
    EXPECT_FALSE(m_client->SetCustomDimension01("level-c"));
    // The refused value must not clear or replace the one set before it.
    EXPECT_EQ(m_client->CustomDimension01(), "level-b");
}

} // namespace
