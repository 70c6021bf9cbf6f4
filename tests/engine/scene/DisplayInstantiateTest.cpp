/*
 * Loads the same templates along two routes and compares what comes out: InstantiateForDisplay
 * keeps component types marked for display and puts the tree on a given layer, while
 * InstantiateTemplate and SceneFormat::Instantiate build every component and keep the layers of
 * the file. Component types are registered once for the suite. Before each test the fixture writes
 * a bus and a wheel template into a temporary folder and makes it the asset root, so that
 * "cars/Bus" resolves there. The bus names a component type that is not registered, which the
 * display route accepts and the strict route reports as an error.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/core/Transform.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFormat.h"
#include "engine/scene/SceneManager.h"

using namespace bl;
namespace fs = std::filesystem;

namespace {

// Stands in for a renderer: the kind of component a display copy keeps.
class Shell : public Component {
public:
    std::string colour;
};

// Stands in for the simulation (body, vehicle, behaviours): left out of display copies.
class Chassis : public Behaviour {
public:
    // Static, so it can be read where no Chassis exists; it outlives a test, which is why SetUp
    // zeroes it.
    static inline int awakened = 0;
    Ref<Shell> body;
    void Awake() override { ++awakened; }
};

class DisplayInstantiateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto& r = ComponentRegistry::Get();
        r.Register<Shell>("Shell", [](FieldSet<Shell>& f) { f.Field("colour", &Shell::colour); });
        r.Register<Chassis>("Chassis", [](FieldSet<Chassis>& f) { f.Field("body", &Chassis::body); });
        // Chassis is registered but not marked, so its absence from a display copy comes from the
        // missing mark and not from an unknown type.
        r.MarkForDisplay("Shell");
    }
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("busline_display_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "cars");
        Paths::SetAssetRoot(dir);
        // Loaded resources are cached by name, and tests reuse names with different content.
        // Without this, "cars/Bus" could come back as an earlier test wrote it.
        Resources::ClearCache();
        SceneManager::Reset();
        Chassis::awakened = 0;
        // A bus whose simulation references its body, with a nested wheel template
        // carrying simulation of its own and an inactive cab.
        Write("cars/Wheel.json", R"({ "name": "Wheel", "components": [ {"type": "Chassis"} ],
            "children": [ { "name": "Tyre", "components": [ {"type": "Shell", "colour": "black"} ] } ] })");
        // The layers differ on purpose: 2 on the root, 7 on the cab and none elsewhere, so a move
        // to layer 5 has to override both given values. GameOnlyDriver is not registered by this
        // suite.
        Write("cars/Bus.json", R"({ "name": "Bus", "layer": 2,
            "components": [ {"type": "Chassis", "body": "./Body"}, {"type": "GameOnlyDriver", "speed": 3} ],
            "children": [
              { "name": "Body", "components": [ {"type": "Shell", "colour": "yellow"} ] },
              { "name": "Cab", "active": false, "layer": 7, "children": [ { "name": "Seat" } ] },
              { "template": "cars/Wheel", "name": "WheelFL" } ] })");
    }
    void TearDown() override {
        // The asset root is let go before its folder disappears.
        Paths::SetAssetRoot({});
        fs::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // load reads it. The folder must already exist, since a stream does not create one.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    // Walks the tree depth first. EXPECT does not stop the walk, so one run names every object on
    // a wrong layer. For the bus it visits six: Bus, Body, Cab, Seat, WheelFL and Tyre.
    static void ExpectLayer(Transform* t, int layer) {
        EXPECT_EQ(t->gameObject()->layer, layer) << t->gameObject()->name;
        for (Transform* c : t->Children())
            ExpectLayer(c, layer);
    }

    fs::path dir;
    Engine engine;
};

TEST_F(DisplayInstantiateTest, KeepsOnlyDisplayComponentsEvenInNestedTemplatesAndMovesTheTreeToTheLayer) {
    GameObject* parent = GameObject::Create("Showroom");
    GameObject* bus = InstantiateForDisplay("cars/Bus", parent->transform(), 5);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->transform()->Parent(), parent->transform());
    EXPECT_EQ(bus->GetComponent<Chassis>(), nullptr)
        << "the simulation stays out, although it referenced the body";
    EXPECT_EQ(bus->transform()->Find("WheelFL")->gameObject()->GetComponent<Chassis>(), nullptr)
        << "nested templates are display copies too";
    // The files hold two Chassis entries, one on the bus and one in the wheel; zero shows that
    // neither was created and then removed after waking.
    EXPECT_EQ(Chassis::awakened, 0);
    Shell* body = bus->transform()->Find("Body")->gameObject()->GetComponent<Shell>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->colour, "yellow");
    Shell* tyre = bus->transform()->Find("WheelFL/Tyre")->gameObject()->GetComponent<Shell>();
    ASSERT_NE(tyre, nullptr);
    EXPECT_EQ(tyre->colour, "black");
    // Covers the cab too, whose own layer 7 must give way to 5.
    ExpectLayer(bus->transform(), 5);
    EXPECT_FALSE(bus->transform()->Find("Cab")->gameObject()->ActiveSelf()) << "the file's active flags hold";
    EXPECT_TRUE(bus->ActiveInHierarchy());
}

TEST_F(DisplayInstantiateTest, AnOrdinaryInstanceStillCarriesEverything) {
    // Replaces the bus from SetUp with one lacking GameOnlyDriver, which the strict route would
    // reject. Nothing has loaded "cars/Bus" in this test yet, so the cache cannot return the older
    // text. The wheel file stays as written.
    Write("cars/Bus.json", R"({ "name": "Bus", "layer": 2,
        "components": [ {"type": "Chassis", "body": "./Body"} ],
        "children": [
          { "name": "Body", "components": [ {"type": "Shell", "colour": "yellow"} ] },
          { "name": "Cab", "active": false, "layer": 7, "children": [ { "name": "Seat" } ] },
          { "template": "cars/Wheel", "name": "WheelFL" } ] })");
    GameObject* bus = InstantiateTemplate("cars/Bus");
    ASSERT_NE(bus, nullptr);
    Chassis* chassis = bus->GetComponent<Chassis>();
    ASSERT_NE(chassis, nullptr);
    // The path "./Body" names an object, but the field wants a Shell, so the reference ends at
    // that component on the object.
    EXPECT_EQ(chassis->body.Get(), bus->transform()->Find("Body")->gameObject()->GetComponent<Shell>());
    EXPECT_NE(bus->transform()->Find("WheelFL")->gameObject()->GetComponent<Chassis>(), nullptr);
    EXPECT_EQ(bus->layer, 2);
    EXPECT_EQ(bus->transform()->Find("Cab")->gameObject()->layer, 7);
}

TEST_F(DisplayInstantiateTest, OnlyADisplayCopyToleratesComponentTypesThisProgramDoesNotKnow) {
    EXPECT_NE(InstantiateForDisplay("cars/Bus", nullptr, 5), nullptr)
        << "a model tool need not know the game's types";
    LoadResult result;
    // Loading the template succeeds and building from it fails, so the error is read from the
    // LoadResult handed to Instantiate.
    EXPECT_EQ(SceneFormat::Instantiate(*Resources::Load<Template>("cars/Bus"), nullptr, &result), nullptr);
    ASSERT_FALSE(result.errors.empty());
    EXPECT_NE(result.errors[0].message.find("GameOnlyDriver"), std::string::npos);
    // The tolerance covers unknown types, not a missing template: that still gives null.
    EXPECT_EQ(InstantiateForDisplay("cars/Nope", nullptr, 5), nullptr);
}

} // namespace
