// Content that used to crash or hang the loader: self-including templates, very
// deep trees, numbers out of range, huge object counts.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFormat.h"
#include "engine/scene/SceneManager.h"

using namespace bl;
namespace fs = std::filesystem;

namespace {

// One float and one int field, so a number that is valid JSON can still be too large for the
// member: 1e300 exceeds the float maximum of about 3.4e38, and 4294967296 is 2^32, beyond a 32-bit
// int.
class Gauge : public Behaviour {
public:
    float level = 0;
    int count = 0;
};

// Instantiates its own template when it wakes up.
class Spawner : public Behaviour {
public:
    std::shared_ptr<Template> self;
    // Each instance made here wakes another Spawner that does the same, and nothing in this class
    // ends the chain. It depends on the nesting limit in SceneFormat. A null `self` makes it do
    // nothing.
    void Awake() override {
        if (self) SceneFormat::Instantiate(*self);
    }
};

class ContentLimitsTest : public ::testing::Test {
protected:
    // The registry outlives the suite, and the suite's set-up can run more than once in a process,
    // for example when tests are repeated. The Find checks keep each type from being registered
    // twice.
    static void SetUpTestSuite() {
        auto& r = ComponentRegistry::Get();
        if (!r.Find("Gauge"))
            r.Register<Gauge>("Gauge", [](FieldSet<Gauge>& f) {
                f.Field("level", &Gauge::level).Field("count", &Gauge::count);
            });
        if (!r.Find("Spawner"))
            r.Register<Spawner>("Spawner", [](FieldSet<Spawner>& f) { f.Field("self", &Spawner::self); });
    }
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's files,
        // and remove_all clears what an aborted run with the same id may have left.
        dir = fs::temp_directory_path() / ("busline_limits_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "T");
        Paths::SetAssetRoot(dir);
        // Tests write their own templates under the same T/ folder, so resources cached by an
        // earlier test must not answer for the new files.
        Resources::ClearCache();
        SceneManager::Reset();
    }
    void TearDown() override {
        Paths::SetAssetRoot({});
        fs::remove_all(dir);
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loader opens it. The subfolder must already exist, since ofstream creates
    // none.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    // The name serves as both file name and scene name, so it must be unique within a test.
    // Additive loading leaves scenes loaded earlier in place.
    LoadResult Load(const std::string& name, const std::string& text) {
        Write("scenes/" + name + ".json", text);
        return SceneManager::LoadSceneNow(name, LoadSceneMode::Additive);
    }

    fs::path dir;
    Engine engine;
};

// `path` is compared for equality, while each entry of `texts` only has to occur somewhere in the
// message.
struct LimitCase {
    const char* name;
    std::string json;
    const char* path;
    std::vector<std::string> texts; // all in the first error's message
};

TEST_F(ContentLimitsTest, BadNumbersAndTemplateCyclesAreLoadErrorsWithFileAndPath) {
    Write("T/Self.json", R"({"name": "S", "template": "T/Self"})");
    // A and B form an indirect cycle: A is based on B, and B includes A again through a child.
    // Looking only for a template that names itself would miss it.
    Write("T/A.json", R"({"name": "A", "template": "T/B"})");
    Write("T/B.json", R"({"name": "B", "children": [ {"template": "T/A"} ]})");
    Write("T/Huge.json", R"({"name": "H", "scale": [1, 1e400, 1]})");
    // An error inside a template is reported at the scene's reference to it, with the template's
    // file and inner path in the message. The layer case uses 2^32 because cutting it to 32 bits
    // gives 0, a valid layer: the range must be checked before the number is narrowed.
    const LimitCase cases[] = {
        {"huge",
         R"({"objects": [ {"name": "X", "position": [0, 1e400, 0]} ]})",
         "/objects/0/position/1",
         {"number overflow"}},
        {"huge_in_template",
         R"({"objects": [ {"template": "T/Huge"} ]})",
         "/objects/0/template",
         {"Huge.json", "/scale/1", "number overflow"}},
        {"beyond_float",
         R"({"objects": [ {"name": "X", "components": [ {"type": "Gauge", "level": 1e300} ]} ]})",
         "/objects/0/components/0/level",
         {"out of range"}},
        {"beyond_int",
         R"({"objects": [ {"name": "X", "components": [ {"type": "Gauge", "count": 4294967296} ]} ]})",
         "/objects/0/components/0/count",
         {"out of range"}},
        {"layer_wraps",
         R"({"objects": [ {"name": "X", "layer": 4294967296} ]})",
         "/objects/0/layer",
         {"0 to 31"}},
        {"self",
         R"({"objects": [ {"template": "T/Self"} ]})",
         "/objects/0/template",
         {"includes itself", "Self.json -> ", "Self.json"}},
        {"a_b_a",
         R"({"objects": [ {"template": "T/A"} ]})",
         "/objects/0/template",
         {"includes itself", "A.json -> ", "B.json -> ", "A.json"}},
    };
    for (const auto& c : cases) {
        LoadResult r = Load(c.name, c.json);
        ASSERT_FALSE(r.Ok()) << c.name;
        const LoadError& e = r.errors.front();
        EXPECT_NE(e.file.find(std::string(c.name) + ".json"), std::string::npos) << c.name;
        EXPECT_EQ(e.jsonPath, c.path) << c.name << ": " << e.message;
        for (const auto& t : c.texts)
            EXPECT_NE(e.message.find(t), std::string::npos) << c.name << ": " << e.message;
        // A failed load must leave no half-built scene that can be found by name.
        EXPECT_EQ(SceneManager::GetSceneByName(c.name), nullptr) << c.name;
    }
}

TEST_F(ContentLimitsTest, DeepTreesStopAtTheDepthLimitWithThePath) {
    // Deep enough that handling one level per nested call could exhaust the stack, so the limit
    // has to act during the descent and not after the whole tree is read.
    const int depth = 100000;
    std::string deep = R"({"objects": [)";
    for (int i = 0; i < depth; ++i)
        deep += R"({"children": [)";
    for (int i = 0; i < depth; ++i)
        deep += "]}";
    deep += "]}";
    LoadResult r = Load("deep", deep);
    ASSERT_FALSE(r.Ok());
    EXPECT_NE(r.errors.front().file.find("deep.json"), std::string::npos);
    EXPECT_NE(r.errors.front().message.find("nest more than"), std::string::npos) << r.errors.front().message;
    // rfind with position 0 can match only at the start, so this is a prefix test. The full path
    // is as long as the depth reached and is not spelled out.
    EXPECT_EQ(r.errors.front().jsonPath.rfind("/objects/0/children/0/children/0", 0), 0u);

    // Exactly at the limit is fine.
    std::string ok = R"({"objects": [)";
    // The wrappers plus the innermost empty object make exactly MaxDepth levels: with a limit of
    // 3, two wrappers and one {} would give three.
    for (int i = 0; i < SceneFormat::MaxDepth - 1; ++i)
        ok += R"({"children": [)";
    ok += "{}";
    for (int i = 0; i < SceneFormat::MaxDepth - 1; ++i)
        ok += "]}";
    ok += "]}";
    EXPECT_TRUE(Load("at_limit", ok).Ok());
}

TEST_F(ContentLimitsTest, AComponentInstantiatingItsOwnTemplateStops) {
    Write("T/Spawn.json", R"({"name": "Spawn", "components": [ {"type": "Spawner", "self": "T/Spawn"} ]})");
    auto t = Resources::Load<Template>("T/Spawn");
    ASSERT_TRUE(t);
    LoadResult r;
    // The outermost call still returns its object although the chain it starts is cut off further
    // down.
    EXPECT_NE(SceneFormat::Instantiate(*t, nullptr, &r), nullptr) << r.ToString();
    // Each nested level adds one Spawner, so the number of live ones equals the depth reached
    // before the limit refused the next.
    EXPECT_EQ(static_cast<int>(GameObject::FindObjectsOfType<Spawner>().size()),
              SceneFormat::MaxTemplateNesting);
}

// Many roots load and unload; the scene's lists stay in order through removals.
TEST_F(ContentLimitsTest, RootListsKeepTheirOrderThroughRemovals) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < 2000; ++i)
        text += (i ? "," : "") + std::string(R"({"name": "R)") + std::to_string(i) + "\"}";
    text += "]}";
    ASSERT_TRUE(Load("many", text).Ok());
    Scene* scene = SceneManager::GetSceneByName("many");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->RootCount(), 2000);
    auto roots = scene->GetRootGameObjects();
    for (int i = 0; i < 2000; i += 2)
        GameObject::Destroy(roots[i]);
    // The removals are counted only after a step, and a zero time step lets them take effect
    // without advancing the game.
    engine.Step(0);
    ASSERT_EQ(scene->RootCount(), 1000);
    auto left = scene->GetRootGameObjects();
    // The even indices are gone, so position i holds R(2i + 1): left[10] is R21 and left[499] is
    // R999.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(left[i]->name, "R" + std::to_string(2 * i + 1));
    ASSERT_EQ(scene->Objects().size(), 1000u);
    EXPECT_EQ(scene->Objects().front()->name, "R1");
    EXPECT_EQ(left[10]->transform()->GetSiblingIndex(), 10);
    // Moving R21 to the front pushes R1 from index 0 to 1. `left` keeps the order from before the
    // move, so left[10] still means R21 below.
    left[10]->transform()->SetSiblingIndex(0);
    EXPECT_EQ(scene->GetRootGameObjects().front(), left[10]);
    EXPECT_EQ(left[0]->transform()->GetSiblingIndex(), 1);
    GameObject* child = GameObject::Create("Child", left[5]->transform());
    // A child that loses its parent becomes a root again and joins at the end of the list, not
    // beside its former parent.
    child->transform()->SetParent(nullptr);
    EXPECT_EQ(scene->GetRootGameObjects().back(), child);
    EXPECT_EQ(GameObject::Find("R999"), left[499]);
}

} // namespace
