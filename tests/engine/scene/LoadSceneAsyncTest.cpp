// Scenes loaded over frames: the progress moves as the objects are built, nothing
// wakes before the whole file is built and its references resolved, and a broken
// file leaves nothing behind.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneManager.h"

using namespace bl;
namespace fs = std::filesystem;

namespace {

// Counts its wake-ups and, separately, those that found the reference already set. The two counts
// tell an Awake that came too early from one that never came.
class Sign : public Behaviour {
public:
    Ref<GameObject> Target;
    static inline int Woken = 0;
    static inline int WokenWithTarget = 0;
    void Awake() override {
        ++Woken;
        WokenWithTarget += Target ? 1 : 0;
    }
};

class LoadSceneAsyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The files refer to the type by this registered name, not by the class name.
        ComponentRegistry::Get().Register<Sign>("AsyncSign",
                                                [](FieldSet<Sign>& f) { f.Field("Target", &Sign::Target); });
    }
    void SetUp() override {
        dir = fs::temp_directory_path() / ("busline_async_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        Paths::SetAssetRoot(dir);
        Resources::ClearCache();
        SceneManager::Reset();
        // The counters are static and would otherwise carry over from the test before.
        Sign::Woken = Sign::WokenWithTarget = 0;
        // Six roots of three objects; the first names an object of the last root.
        std::string objects;
        // Root0 points at "Root5/B", a path from the top of the scene to a root that is built
        // last, so it cannot be resolved while Root0 is being built. The other five use "./A",
        // which starts at their own object.
        for (int i = 0; i < 6; ++i) {
            const std::string comp = i == 0 ? R"("components": [{"type": "AsyncSign", "Target": "Root5/B"}],)"
                                            : R"("components": [{"type": "AsyncSign", "Target": "./A"}],)";
            // The comma goes before each entry except the first, because JSON allows none after
            // the last.
            objects += (i ? "," : "") + std::string(R"({"name": "Root)") + std::to_string(i) + "\", " + comp +
                       R"( "children": [{"name": "A"}, {"name": "B"}]})";
        }
        std::ofstream(dir / "scenes/World.json") << R"({"objects": [)" << objects << "]}";
        // The JSON is well formed and the type is known; the one error is a target that does not
        // exist. X comes before the failing object, so a test can check that an object without any
        // error is removed as well.
        std::ofstream(dir / "scenes/Broken.json")
            << R"({"objects": [{"name": "X"}, {"name": "Y", "components": [{"type": "AsyncSign", "Target": "Nowhere"}]}]})";
        std::ofstream(dir / "scenes/Main.json") << R"({"objects": [{"name": "MainObj"}]})";
        // One root of twelve objects: a town's blocks in one group.
        std::string kids;
        // Eleven children plus the root give twelve objects. Each child names K10, the last one,
        // so no reference can resolve before the whole group is built.
        for (int i = 0; i < 11; ++i)
            kids += (i ? "," : "") + std::string(R"({"name": "K)") + std::to_string(i) +
                    R"(", "components": [{"type": "AsyncSign", "Target": "Blocks/K10"}]})";
        std::ofstream(dir / "scenes/Big.json")
            << R"({"objects": [{"name": "Blocks", "children": [)" << kids << "]}]}";
    }
    void TearDown() override {
        Paths::SetAssetRoot({});
        fs::remove_all(dir);
    }
    fs::path dir;
    Engine engine;
};

TEST_F(LoadSceneAsyncTest, ProgressMovesFrameByFrameAndObjectsWakeOnceAllAreBuilt) {
    // Loaded before the listener below is connected, and it gives the single load something to
    // replace.
    ASSERT_TRUE(SceneManager::LoadSceneNow("Main").Ok());
    int loaded = 0, completed = 0;
    auto c =
        SceneManager::SceneLoaded().Connect([&](Scene* s, LoadSceneMode) { loaded += s->Name() == "World"; });
    // The last argument is the number of objects built per frame.
    auto op = SceneManager::LoadSceneAsync("World", LoadSceneMode::Single, 6);
    auto c2 = op->completed.Connect([&] { ++completed; });
    EXPECT_EQ(op->progress, 0.f);
    EXPECT_EQ(SceneManager::GetSceneByName("World"), nullptr) << "starts at the next frame";

    std::vector<float> seen;
    // The limit of 20 frames turns a load that never ends into a failed assertion below instead of
    // a hang.
    for (int frame = 0; frame < 20 && !op->isDone; ++frame) {
        engine.Step(1.f / 60.f);
        // Sampled before the check for the end, so the final value of 1 is recorded too.
        seen.push_back(op->progress);
        // Waking, the loaded notification and the removal of Main happen in the step that finishes
        // the load, so the checks below hold for unfinished frames alone.
        if (op->isDone) break;
        EXPECT_EQ(Sign::Woken, 0) << "frame " << frame << ": nothing wakes half built";
        EXPECT_EQ(loaded, 0);
        EXPECT_NE(GameObject::Find("MainObj"), nullptr) << "a single load replaces the scenes at its end";
    }
    ASSERT_TRUE(op->isDone);
    // 18 objects, 6 a frame: three frames, the progress rising and below 1 until the end.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_GT(seen[0], 0.f);
    EXPECT_LT(seen[0], seen[1]);
    EXPECT_LT(seen[1], 1.f);
    EXPECT_EQ(seen[2], 1.f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(Sign::Woken, 6);
    EXPECT_EQ(Sign::WokenWithTarget, 6) << "references across roots resolve";
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "World");
    EXPECT_EQ(GameObject::Find("MainObj"), nullptr);
}

TEST_F(LoadSceneAsyncTest, OneLargeRootIsBuiltAcrossFramesToo) {
    // Twelve objects at four a frame take three frames. If the limit counted roots instead of
    // objects, this single root would be done in one.
    auto op = SceneManager::LoadSceneAsync("Big", LoadSceneMode::Additive, 4);
    std::vector<float> seen;
    for (int frame = 0; frame < 20 && !op->isDone; ++frame) {
        engine.Step(1.f / 60.f);
        seen.push_back(op->progress);
    }
    ASSERT_TRUE(op->isDone);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_LT(seen[0], seen[1]);
    EXPECT_LT(seen[1], 1.f);
    // The root has no Sign, so eleven is the full number, each with K10 in place when it woke.
    EXPECT_EQ(Sign::WokenWithTarget, 11);
    GameObject* blocks = GameObject::Find("Blocks");
    ASSERT_NE(blocks, nullptr);
    ASSERT_EQ(blocks->transform()->Children().size(), 11u);
    EXPECT_EQ(blocks->transform()->Children()[3]->gameObject()->name, "K3") << "children keep their order";
}

TEST_F(LoadSceneAsyncTest, ABrokenFileIsReportedAndLeavesNothing) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Main").Ok());
    std::vector<std::string> failed;
    auto c = SceneManager::LoadFailed().Connect(
        [&](const std::string& name, const LoadResult& r) { failed.push_back(name + ": " + r.ToString()); });
    // One file exists but has a bad reference, the other does not exist. Both operations must
    // still end as done, or a caller waiting on isDone would wait for ever.
    for (const char* name : {"Broken", "Missing"}) {
        SCOPED_TRACE(name);
        // With one object a frame, X and Y are built in different frames, so X already exists when
        // the load fails.
        auto op = SceneManager::LoadSceneAsync(name, LoadSceneMode::Additive, 1);
        for (int frame = 0; frame < 5 && !op->isDone; ++frame)
            engine.Step(1.f / 60.f);
        EXPECT_TRUE(op->isDone);
        // Neither failure adds a scene or takes the active role from Main, although the mode is
        // additive.
        EXPECT_EQ(SceneManager::SceneCount(), 1);
        EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Main");
    }
    // One report per load, in the order of the loop, so index 0 belongs to Broken and index 1 to
    // Missing.
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_NE(failed[0].find("Nowhere"), std::string::npos) << failed[0];
    EXPECT_NE(failed[1].find("no scene named 'Missing'"), std::string::npos) << failed[1];
    EXPECT_EQ(Sign::Woken, 0);
    EXPECT_EQ(GameObject::Find("X"), nullptr);
}

} // namespace
