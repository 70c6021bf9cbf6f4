// Renders the shipped bus in the shipped worlds through the real camera brain and
// checks what a player sees from the follow camera, the cab and the right door, and
// what a fall off the edge of each world shows.
#include <cmath>
#include <filesystem>

#include "DrivingTestSupport.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/IRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneFormat.h"
#include "game/driving/Bus.h"
#include "game/driving/BusCamera.h"
#include "game/driving/SmoothFollow.h"
#include "support/OffscreenGl.h"

using namespace bl;

namespace {

struct Shot {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    Vec3 At(int x, int y) const {
        const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
        return Vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.f;
    }
    // Share of the pixels of a box (fractions of the frame, top-left origin) that
    // pass `test`.
    template <class Test> float Share(float x0, float y0, float x1, float y1, Test test) const {
        int hit = 0, n = 0;
        for (int y = int(y0 * h); y < int(y1 * h); y += 2)
            for (int x = int(x0 * w); x < int(x1 * w); x += 2, ++n)
                hit += test(At(x, y));
        return n ? float(hit) / float(n) : 0.f;
    }
};

// The bus body's yellow, lit or in shade: strong red and green, almost no blue
// (the town's tan walls have far more blue).
bool BusYellow(const Vec3& c) {
    return c.r > 0.35f && c.g > 0.5f * c.r && c.b < 0.35f * c.r;
}
// The worlds' sea (#1D5B74 in light) and the camera's sky background.
bool SeaBlue(const Vec3& c) {
    return c.b > c.r + 0.25f && c.g > c.r + 0.15f && c.b < 0.85f;
}
bool SkyBlue(const Vec3& c) {
    return c.r > 0.55f && c.g > 0.68f && c.b > 0.8f;
}
// The cab's dark grey dashboard and black steering wheel.
bool CabDark(const Vec3& c) {
    return c.r < 0.3f && c.g < 0.3f && c.b < 0.35f && std::abs(c.r - c.b) < 0.1f;
}

// A world with the game camera's brain and follow rigs, and a level's bus at its start.
class WorldShots : public drivingtest::Stage {
protected:
    void Build(const char* worldName, const char* levelTemplate) {
        if (!gl.Open(960, 540)) GTEST_SKIP() << gl.error;
        AddGamePlay();
        AddSharedInput();
        LoadResult world = SceneManager::LoadSceneNow(worldName, LoadSceneMode::Additive);
        ASSERT_TRUE(world.Ok()) << world.ToString();

        auto* cameraObject = GameObject::Create("Main Camera");
        auto* camera = cameraObject->AddComponent<Camera>();
        camera->FieldOfView = 55;
        camera->FarClip = 400;
        auto* brain = cameraObject->AddComponent<CameraBrain>();
        brain->defaultBlend = 0; // cut, so each shot shows its camera alone
        brain->onApplyLens = [camera](const CameraPose& p) { camera->FieldOfView = p.fieldOfView; };
        game->GameCamera = camera; // the bus's rig keeps this camera out of the scenery

        GameObject* rigs = InstantiateTemplate("Cameras/FollowRigs");
        ASSERT_NE(rigs, nullptr);
        Transform* r = rigs->transform();
        game->ForwardCamera = r->Find("ForwardCamera")->gameObject()->GetComponent<SmoothFollow>();
        game->BackwardCamera = r->Find("BackwardCamera")->gameObject()->GetComponent<SmoothFollow>();
        game->ForwardCM = r->Find("ForwardCamera/ForwardCM")->gameObject()->GetComponent<VirtualCamera>();
        game->BackwardCM = r->Find("BackwardCamera/BackwardCM")->gameObject()->GetComponent<VirtualCamera>();

        GameObject* level = InstantiateTemplate(levelTemplate);
        ASSERT_NE(level, nullptr);
        Transform* start = level->transform()->Find("StartPos");
        GameObject* busObject = InstantiateTemplate("cars/Bus_01");
        ASSERT_NE(busObject, nullptr);
        busObject->transform()->SetPositionAndRotation(start->Position(), start->Rotation());
        bus = busObject->GetComponent<Bus>();
        rig = bus->BusCamera.Get();
        rig->Setup();
        Seconds(1);
    }
    Shot Take(const char* file) {
        Shot s;
        EXPECT_TRUE(gl.renderer->ReadPixels(s.rgba, s.w, s.h));
        SaveScreenshot(*gl.renderer, std::filesystem::current_path() / file);
        return s;
    }

    test::OffscreenGl gl;
    Bus* bus = nullptr;
    BusCamera* rig = nullptr;
};

class BusViewsScreenshot : public WorldShots {
protected:
    void SetUp() override {
        Stage::SetUp();
        Build("World_01", "Level/Level_001");
    }
};

TEST_F(BusViewsScreenshot, FollowCabAndDoorViews) {
    // Behind the bus: its yellow back in the lower middle, the road ahead above it.
    const Shot follow = Take("bus_view_follow.png");
    EXPECT_GT(follow.Share(0.45f, 0.45f, 0.55f, 0.65f, BusYellow), 0.5f);
    EXPECT_LT(follow.Share(0.0f, 0.0f, 1.0f, 0.3f, BusYellow), 0.05f);

    // From the driver's seat: the dashboard across the bottom, no bus body ahead.
    rig->SetBusView(BusView::Cab);
    Frames(2);
    const Shot cab = Take("bus_view_cab.png");
    EXPECT_GT(cab.Share(0.1f, 0.88f, 0.9f, 1.0f, CabDark), 0.6f);
    EXPECT_LT(cab.Share(0.0f, 0.0f, 1.0f, 0.8f, BusYellow), 0.05f);

    // The closing move: beside the right door, far and high enough to show the bus
    // at length (its roof and its wheels), not a close-up of its side.
    rig->SetBusView(BusView::Default);
    rig->SetRightDoorCam();
    Seconds(1.2);
    ASSERT_EQ(rig->CameraState(), BusCamera::State::None);
    const Shot door = Take("bus_view_door.png");
    EXPECT_GT(door.Share(0.1f, 0.3f, 0.7f, 0.7f, BusYellow), 0.2f);
    EXPECT_LT(door.Share(0.0f, 0.0f, 1.0f, 1.0f, BusYellow), 0.4f) << "a close-up filling the frame";
    EXPECT_GT(door.Share(0.1f, 0.1f, 0.7f, 0.3f, BusYellow), 0.15f) << "the roof is in view";
}

// Over the edge of the world: the camera watches the bus drop from where the road
// ended, the ground's edge in view, instead of following it down into the sky.
TEST_F(BusViewsScreenshot, AFallShowsTheDrop) {
    Rigidbody* body = bus->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    // Where the ground ends, east of the start: the bus drives off there, heading east.
    const Vec3 start = bus->transform()->Position();
    float edgeX = start.x;
    RaycastHit hit;
    while (edgeX < start.x + 2000 &&
           Physics::Raycast({edgeX, 20, start.z}, {0, -1, 0}, hit, 40, kAllLayers, false))
        edgeX += 1;
    ASSERT_LT(edgeX, start.x + 2000) << "the world has an edge";
    bus->transform()->SetPositionAndRotation({edgeX - 6, start.y, start.z}, EulerToQuat({0, 90, 0}));
    body->SetVelocity({9, 0, 0});
    rig->Setup();
    Seconds(2.2);
    ASSERT_LT(bus->transform()->Position().y, start.y - 4) << "falling";
    // The rig stayed at the height of the road it left, looking down at the bus.
    SmoothFollow* follow = game->ForwardCamera.Get();
    EXPECT_GT(follow->transform()->Position().y, start.y + follow->height - 0.5f);
    const Vec3 toBus = glm::normalize(bus->transform()->Position() - follow->transform()->Position());
    EXPECT_GT(glm::dot(follow->transform()->Forward(), toBus), 0.98f);
    const Shot fall = Take("bus_view_fall.png");
    // Beyond the edge lies the sea, not the sky: no empty blue void under the world.
    EXPECT_GT(fall.Share(0.0f, 0.0f, 0.3f, 0.25f, SeaBlue), 0.8f);
    EXPECT_LT(fall.Share(0.0f, 0.0f, 1.0f, 1.0f, SkyBlue), 0.02f);
    EXPECT_GT(fall.Share(0.4f, 0.05f, 0.6f, 0.3f, BusYellow), 0.1f) << "the bus in view";
}

// Where the follow rig would stand behind the bus hangs a park tree's crown: the
// camera stops short of it instead of showing the inside of the leaves, and it is
// the crown's collider that stops it.
TEST_F(BusViewsScreenshot, TheFollowCameraKeepsOutOfATreeCrown) {
    GameObject* crown = GameObject::Find("Park/ParkTree_0/Crown");
    ASSERT_NE(crown, nullptr);
    auto* leaves = crown->GetComponent<SphereCollider>();
    ASSERT_NE(leaves, nullptr) << "the crown has a collider";
    ASSERT_TRUE(leaves->IsQueryOnly()) << "one the bus drives through";
    const Vec3 centre = crown->transform()->Position();
    const float radius = leaves->Radius();
    auto* brain = game->GameCamera->gameObject()->GetComponent<CameraBrain>();
    SmoothFollow* follow = game->ForwardCamera.Get();
    // Facing away from the tree, far enough ahead of it that the rig's place behind
    // the bus (its distance behind the camera target, its height above) is the crown.
    const Vec3 ahead{1, 0, 0};
    const Vec3 target = rig->CameraTargt->LocalPosition();
    const Vec3 start = bus->transform()->Position();
    Vec3 at = centre + ahead * (follow->distance - target.z);
    at.y = start.y;
    auto standBehindTheTree = [&] {
        bus->transform()->SetPositionAndRotation(at, EulerToQuat({0, 90, 0}));
        bus->GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
        rig->Setup();
        Frames(3);
    };
    auto inCrown = [&] { return glm::distance(brain->transform()->Position(), centre) < radius; };

    leaves->SetEnabled(false);
    standBehindTheTree();
    ASSERT_TRUE(inCrown()) << "without the crown's collider the camera stands in the leaves";

    leaves->SetEnabled(true);
    standBehindTheTree();
    EXPECT_FALSE(inCrown());
    EXPECT_GT(brain->KeptOutBy(), 0.5f);
    const Vec3 toBus = glm::normalize(bus->transform()->Position() - brain->transform()->Position());
    EXPECT_GT(glm::dot(brain->transform()->Forward(), toBus), 0.9f) << "still looking at the bus";
    const Shot shot = Take("bus_view_crown.png");
    EXPECT_GT(shot.Share(0.35f, 0.3f, 0.65f, 0.8f, BusYellow), 0.2f) << "the bus, not leaves, fills the view";
}

// Off the land of every world: the bus drops towards water, and the fall zone takes
// the hearts while it is still above the water (it has no collider to land on).
struct FallCase {
    const char* world;
    const char* level;
    Vec3 from;   // on the land, facing the edge
    float yaw;   // degrees
    bool caught; // the fall zone catches the bus before any part of it is in the water
};

constexpr int kGroundLayer = 8; // drivable surfaces (CarConfig.PlaneLayer)

// The water all round a world: the largest flat drawn plane without a collider.
const MeshRenderer* SeaOf() {
    const MeshRenderer* sea = nullptr;
    for (MeshRenderer* r : GameObject::FindObjectsOfType<MeshRenderer>()) {
        const Bounds b = r->WorldBounds();
        if (b.Size().y > 0.01f || r->gameObject()->GetComponent<Collider>()) continue;
        if (!sea || b.Size().x * b.Size().z > sea->WorldBounds().Size().x * sea->WorldBounds().Size().z)
            sea = r;
    }
    return sea;
}

class WorldFallScreenshot : public WorldShots, public ::testing::WithParamInterface<FallCase> {
protected:
    void SetUp() override {
        Stage::SetUp();
        Build(GetParam().world, GetParam().level);
    }
};

TEST_P(WorldFallScreenshot, TheBusDropsTowardsWaterAndIsCaughtAboveIt) {
    const FallCase& c = GetParam();
    const MeshRenderer* sea = SeaOf();
    ASSERT_NE(sea, nullptr) << c.world << " has no water under it";
    const Bounds water = sea->WorldBounds();
    // The water reaches well beyond the land on every side, below the ground.
    Bounds land; // what is drawn of the drivable ground
    for (Collider* col : GameObject::FindObjectsOfType<Collider>())
        if (col->gameObject()->layer == kGroundLayer && !col->AttachedRigidbody())
            for (MeshRenderer* r : col->gameObject()->GetComponentsInChildren<MeshRenderer>())
                land.Encapsulate(r->WorldBounds());
    ASSERT_FALSE(land.IsEmpty());
    EXPECT_LT(water.Min.x, land.Min.x - 200);
    EXPECT_GT(water.Max.x, land.Max.x + 200);
    EXPECT_LT(water.Min.z, land.Min.z - 200);
    EXPECT_GT(water.Max.z, land.Max.z + 200);
    EXPECT_LT(water.Max.y, -1.0f);

    Rigidbody* body = bus->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    const Quat heading = EulerToQuat({0, c.yaw, 0});
    bus->transform()->SetPositionAndRotation(c.from + Vec3(0, 1.2f, 0), heading);
    body->SetVelocity(heading * Vec3(0, 0, 9));
    rig->Setup();
    float lowestWhenCaught = INFINITY;
    for (int f = 0; f < 60 * 8 && !bus->IsFallDead; ++f) {
        // Keep rolling towards the edge as a bus with the pedal down would.
        if (f < 60 * 3 && bus->transform()->Position().y > c.from.y - 0.5f)
            body->SetVelocity(heading * Vec3(0, 0, 9) + Vec3(0, body->Velocity().y, 0));
        Frames(1);
    }
    ASSERT_TRUE(bus->IsFallDead) << "the fall zone took the bus";
    for (MeshRenderer* r : bus->gameObject()->GetComponentsInChildren<MeshRenderer>())
        lowestWhenCaught = std::min(lowestWhenCaught, r->WorldBounds().Min.y);
    if (c.caught) {
        EXPECT_GT(lowestWhenCaught, water.Max.y) << "caught before it reaches the water";
    }

    const Shot fall = Take((std::string("fall_") + c.world + ".png").c_str());
    // What lies below the land is water, not the sky's empty colour.
    EXPECT_GT(fall.Share(0.0f, 0.0f, 1.0f, 1.0f, SeaBlue), 0.1f);
    EXPECT_LT(fall.Share(0.0f, 0.3f, 1.0f, 1.0f, SkyBlue), 0.02f);
    EXPECT_GT(fall.Share(0.3f, 0.0f, 0.7f, 0.7f, BusYellow), 0.02f) << "the bus in view";
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, WorldFallScreenshot,
    ::testing::Values(
        // The harbour's water lies at the quays' feet, above the fall zone's top: the
        // bus's nose is under it when the hearts are taken.
        FallCase{"World_02", "Level/Level_002", {-150, 0, -100}, 270, false}, // off the west quay
        FallCase{"World_03", "Level/Level_004", {0, 0, -60}, 180, true},      // off the meadow road
        FallCase{"World_04", "Level/Level_013", {-40, 0, -84}, 180, true},    // over the south bank
        FallCase{"World_05", "Level/Level_022", {2, 0, -108}, 180, true}),    // off the highway's end
    [](const ::testing::TestParamInfo<FallCase>& info) { return std::string(info.param.world); });

} // namespace
