/*
 * Takes a boot scene through its timed change to the main scene, and checks which object is
 * registered as the single instance while others come and go. The fixture registers a builder for
 * both scenes, and the one for Main records how often, when and in which frame it ran. The tests
 * step frames until a condition holds and compare the clock with those records. Destroyed objects
 * disappear when a frame is stepped, so a step comes before each check that one is gone.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "game/core/Launch.h"
#include "game/core/UISingletonScreen.h"

using namespace bl;

namespace {

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::Reset();
        SceneManager::RegisterBuilder("Boot", [](Scene& scene) {
            GameObject::Create("BootObject", &scene)->AddComponent<Launch>();
            return LoadResult{};
        });
        // This builder captures the fixture, so the Reset in TearDown must drop it before the
        // fixture is destroyed.
        SceneManager::RegisterBuilder("Main", [this](Scene& scene) {
            ++mainLoads;
            mainLoadedAt = engine.GetClock().time;
            mainLoadedFrame = engine.GetClock().frameCount;
            GameObject::Create("MainObject", &scene);
            return LoadResult{};
        });
    }
    void TearDown() override { SceneManager::Reset(); }

    // Steps 60 Hz frames until `done` or `seconds` of game time have passed.
    template <class F> void RunUntil(F done, double seconds) {
        // The limit is compared with the engine's total time, not with the time since the call.
        // Two calls with 3.0 in one test therefore share the same three seconds.
        while (!done() && engine.GetClock().time < seconds)
            engine.Step(1.0f / 60.0f);
    }

    Engine engine;
    int mainLoads = 0;
    double mainLoadedAt = -1;
    std::uint64_t mainLoadedFrame = 0;
};

TEST_F(LaunchTest, BootWaitsLoadsMainOnceAndRemovesItself) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Boot").Ok());
    Launch* boot = Launch::Instance();
    ASSERT_NE(boot, nullptr);
    // A Ref turns false once its object is destroyed, so it can still be tested then; a plain
    // pointer could not.
    Ref<GameObject> bootObject(boot->gameObject());

    RunUntil([&] { return mainLoads > 0; }, 3.0);
    ASSERT_EQ(mainLoads, 1);
    EXPECT_GE(mainLoadedAt, 0.5);
    EXPECT_LT(mainLoadedAt, 0.6);
    // The single load replaced the boot scene but not the boot object.
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Main");
    EXPECT_EQ(SceneManager::GetSceneByName("Boot"), nullptr);
    EXPECT_TRUE(bootObject);
    EXPECT_EQ(Launch::Instance(), boot);

    RunUntil([&] { return !bootObject; }, 3.0);
    EXPECT_FALSE(bootObject);
    EXPECT_EQ(Launch::Instance(), nullptr);
    // The boot object outlives the load by both half a second and two frames, so a single long
    // frame is not enough to remove it.
    EXPECT_GE(engine.GetClock().time - mainLoadedAt, 0.5);
    EXPECT_GE(engine.GetClock().frameCount - mainLoadedFrame, 2u);

    // Keeps running after the boot object has gone, to catch a second load of Main.
    engine.Run(120);
    EXPECT_EQ(mainLoads, 1);
}

TEST_F(LaunchTest, LaterBootObjectsDestroyThemselves) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Boot").Ok());
    Launch* first = Launch::Instance();
    engine.Step(1.0f / 60.0f);

    for (int i = 0; i < 2; ++i) {
        Ref<GameObject> extra(GameObject::Create("ExtraBoot"));
        extra->AddComponent<Launch>();
        // Checked before the step as well: a duplicate does not take over even while it still
        // exists.
        EXPECT_EQ(Launch::Instance(), first);
        engine.Step(1.0f / 60.0f);
        EXPECT_FALSE(extra) << "duplicate " << i;
        EXPECT_EQ(Launch::Instance(), first) << "a duplicate's end must not clear the live boot object";
    }
    RunUntil([&] { return Launch::Instance() == nullptr; }, 3.0);
    // One load in all: the duplicates neither start their own nor stop the first one's.
    EXPECT_EQ(mainLoads, 1);
}

class FailScreen : public UISingletonScreen<FailScreen> {};

// Replaces the creation hook without calling the base: its Instance stays none.
class GuideScreen : public UISingletonScreen<GuideScreen> {
protected:
    void Awake() override {}
};

// These screens work the other way round from Launch: the newest object takes over the instance,
// and the older one stays alive without it.
TEST_F(LaunchTest, OnlyDestroyingTheLatestScreenOfATypeClearsItsInstance) {
    engine.CreateScene("UI");
    auto* older = GameObject::Create("Fail1")->AddComponent<FailScreen>();
    EXPECT_EQ(FailScreen::Instance(), older);
    auto* newer = GameObject::Create("Fail2")->AddComponent<FailScreen>();
    EXPECT_EQ(FailScreen::Instance(), newer);

    // An old screen going at the end of a frame leaves the new one registered.
    GameObject::Destroy(older->gameObject());
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(FailScreen::Instance(), newer);
    GameObject::Destroy(newer->gameObject());
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(FailScreen::Instance(), nullptr);

    GameObject::Create("Guide")->AddComponent<GuideScreen>();
    EXPECT_EQ(GuideScreen::Instance(), nullptr);
}

} // namespace
