/*
 * Checks the JSON form of scenes and templates from the file to the live objects: field values,
 * references, copies, error reports and the order of scene notifications. Each test writes its
 * files into an empty temporary asset root, loads them through InstantiateTemplate or SceneManager
 * and inspects the objects that result. Two component types, registered once for the suite,
 * provide fields of number, text, vector, colour and reference kinds. Queued loads and unloads
 * take effect in engine.Step, whereas LoadSceneNow acts before it returns, so where a test steps
 * the engine matters.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFormat.h"
#include "engine/scene/SceneManager.h"

using namespace bl;
namespace fs = std::filesystem;

namespace {

class Wheel : public Behaviour {
public:
    float radius = 0.5f;
};

// The defaults differ from the values in the bus template, for example a top speed of 80 against
// 60, so a field the loader skipped shows up as its default.
class Bus : public Behaviour {
public:
    float topSpeed = 80;
    int seats = 0;
    std::string label;
    Vec3 offset{0, 0, 0};
    Color tint{1, 1, 1, 1};
    // A reference to a component is written as the path of the object that carries it; the field's
    // type selects the component there.
    Ref<Wheel> frontWheel;
    Ref<GameObject> door;
    std::vector<Ref<Transform>> seatPoints;
    bool awokeWithWheel = false;
    // Keeps what the reference looked like at the moment of waking. A check made later could not
    // tell whether it was set before Awake or after.
    void Awake() override { awokeWithWheel = static_cast<bool>(frontWheel); }
};

class SceneFormatTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto& r = ComponentRegistry::Get();
        r.Register<Wheel>("Wheel", [](FieldSet<Wheel>& f) { f.Field("radius", &Wheel::radius); });
        r.Register<Bus>("Bus", [](FieldSet<Bus>& f) {
            // Binds JSON keys to members. A key that is not bound here is an error when a file
            // uses it, as the unknown_field case below shows.
            f.Field("topSpeed", &Bus::topSpeed)
                .Field("seats", &Bus::seats)
                .Field("label", &Bus::label)
                .Field("offset", &Bus::offset)
                .Field("tint", &Bus::tint)
                .Field("frontWheel", &Bus::frontWheel)
                .Field("door", &Bus::door)
                .Field("seatPoints", &Bus::seatPoints);
        });
    }
    void SetUp() override {
        // The process id separates test programs running side by side, and the removal clears what
        // a run with the same id may have left.
        dir = fs::temp_directory_path() / ("busline_scene_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "Templates");
        Paths::SetAssetRoot(dir);
        // Several tests write "Templates/Bus" or "scenes/Main" anew; an entry cached by an earlier
        // test would hide the new text.
        Resources::ClearCache();
        SceneManager::Reset();
    }
    void TearDown() override {
        Paths::SetAssetRoot({});
        fs::remove_all(dir);
    }
    // The stream is a temporary, so the file is complete and closed when the call returns.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

    fs::path dir;
    Engine engine;
};

// Shows both ways to write a reference: "./Door" starts at the object holding the component, while
// "Bus/Axle/Front" starts with the name of the template's root. The door is inactive and can still
// be referenced. The tint has its alpha in the last two digits: hexadecimal 80 is 128, so 128 /
// 255 or about 0.502.
const char* kBusTemplate = R"({
  "name": "Bus", "position": [1, 2, 3],
  "components": [ { "type": "Bus", "topSpeed": 60, "seats": 40, "label": "City", "offset": [0, 1, 0],
                    "tint": "#FF000080", "frontWheel": "Bus/Axle/Front", "door": "./Door",
                    "seatPoints": ["./Door", "Bus/Axle"] } ],
  "children": [
    { "name": "Axle", "children": [ { "name": "Front", "components": [ { "type": "Wheel", "radius": 0.6 } ] } ] },
    { "name": "Door", "active": false }
  ]
})";

TEST_F(SceneFormatTest, TemplateInstancesHaveTheirOwnReferences) {
    Write("Templates/Bus.json", kBusTemplate);
    GameObject* a = InstantiateTemplate("Templates/Bus");
    GameObject* b = InstantiateTemplate("Templates/Bus");
    ASSERT_TRUE(a && b);
    auto* busA = a->GetComponent<Bus>();
    auto* busB = b->GetComponent<Bus>();
    ASSERT_TRUE(busA && busB);
    EXPECT_FLOAT_EQ(busA->topSpeed, 60);
    EXPECT_EQ(busA->seats, 40);
    EXPECT_EQ(busA->label, "City");
    EXPECT_NEAR(busA->tint.a, 128 / 255.0f, 1e-4);
    EXPECT_TRUE(busA->awokeWithWheel) << "references are set before Awake";
    // The expected wheel is found by walking down from this instance, so equality proves that the
    // reference stays within its own tree. The same check on the second instance rules out that
    // both share the first one's wheel.
    EXPECT_EQ(busA->frontWheel.Get(),
              a->transform()->Find("Axle/Front")->gameObject()->GetComponent<Wheel>());
    EXPECT_EQ(busB->frontWheel.Get(),
              b->transform()->Find("Axle/Front")->gameObject()->GetComponent<Wheel>());
    EXPECT_NE(busA->frontWheel.Get(), busB->frontWheel.Get());
    EXPECT_FALSE(busA->door->ActiveSelf());
    ASSERT_EQ(busA->seatPoints.size(), 2u);
    EXPECT_EQ(busA->seatPoints[1].Get(), a->transform()->Find("Axle"));
    // The y of the template's position [1, 2, 3].
    EXPECT_FLOAT_EQ(a->transform()->Position().y, 2);
}

TEST_F(SceneFormatTest, InstantiateOfALiveObjectRemapsInternalReferences) {
    Write("Templates/Bus.json", kBusTemplate);
    GameObject* original = InstantiateTemplate("Templates/Bus");
    GameObject* outside = GameObject::Create("Depot");
    original->GetComponent<Bus>()->door = outside; // points outside the copied tree
    // Copies a live tree, not a file. A reference to something inside the tree moves to its
    // counterpart in the copy; one that leads outside keeps its target. After the line above, door
    // is of the second kind and frontWheel and seatPoints are of the first.
    GameObject* copy = GameObject::Instantiate(original);
    auto* bus = copy->GetComponent<Bus>();
    ASSERT_NE(bus, nullptr);
    EXPECT_FLOAT_EQ(bus->topSpeed, 60);
    EXPECT_EQ(bus->frontWheel.Get(),
              copy->transform()->Find("Axle/Front")->gameObject()->GetComponent<Wheel>());
    EXPECT_EQ(bus->door.Get(), outside) << "references leaving the subtree stay as they were";
    EXPECT_EQ(bus->seatPoints[1].Get(), copy->transform()->Find("Axle"));
    // The field now leads to the depot, but the Door child is still part of the tree and is copied
    // with its inactive flag.
    EXPECT_FALSE(copy->transform()->Find("Door")->gameObject()->ActiveSelf());
}

// A faulty scene and the first error it must give. The name serves as scene name and as file name
// without extension.
struct BadCase {
    const char* name;
    const char* json;
    // Compared in full. Array positions count from zero, so "/objects/0/components/0/size" is the
    // key size in the first component of the first object.
    const char* expectPath;
    // Just a part of the message, so the wording around it may change.
    const char* expectText;
};

TEST_F(SceneFormatTest, BadContentNamesFileAndJsonPathAndLoadsNothing) {
    // In the malformed case the stray comma follows the value of name, so the path gives the last
    // key that was reached. The other cases are valid JSON and fail on their meaning.
    const BadCase cases[] = {
        {"malformed", R"({"objects": [ {"name": "A",, } ]})", "/objects/0/name", "malformed JSON"},
        {"unknown_type", R"({"objects": [ {"name": "A", "components": [ {"type": "Nope"} ]} ]})",
         "/objects/0/components/0/type", "unknown component type 'Nope'"},
        {"unknown_field", R"({"objects": [ {"name": "A", "components": [ {"type": "Wheel", "size": 1} ]} ]})",
         "/objects/0/components/0/size", "unknown field 'size'"},
        {"bad_ref",
         R"({"objects": [ {"name": "A", "components": [ {"type": "Bus", "door": "A/Missing"} ]} ]})",
         "/objects/0/components/0/door", "resolves to nothing"},
        {"wrong_type",
         R"({"objects": [ {"name": "A", "components": [ {"type": "Wheel", "radius": "big"} ]} ]})",
         "/objects/0/components/0/radius", "expected a number"},
        {"unknown_key", R"({"objects": [ {"name": "A", "colour": 1} ]})", "/objects/0/colour", "unknown key"},
    };
    for (const auto& c : cases) {
        Write(std::string("scenes/") + c.name + ".json", c.json);
        LoadResult r = SceneManager::LoadSceneNow(c.name, LoadSceneMode::Additive);
        ASSERT_FALSE(r.Ok()) << c.name;
        const auto& e = r.errors.front();
        EXPECT_NE(e.file.find(std::string(c.name) + ".json"), std::string::npos) << c.name;
        EXPECT_EQ(e.jsonPath, c.expectPath) << c.name;
        EXPECT_NE(e.message.find(c.expectText), std::string::npos) << c.name << ": " << e.message;
        EXPECT_EQ(SceneManager::GetSceneByName(c.name), nullptr) << c.name;
        // Runs whatever was put off to the next frame, so the search for A sees the settled state.
        // A is the object in each of the faulty files.
        engine.Step(0);
        EXPECT_EQ(GameObject::Find("A"), nullptr) << c.name;
    }
}

TEST_F(SceneFormatTest, SingleAndAdditiveLoadsWithNotifications) {
    Write("scenes/Boot.json", R"({"objects": [ {"name": "BootObj"} ]})");
    Write("scenes/Main.json", R"({"objects": [ {"name": "MainObj"} ]})");
    // The object is called Road, while the references inside the template begin with "Bus/". They
    // have to resolve despite the new name, or the load would fail.
    Write("scenes/World.json", R"({"objects": [ {"name": "Road", "template": "Templates/Bus"} ]})");
    Write("Templates/Bus.json", kBusTemplate);
    std::vector<std::string> events;
    auto c1 = SceneManager::SceneLoaded().Connect([&](Scene* s, LoadSceneMode m) {
        events.push_back("loaded " + s->Name() + (m == LoadSceneMode::Single ? " single" : " additive"));
    });
    auto c2 = SceneManager::SceneUnloaded().Connect(
        [&](const SceneInfo& i) { events.push_back("unloaded " + i.name); });

    ASSERT_TRUE(SceneManager::LoadSceneNow("Boot").Ok());
    // Puts the load in a queue, unlike LoadSceneNow above, so Boot stays active until the step.
    SceneManager::LoadScene("Main");
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Boot") << "queued loads wait for the next frame";
    engine.Step(0);
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Main");
    EXPECT_EQ(GameObject::Find("BootObj"), nullptr);
    SceneManager::LoadScene("World", LoadSceneMode::Additive);
    engine.Step(0);
    EXPECT_EQ(SceneManager::SceneCount(), 2);
    // An additive load adds its scene without making it the active one.
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Main");
    GameObject* road = GameObject::Find("Road");
    ASSERT_NE(road, nullptr) << "a nested template takes the object's name";
    EXPECT_NE(road->GetComponent<Bus>(), nullptr);

    // Unloading waits for the next step too: until then the operation is not done and its objects
    // can still be found.
    auto op = SceneManager::UnloadSceneAsync("World");
    EXPECT_FALSE(op->isDone);
    EXPECT_NE(GameObject::Find("Road"), nullptr);
    engine.Step(0);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(GameObject::Find("Road"), nullptr);
    // A single load reports the old scene as unloaded before the new one as loaded. Boot has no
    // such line before it, as no scene was loaded then.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded Boot single", "unloaded Boot", "loaded Main single",
                                                "loaded World additive", "unloaded World"}));
}

TEST_F(SceneFormatTest, LoadModesHaveTheGameSpellingAndTheEngineLeavesTheGameLogLineAlone) {
    EXPECT_EQ(LoadSceneModeName(LoadSceneMode::Single), "Single");
    EXPECT_EQ(LoadSceneModeName(LoadSceneMode::Additive), "Additive");

    // The game writes "OnSceneLoaded: NAME, MODE" from its own listener; a second copy
    // from the engine would double every such line.
    Write("scenes/Main.json", R"({"objects": []})");
    Write("scenes/World.json", R"({"objects": []})");
    // Created before the loads, so lines written during them are captured.
    LogCapture log;
    std::vector<std::string> heard;
    auto c = SceneManager::SceneLoaded().Connect([&](Scene* s, LoadSceneMode m) {
        heard.push_back(s->Name() + ", " + std::string(LoadSceneModeName(m)));
    });
    ASSERT_TRUE(SceneManager::LoadSceneNow("Main").Ok());
    ASSERT_TRUE(SceneManager::LoadSceneNow("World", LoadSceneMode::Additive).Ok());
    EXPECT_EQ(heard, (std::vector<std::string>{"Main, Single", "World, Additive"}));
    EXPECT_EQ(log.Count("OnSceneLoaded"), 0);
}

TEST_F(SceneFormatTest, PersistentObjectsSurviveSingleLoads) {
    // Both objects come from the same scene, so the call to DontDestroyOnLoad is the one
    // difference between the survivor and the other.
    Write("scenes/A.json", R"({"objects": [ {"name": "Keeper"}, {"name": "Local"} ]})");
    Write("scenes/B.json", R"({"objects": []})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("A").Ok());
    GameObject::DontDestroyOnLoad(GameObject::Find("Keeper"));
    ASSERT_TRUE(SceneManager::LoadSceneNow("B").Ok());
    engine.Step(0);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
    EXPECT_EQ(GameObject::Find("Local"), nullptr);
}

TEST_F(SceneFormatTest, ResourcesCacheAndRefuseEscapes) {
    Write("Templates/Note.txt", "hello");
    // The name is given without the .txt extension of the file.
    auto a = Resources::Load<TextAsset>("Templates/Note");
    auto b = Resources::Load<TextAsset>("Templates/Note");
    ASSERT_TRUE(a);
    // Equal pointers, not just equal text: the second load returns the object of the first.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->text, "hello");
    LogCapture log;
    // The path climbs out of the asset root and yields an empty result instead of a file.
    EXPECT_FALSE(Resources::Load<TextAsset>("../etc/passwd"));
    EXPECT_FALSE(Resources::Load<TextAsset>("Missing"));
    EXPECT_FALSE(Resources::Load<TextAsset>("Missing"));
    EXPECT_EQ(log.Count("'Missing'"), 1) << "a missing resource is reported once";
}

} // namespace
