// The A/B draw and its persistence, the analytics bootstrap and the last-login reader.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

#include "AnalyticsFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/analytics/ABTest.h"
#include "game/analytics/Analysis.h"
#include "game/analytics/MobileNotifications.h"
#include "game/core/Game.h"
#include "services/hub/Services.h"
#include "services/social/SocialClient.h"

namespace {

using bl::PersistentStore;

// Checks what start-up leaves behind in the current PersistentStore and in process-wide state.
// ABTest keeps its group as an integer under a key, 0 for A and anything else for B, and reads it
// back before it would draw. Analysis starts the social service when added to an object and raises
// its ready flag while that service is still starting. MobileNotifications turns a stored local
// time back into a time point. The fixture opens the store on a temporary profile, so stored
// values carry over within a test but not between tests.
class ABTestTest : public bl::test::AnalyticsFixture {};

TEST_F(ABTestTest, TheGroupIsDrawnOnceAndKeptAcrossRestarts) {
    bool firstA = false;
    for (int start = 0; start < 5; ++start) {
        // Every start reopens the profile and draws again with another time.
        PersistentStore::SetCurrent(PersistentStore::Open(Profile()));
        // A new object each pass, so only the store can carry the group over.
        ABTest test;
        // The times passed are 0, 373, 746, 119 and 492.
        test.Init("ABTest", (start * 373) % 1000);
        EXPECT_NE(test.A(), test.B());
        if (start == 0) {
            firstA = test.A();
            // The default of -1 tells a missing key from a stored 0.
            EXPECT_EQ(PersistentStore::Current().GetInt("ABTest", -1), firstA ? 0 : 1) << "stored at once";
        } else {
            EXPECT_EQ(test.A(), firstA) << "start " << start;
        }
    }
}

TEST_F(ABTestTest, FreshPlayersSplitEvenly) {
    // One fresh player for every millisecond the draw can be seeded with.
    int b = 0;
    for (int ms = 0; ms < 1000; ++ms) {
        // A key of its own makes each pass a fresh player; under a shared key the first group
        // would be read back for the rest.
        const std::string key = "ABTest_" + std::to_string(ms);
        ABTest test;
        test.Init(key, ms);
        const int stored = PersistentStore::Current().GetInt(key, -1);
        ASSERT_TRUE(stored == 0 || stored == 1) << stored;
        b += test.B() ? 1 : 0;
    }
    // Both bounds are strict: 451 to 549 of the 1000 players may land in B.
    EXPECT_GT(b, 450);
    EXPECT_LT(b, 550);
}

TEST_F(ABTestTest, RunsThatMustRepeatDrawTheGroupFromTheRunsSeed) {
    // Such a run seeds the shared generator once; the draw takes it as it stands, so
    // the same seed always gives the same group and the seeds spread players over both.
    ABTest::SeedFromClock = false;
    int groupB = 0;
    for (std::uint32_t seed = 1; seed <= 16; ++seed) {
        bool b[2] = {};
        float next[2] = {};
        for (int run = 0; run < 2; ++run) {
            bl::Random::Seed(seed);
            ABTest test;
            // No time is passed, and the key names the run as well as the seed. With one key for
            // both runs, the second would read the first's stored group and prove nothing about
            // the draw.
            test.Init("ABTest_" + std::to_string(seed) + "_" + std::to_string(run));
            b[run] = test.B();
            // Taken right after the draw: equal values in both runs show that Init left the
            // generator in the same state.
            next[run] = bl::Random::Value();
        }
        EXPECT_EQ(b[0], b[1]) << "seed " << seed;
        EXPECT_EQ(next[0], next[1]) << "seed " << seed << ": the generator goes on as the seed leads it";
        groupB += b[0] ? 1 : 0;
    }
    EXPECT_GT(groupB, 0);
    EXPECT_LT(groupB, 16);
    // The flag is static and would leak into later tests. The checks above are EXPECTs, so a
    // failed one still reaches this line.
    ABTest::SeedFromClock = true;
}

TEST_F(ABTestTest, AnyStoredValueOtherThanZeroIsGroupB) {
    for (int stored : {0, 1, 5, -1}) {
        PersistentStore::Current().SetInt("ABTest", stored);
        ABTest test;
        test.Init("ABTest", 123);
        EXPECT_EQ(test.A(), stored == 0) << stored;
        EXPECT_EQ(test.B(), stored != 0) << stored;
        // The default is -99 because -1 is one of the stored values tried.
        EXPECT_EQ(PersistentStore::Current().GetInt("ABTest", -99), stored)
            << "a stored group is never redrawn";
    }
}

// Game's flags and the services outlive a single test, so both are reset around each one. The
// services start after the base SetUp has pointed the settings at the temporary directory, and
// stop before the base TearDown removes that setup.
class AnalysisTest : public bl::test::AnalyticsFixture {
protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        GGame::Game::Reset();
        bl::svc::Services::Start({Profile(), "", ""});
    }
    void TearDown() override {
        bl::svc::Services::Stop();
        GGame::Game::Reset();
        AnalyticsFixture::TearDown();
    }
};

TEST_F(AnalysisTest, StartsTheSocialServiceAndMarksAnalyticsReadyWithoutWaitingForIt) {
    bl::Engine engine;
    auto& social = bl::svc::Services::Social();
    // No engine step runs before the checks below, so AddComponent itself must do the bootstrap.
    Analysis* analysis = bl::GameObject::Create("Analysis")->AddComponent<Analysis>();
    EXPECT_EQ(Analysis::Instance(), analysis);
    ASSERT_EQ(analysis->list.size(), 1u);
    EXPECT_TRUE(GGame::Game::IsAnalysisInited()) << "set as soon as the members' Init calls return";
    EXPECT_FALSE(GGame::Game::IsAllModuleInited()) << "the ad layer is not up";
    EXPECT_FALSE(social.IsInitialized());

    // The service finishes starting in the background, so the test pumps until it reports itself
    // ready.
    EXPECT_TRUE(Pump([&] { return social.IsInitialized(); }));
    EXPECT_EQ(social.ActivationCount(), 1);
    EXPECT_TRUE(social.AdvertiserTrackingEnabled());

    // A second bootstrap (a scene holding another) destroys itself and starts nothing.
    bl::GameObject::Create("Analysis (2)")->AddComponent<Analysis>();
    // Gives the second object's removal, and anything it might have started, a step to take effect
    // before the checks.
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(Analysis::Instance(), analysis);
    EXPECT_EQ(analysis->list.size(), 1u);
    EXPECT_EQ(social.ActivationCount(), 1);
}

TEST_F(AnalysisTest, ASocialServiceThatCannotStartStillLetsTheLaunchGoOn) {
    // No app id: the service reports itself not initialised after its start.
    std::ofstream(m_dir / "settings" / "social.json") << R"({"app_id": ""})";
    bl::svc::Settings::ReloadAll();
    // SetUp already started the services with the earlier settings; they are started again to pick
    // up the file just written and reloaded.
    bl::svc::Services::Start({Profile(), "", ""});
    bl::Engine engine;
    // Must exist before the component is added, or the failure message could be missed.
    bl::LogCapture log;
    bl::GameObject::Create("Analysis")->AddComponent<Analysis>();
    EXPECT_TRUE(GGame::Game::IsAnalysisInited());
    auto& social = bl::svc::Services::Social();
    // Waits on the tracking flag because IsInitialized stays false here and would only run the
    // wait out.
    EXPECT_TRUE(Pump([&] { return social.AdvertiserTrackingEnabled(); }));
    EXPECT_TRUE(log.Contains("Failed to Initialize the Facebook SDK"));
    EXPECT_FALSE(social.IsInitialized());
    EXPECT_EQ(social.ActivationCount(), 0);
}

class MobileNotificationsTest : public bl::test::AnalyticsFixture {};

TEST_F(MobileNotificationsTest, ReadsTheLastLoginBackAndStoresNothing) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    auto parsed = MobileNotifications::Test(now);
    ASSERT_TRUE(parsed.has_value());
    // Compared in whole seconds, as the fraction of now need not survive.
    EXPECT_EQ(duration_cast<seconds>(now.time_since_epoch()).count(),
              duration_cast<seconds>(parsed->time_since_epoch()).count())
        << "the default is now, to the second";
    EXPECT_FALSE(PersistentStore::Current().Has("LastLoginTime"));

    PersistentStore::Current().SetString("LastLoginTime", "2024-02-29 13:05:09");
    parsed = MobileNotifications::Test(now);
    ASSERT_TRUE(parsed.has_value());
    const std::time_t t = system_clock::to_time_t(*parsed);
    std::tm local{};
    localtime_r(&t, &local);
    // std::tm counts years from 1900 and months from 0, so 124 and 1 stand for February 2024. The
    // text is read as local time, so converting back with localtime_r gives the same fields in
    // whatever zone the test runs.
    EXPECT_EQ(local.tm_year, 124);
    EXPECT_EQ(local.tm_mon, 1);
    EXPECT_EQ(local.tm_mday, 29);
    EXPECT_EQ(local.tm_hour, 13);
    EXPECT_EQ(local.tm_min, 5);
    EXPECT_EQ(local.tm_sec, 9);

    // A key that is present but unreadable gives no value, unlike a missing key, which gives now.
    // A valid time followed by extra text is refused too.
    for (const char* broken : {"yesterday", "2024-02-29", "2024-02-29 13:05:09 extra", ""}) {
        PersistentStore::Current().SetString("LastLoginTime", broken);
        EXPECT_FALSE(MobileNotifications::Test(now).has_value()) << broken;
    }
}

} // namespace
