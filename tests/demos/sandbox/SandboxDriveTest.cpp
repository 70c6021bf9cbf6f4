// Headless drives through the sample content: the real world, level and bus on
// real physics, driven through the keyboard driver or a route autopilot.
#include <gtest/gtest.h>

#include <cmath>

#include "App.h"
#include "demos/KeyboardDriver.h"
#include "demos/Sandbox.h"
#include "engine/content/ContentHarness.h"
#include "engine/content/FallZone.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/minimap/MiniMap.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/spline/PathMesh.h"
#include "engine/spline/Spline.h"
#include "engine/traffic/TrafficController.h"
#include "engine/vehicle/OnScreenControls.h"
#include "engine/vehicle/VehicleController.h"

using namespace bl;

namespace {

// Counts the bus entering the trigger it sits on (the game's finish point does the same check).
class TriggerProbe : public Behaviour {
public:
    std::string_view TypeName() const override { return "TriggerProbe"; }
    int busEntries = 0;
    void OnTriggerEnter(Collider& other) override {
        Rigidbody* rb = other.AttachedRigidbody();
        if (rb && rb->gameObject()->GetComponent<VehicleController>()) ++busEntries;
    }
};

// Steers along the level's route (pure pursuit) by writing the shared driver record.
class RouteAutopilot : public Behaviour {
public:
    std::string_view TypeName() const override { return "RouteAutopilot"; }
    Ref<Spline> route;
    float lookAhead = 9.f;

protected:
    void Update() override {
        auto* v = gameObject()->GetComponent<VehicleController>();
        auto* input = OnScreenControls::Instance();
        if (!route || !v || !input) return;
        Transform* t = transform();
        const float along = route->NearestDistance(t->Position());
        const Vec3 aim = route->EvaluatePositionAtDistance(std::min(route->Length(), along + lookAhead));
        const Vec3 local = t->InverseTransformPoint(aim);
        // Right is -X: a target on the right (negative x) needs positive steer.
        const float angle = std::atan2(-local.x, std::max(0.1f, local.z));
        input->Inputs.Steer = std::clamp(angle * 2.5f, -1.f, 1.f);
        input->Inputs.Throttle = v->SpeedKmh() < 22.f ? 0.6f : 0.f;
        input->Inputs.Brake = 0;
        input->Inputs.Handbrake = 0;
    }
};

class SandboxDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllComponents(); // the shipped world names game components too
        contenttest::UseBuildAssets();
        SceneManager::Reset();
        Input::Reset();
        m_engine = std::make_unique<Engine>();
        m_engine->System<InputSystem>();
        RegisterSandboxScene();
        LoadResult r = SceneManager::LoadSceneNow(kSandboxScene);
        ASSERT_TRUE(r.Ok()) << r.ToString();
        m_bus = GameObject::FindObjectOfType<VehicleController>();
        ASSERT_NE(m_bus, nullptr);
        m_engine->Run(30); // settle on the suspension
    }
    void TearDown() override {
        Input::Reset();
        m_engine.reset();
        SceneManager::Reset();
    }
    Vec3 BusPos() const { return m_bus->transform()->Position(); }
    void Teleport(const Vec3& p, const Quat& q) {
        m_bus->transform()->SetPosition(p);
        m_bus->transform()->SetRotation(q);
        if (auto* sim = m_bus->Sim()) sim->Teleport(p, q);
    }

    std::unique_ptr<Engine> m_engine;
    VehicleController* m_bus = nullptr;
};

TEST_F(SandboxDriveTest, SandboxPlacesBusOnStartMarkerAndWiresMapTrafficAndRoute) {
    GameObject* level = GameObject::Find("Level_001");
    ASSERT_NE(level, nullptr);
    Transform* startT = level->transform()->Find("StartPos");
    ASSERT_NE(startT, nullptr);
    GameObject* start = startT->gameObject();
    EXPECT_FALSE(start->ActiveSelf()); // the marker is hidden once the bus stands on it
    const Vec3 s = start->transform()->Position();
    EXPECT_NEAR(BusPos().x, s.x, 0.3f);
    EXPECT_NEAR(BusPos().z, s.z, 0.3f);
    // Resting on its wheels on the road, not sunk into it nor dropped from the sky.
    EXPECT_GT(BusPos().y, 0.7f);
    EXPECT_LT(BusPos().y, 1.4f);
    EXPECT_GE(m_bus->Sim()->WheelsOnGround(), 4);

    auto* map = GameObject::FindObjectOfType<MiniMap>();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->MapCamera(), nullptr);
    EXPECT_EQ(map->Target.Get(), m_bus->transform());
    EXPECT_TRUE(map->MapCamera()->Orthographic);
    EXPECT_NEAR(map->MapCamera()->transform()->Position().x, BusPos().x, 0.5f);
    EXPECT_NEAR(map->MapCamera()->transform()->Position().z, BusPos().z, 0.5f);

    auto* traffic = GameObject::FindObjectOfType<TrafficController>();
    ASSERT_NE(traffic, nullptr);
    EXPECT_EQ(traffic->CenterPoint(), m_bus->transform());

    auto* ribbon = GameObject::FindObjectOfType<PathMesh>();
    ASSERT_NE(ribbon, nullptr);
    ASSERT_NE(ribbon->Mesh(), nullptr);
    EXPECT_GT(ribbon->Mesh()->TriangleCount(), 100);
}

TEST_F(SandboxDriveTest, HeldThrottleKeyDrivesForwardAlongTheRoadAndReverseKeyBacksUp) {
    const Vec3 before = BusPos();
    Input::InjectKeyDown(Key::W);
    m_engine->Run(360); // 6 s: a 12 t bus pulls away slowly
    const Vec3 after = BusPos();
    EXPECT_GT(after.z - before.z, 15.f) << "the bus should have driven forward along +Z";
    EXPECT_LT(std::abs(after.x - before.x), 1.0f) << "and stayed in its lane";
    EXPECT_GT(m_bus->SpeedKmh(), 10.f);

    Input::InjectKeyUp(Key::W);
    Input::InjectKeyDown(Key::S);
    m_engine->Run(300);
    EXPECT_LT(std::abs(m_bus->SpeedKmh()), 1.f) << "the brake key stops the bus";
    Input::InjectKeyUp(Key::S);

    Input::InjectKeyDown(Key::R);
    m_engine->Run(2);
    Input::InjectKeyUp(Key::R);
    m_engine->Run(90); // the gear change completes over the shift delay
    EXPECT_EQ(m_bus->Gear(), -1);
    const float zStopped = BusPos().z;
    Input::InjectKeyDown(Key::W);
    m_engine->Run(180);
    EXPECT_LT(BusPos().z, zStopped - 2.f) << "throttle in reverse backs the bus up";
}

TEST_F(SandboxDriveTest, DrivingTheRouteEntersTheFinishTrigger) {
    GameObject* finish = GameObject::Find("Level_001/EndPoint");
    ASSERT_NE(finish, nullptr);
    auto* probe = finish->AddComponent<TriggerProbe>();
    m_bus->GetComponent<KeyboardDriver>()->SetEnabled(false);
    auto* pilot = m_bus->gameObject()->AddComponent<RouteAutopilot>();
    pilot->route = GameObject::Find("Level_001/Route")->GetComponent<Spline>();

    for (int i = 0; i < 60 * 60 && probe->busEntries == 0; ++i)
        m_engine->Step(1.f / 60.f);
    EXPECT_EQ(probe->busEntries, 1) << "bus ended at " << BusPos().x << ", " << BusPos().z;
    EXPECT_EQ(GameObject::FindObjectOfType<FallZone>()->EnteredCount(), 0);
}

TEST_F(SandboxDriveTest, DrivingOffTheMapEdgeEntersTheFallZone) {
    auto* zone = GameObject::FindObjectOfType<FallZone>();
    ASSERT_NE(zone, nullptr);
    GameObject* fallen = nullptr;
    Connection c = zone->ConnectEntered([&](GameObject& go) { fallen = &go; });
    // Near the north end of the main street, facing the edge of the map.
    Teleport({-2, 1.2f, 224}, Quat(1, 0, 0, 0));
    m_engine->Run(30);
    Input::InjectKeyDown(Key::W);
    for (int i = 0; i < 60 * 30 && !fallen; ++i)
        m_engine->Step(1.f / 60.f);
    EXPECT_EQ(fallen, m_bus->gameObject());
    EXPECT_LT(BusPos().y, -10.f);
}

} // namespace
