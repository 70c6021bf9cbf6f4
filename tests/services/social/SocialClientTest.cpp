// The social client's start-up: completion a frame later, what works before and
// after it, and the failure without an app id.
#include "services/social/SocialClient.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Paths.h"
#include "services/settings/Settings.h"

using namespace bl::svc;

namespace {

// Drives the shared main-thread queue by hand, one Drain per frame, so that each test decides when
// a posted completion may run.
class SocialClientTest : public ::testing::Test {
protected:
    // The queue is shared by all tests, so it is emptied on both sides: a completion left over
    // from one test must not run in another.
    void SetUp() override { bl::MainThread::Clear(); }
    void TearDown() override { bl::MainThread::Clear(); }
    void Frame() { bl::MainThread::Drain(++m_frame); }
    // The main-thread queue remembers the last frame across tests, so frames only go up.
    static inline std::uint64_t m_frame = 0;
};

TEST_F(SocialClientTest, InitCompletesOnALaterFrame) {
    SocialClient client("test-app");
    // A counter and not a flag, so that a completion that runs twice is caught over the two frames
    // below.
    int completed = 0;
    bool initialisedInCallback = false;
    client.Init([&] {
        ++completed;
        // Read inside the callback, because the client must already count as initialised when its
        // completion runs.
        initialisedInCallback = client.IsInitialized();
    });
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(client.IsInitialized());
    bl::MainThread::Drain(m_frame); // the frame that posted it runs nothing new
    EXPECT_EQ(completed, 0);
    Frame();
    Frame();
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(initialisedInCallback);
}

TEST_F(SocialClientTest, ActivationCountsOnlyOnceInitialised) {
    SocialClient client("test-app");
    // This early call is dropped, not kept for later: after Init the count goes to 1 and not 2.
    client.ActivateApp();
    EXPECT_EQ(client.ActivationCount(), 0);
    client.Init([] {});
    Frame();
    Frame();
    client.ActivateApp();
    EXPECT_EQ(client.ActivationCount(), 1);
}

TEST_F(SocialClientTest, MissingAppIdCompletesUninitialisedAndSaysWhy) {
    SocialClient client("");
    bl::LogCapture log;
    bool completed = false;
    // The completion runs even though start-up failed, so a caller waiting for it is not stuck; it
    // has to ask IsInitialized for the outcome.
    client.Init([&] { completed = true; });
    Frame();
    Frame();
    EXPECT_TRUE(completed);
    EXPECT_FALSE(client.IsInitialized());
    EXPECT_TRUE(log.Contains("social.json"));
}

TEST_F(SocialClientTest, HideCallbackAndTrackingSwitch) {
    SocialClient client("test-app");
    std::vector<bool> shown;
    client.Init([] {}, [&](bool isGameShown) { shown.push_back(isGameShown); });
    client.SetOverlayShown(true);
    client.SetOverlayShown(false);
    // The callback receives whether the game is visible, the opposite of the overlay: showing the
    // overlay gives false, hiding it gives true. No frame runs in between, so the calls are made
    // directly and even before Init has completed.
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
    EXPECT_FALSE(client.AdvertiserTrackingEnabled());
    client.SetAdvertiserTrackingEnabled(true);
    EXPECT_TRUE(client.AdvertiserTrackingEnabled());
}

TEST_F(SocialClientTest, DestroyedClientDropsItsPendingCompletion) {
    // Outlives the client, so a completion that still ran would be seen.
    bool completed = false;
    {
        SocialClient client("test-app");
        client.Init([&] { completed = true; });
    }
    Frame();
    Frame();
    EXPECT_FALSE(completed);
}

TEST_F(SocialClientTest, AppIdComesFromTheSettingsFile) {
    bl::Paths::SetAssetRoot(bl::Paths::SourceAssetRoot());
    // The reload has to follow the change of asset root, so that the groups are read from the
    // source assets.
    Settings::ReloadAll();
    SocialClient client;
    EXPECT_EQ(client.AppId(), Settings::Group("social").String("app_id"));
    // Without this check, a missing app_id would make both sides of the comparison empty and the
    // test would still pass.
    EXPECT_FALSE(client.AppId().empty());
}

} // namespace
