// levelcheck's checks of a level where it stands: each fault is named by the
// element at fault, and a sound level passes.
#include "LevelGeometry.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/spline/Spline.h"
#include "game/core/FinishPoint.h"
#include "game/core/Level.h"

using namespace bl;

namespace {

// Builds a small street level in a live engine, once sound and then with one fault at a time, and
// checks what CheckLevelGeometry reports. Fresh makes the world and its street, a test adds or
// alters boxes, and MakeLevel puts the level on top and steps one frame, so the arranging has to
// come before MakeLevel. The engine and the Roads object are shared through the fixture, and a
// further call to Fresh replaces both, so object pointers must not be kept across it.
class LevelGeometryTest : public ::testing::Test {
public:
    void SetUp() override { Fresh(); }
    // A new world with the street the route runs up.
    void Fresh() {
        // The old engine is destroyed before the next one is built. A plain assignment would
        // construct the new engine while the old one is alive and destroy the old one last.
        engine.reset();
        engine = std::make_unique<Engine>();
        engine->CreateScene("World");
        engine->System<RenderSystem>().SetScreenSize(1280, 720);
        roads = GameObject::Create("Roads");
        // Covers x -4 to 4 and z -10 to 110 with its top at y = 0, so the route from z = 4 to 98
        // lies wholly on it. It has to stay the first child of Roads, because the cases fetch it
        // with Children()[0].
        Road("MainStreet", {0, -0.1f, 50}, {8, 0.2f, 120}, true);
    }
    GameObject* Box(const std::string& name, Transform* parent, const Vec3& pos, const Vec3& size,
                    bool collider, bool drawn = true) {
        auto* go = GameObject::Create(name, parent);
        go->transform()->SetPosition(pos);
        if (drawn) {
            auto* r = go->AddComponent<MeshRenderer>();
            r->SetPrimitive("Box");
            r->SetSize(size);
        }
        if (collider) go->AddComponent<BoxCollider>()->SetSize(size);
        return go;
    }
    GameObject* Road(const std::string& name, const Vec3& pos, const Vec3& size, bool collider) {
        return Box(name, roads->transform(), pos, size, collider);
    }
    // A straight route up the street, the start at its beginning and the finish at its end.
    GameObject* MakeLevel(float finishZ = 100) {
        auto* root = GameObject::Create("Level_T");
        auto* level = root->AddComponent<Level>();
        auto* start = GameObject::Create("StartPos", root->transform());
        start->transform()->SetPosition({0, 1.2f, 2});
        auto* route = GameObject::Create("Route", root->transform());
        route->AddComponent<Spline>()->SetPoints({{0, 0.03f, 4}, {0, 0.03f, 50}, {0, 0.03f, 98}});
        auto* end = GameObject::Create("EndPoint", root->transform());
        end->transform()->SetPosition({0, 0, finishZ});
        auto* trigger = end->AddComponent<BoxCollider>();
        trigger->SetSize({8, 4, 4});
        trigger->SetIsTrigger(true);
        level->StartPos = start->transform();
        level->Spline = route->GetComponent<Spline>();
        level->EndPoints = end->AddComponent<FinishPoint>();
        // Stepped last, so the frame runs over the finished level and whatever the test arranged
        // before it.
        engine->Step(1.f / 60.f);
        return root;
    }
    static std::string Describe(const std::vector<LevelProblem>& problems) {
        std::string s;
        for (const auto& p : problems)
            s += p.Element + ": " + p.Message + "\n";
        return s;
    }
    std::unique_ptr<Engine> engine;
    GameObject* roads = nullptr;
};

TEST_F(LevelGeometryTest, ASoundLevelHasNoProblems) {
    // A kerb and a lamp beside the route and a trigger across it are not in the way.
    Box("Kerb", nullptr, {4.2f, 0.1f, 50}, {0.4f, 0.3f, 100}, true);
    Box("Lamp", nullptr, {5, 3, 30}, {0.3f, 6, 0.3f}, true);
    // Spans the street's whole width from z = 57 to 63, right across the route, but is neither
    // drawn nor solid.
    auto* stop = Box("BusStopVolume", nullptr, {0, 1, 60}, {8, 3, 6}, true, false);
    stop->GetComponent<BoxCollider>()->SetIsTrigger(true);
    // The message is evaluated only when the check fails, so a passing run builds a single level.
    EXPECT_TRUE(CheckLevelGeometry(MakeLevel()).empty()) << Describe(CheckLevelGeometry(MakeLevel()));
}

TEST_F(LevelGeometryTest, EachFaultNamesTheElementAtFault) {
    struct Case {
        const char* what;
        // Gets the fixture as an argument because the lambdas capture nothing. They reach its
        // members through a plain LevelGeometryTest reference, which is why those members are
        // public.
        std::function<void(LevelGeometryTest&)> arrange;
        // At 150 the finish lies 52 past the route's last point at z = 98, and beyond the street's
        // end at 110.
        float finishZ;
        const char* element;
        const char* says;
    } cases[] = {
        {"a road drawn without a collider",
         [](LevelGeometryTest& t) {
             // The renderer stays on, so the street is still drawn.
             t.roads->transform()->Children()[0]->gameObject()->GetComponent<BoxCollider>()->SetEnabled(
                 false);
             t.Road("Bridge", {0, -0.1f, 140}, {8, 0.2f, 40}, true); // elsewhere, fine
         },
         100, "Roads/MainStreet", "has no collider"},
        {"a gap in the ground",
         [](LevelGeometryTest& t) {
             auto* street = t.roads->transform()->Children()[0]->gameObject();
             // The street now covers z 0 to 40 and FarEnd 75 to 105, leaving the route without
             // ground from 40 to 75. Collider and renderer shrink together, so the gap is the only
             // mismatch introduced.
             street->transform()->SetPosition({0, -0.1f, 20});
             street->GetComponent<BoxCollider>()->SetSize({8, 0.2f, 40});
             street->GetComponent<MeshRenderer>()->SetSize({8, 0.2f, 40});
             t.Road("FarEnd", {0, -0.1f, 90}, {8, 0.2f, 30}, true);
         },
         100, "Level_T/Route", "no ground"},
        {"a wall across the route",
         [](LevelGeometryTest& t) {
             // Reaches from x = -6 to 6 on a street 8 wide, leaving no way round.
             t.Box("Wall", nullptr, {0, 2, 70}, {12, 4, 1}, true);
         },
         100, "Wall", "blocks the route"},
        {"a finish away from the route's end", [](LevelGeometryTest&) {}, 150, "Level_T/EndPoint",
         "cannot be reached"},
        {"a start marker inside a building",
         [](LevelGeometryTest& t) {
             // The box ends at z = 1.5 while the start marker is at z = 2, so the point itself is
             // outside. The fault shows only if the check allows for room around the marker.
             t.Box("Kiosk", nullptr, {1, 1.5f, 0}, {3, 3, 3}, true);
         },
         100, "Kiosk", "stands inside it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        c.arrange(*this);
        const auto problems = CheckLevelGeometry(MakeLevel(c.finishZ));
        // Fatal, so an empty result ends the whole test, while a wrong element below lets the
        // remaining cases run.
        ASSERT_FALSE(problems.empty());
        // One match is enough, as a single fault may raise further problems.
        bool found = false;
        for (const auto& p : problems)
            found |= p.Element == c.element && p.Message.find(c.says) != std::string::npos;
        EXPECT_TRUE(found) << Describe(problems);
    }
}

} // namespace
