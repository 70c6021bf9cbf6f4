// Pedestrians: one per path from the configured figures, named in path order, and
// walking only while a camera sees them.
#include "game/driving/PedestriansManager.h"

#include <set>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneFormat.h"
#include "engine/spline/PathFollower.h"
#include "engine/spline/Spline.h"
#include "game/driving/DrivingTestSupport.h"
#include "game/driving/Pedestrian.h"
#include "game/driving/PedestrianBound.h"
#include "game/driving/PedestriansConfig.h"
#include "game/driving/PedestriansPath.h"
#include "game/driving/RouteComponents.h"
#include "game/framework/RandomTools.h"

using namespace bl;

namespace {

// A figure as the shipped ones are built: the probe beside the visual, so hiding
// the figure never hides what wakes it.
std::shared_ptr<Template> Figure(const std::string& name, float speed) {
    auto t = std::make_shared<Template>();
    t->path = t->file = "test/" + name;
    // The speed is spliced in as text, so 1.5 becomes 1.500000 and parses back to the same number.
    // The component references are paths relative to the object that carries them: the follower is
    // on the object itself, the bound and the visual are children.
    t->root = nlohmann::json::parse(R"({
      "name": ")" + name + R"(",
      "components": [
        { "type": "PathFollower", "speed": )" +
                                    std::to_string(speed) + R"(, "startPosition": 1 },
        { "type": "Pedestrian", "PedestrianBound": "./Bound", "Visual": "./Visual", "Follower": "." }
      ],
      "children": [
        { "name": "Bound", "components": [
            { "type": "MeshRenderer", "primitive": "Box", "size": [0.8, 1.8, 0.8] },
            { "type": "PedestrianBound" } ] },
        { "name": "Visual", "components": [ { "type": "MeshRenderer", "primitive": "Capsule" } ] }
      ]
    })");
    return t;
}

// Each test builds its own paths and cameras; the fixture supplies the two figures and a fixed
// random seed.
class PedestriansTest : public drivingtest::Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        // SetUp runs before every test, but a static local is initialised once, so the component
        // types are registered a single time per process.
        static const bool registered = [] {
            RegisterRouteComponents(ComponentRegistry::Get());
            return true;
        }();
        (void)registered;
        engine->System<RenderSystem>().SetScreenSize(1280, 720);
        config = std::make_shared<PedestriansConfig>();
        // The speeds differ so that a test can tell from a pedestrian's follower which figure it
        // was made from.
        config->Pedestrians = {Figure("Walker", 1.5f), Figure("Jogger", 3)};
        // Makes the choice of figures repeatable; the test that expects both to appear among
        // twelve paths depends on it.
        RandomTools::Reseed(7);
    }
    // A manager with `n` straight paths along +z, side by side at x = 0, 4, 8, ...
    PedestriansManager* Manager(int n) {
        // The paths exist before the manager is added, and Config is set before any frame runs.
        // Pedestrians are there only after the first frame, so callers run one before they look.
        auto* root = GameObject::Create("Pedestrians");
        for (int i = 0; i < n; ++i) {
            auto* p = GameObject::Create("Path" + std::to_string(i), root->transform());
            p->AddComponent<Spline>()->SetPoints({{4.f * i, 0, 0}, {4.f * i, 0, 30}});
            p->AddComponent<PedestriansPath>();
        }
        auto* m = root->AddComponent<PedestriansManager>();
        m->Config = config;
        return m;
    }
    // An unrotated camera looks along +z, the direction of the paths, and a far clip of 100 covers
    // their 30 units with room to spare.
    Camera* CameraAt(const Vec3& pos) {
        auto* go = GameObject::Create("Camera");
        go->transform()->SetPosition(pos);
        auto* cam = go->AddComponent<Camera>();
        cam->FarClip = 100;
        return cam;
    }
    std::shared_ptr<PedestriansConfig> config;
};

TEST_F(PedestriansTest, EveryPathGetsOneRandomFigureNamedInPathOrder) {
    PedestriansManager* m = Manager(12);
    Frames(1);
    ASSERT_EQ(m->PathList.size(), 12u);
    std::set<float> figures;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        Pedestrian* p = m->PathList[i]->Pedestrian.Get();
        ASSERT_NE(p, nullptr);
        // The number is the path's index, so a pedestrian can be traced back to its path by name.
        EXPECT_EQ(p->gameObject()->name, "Pedestrians_" + std::to_string(i));
        EXPECT_EQ(p->transform()->Parent(), m->transform());
        EXPECT_EQ(p->Follower->spline.Get(), m->PathList[i]->Spline.Get());
        // Placed at the figure's own start position along its path.
        EXPECT_NEAR(p->Follower->Position(), 1.f, 1e-4f);
        // The figures start 1 unit along their path, so path i puts its pedestrian at (4 * i, 0,
        // 1).
        EXPECT_NEAR(glm::distance(p->transform()->Position(), Vec3(4.f * i, 0, 1)), 0.f, 1e-3f);
        figures.insert(p->Follower->speed);
    }
    EXPECT_EQ(figures, (std::set<float>{1.5f, 3.f})) << "each path draws its own figure; repeats allowed";
    // A second round of spawning would leave more than 24 children.
    EXPECT_EQ(m->transform()->ChildCount(), 12 + 12) << "the paths and one pedestrian each, no more";
}

TEST_F(PedestriansTest, APedestrianWalksOnlyWhileACameraSeesIt) {
    PedestriansManager* m = Manager(1);
    Frames(1);
    Pedestrian* p = m->PathList[0]->Pedestrian.Get();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->IsInCamera) << "no camera yet: hidden and frozen";
    EXPECT_FALSE(p->Visual->ActiveSelf());
    // Taken after the first frame, when the figure already stands at its start position; the
    // second that follows must not move it.
    const Vec3 frozen = p->transform()->Position();
    Seconds(1);
    EXPECT_EQ(p->transform()->Position(), frozen);

    Camera* cam = CameraAt({0, 1, -10}); // looking along +z down the path
    // The slower figure covers 1.5 units in this second, so the check for more than 1 unit holds
    // whichever figure was drawn.
    Seconds(1);
    EXPECT_TRUE(p->IsInCamera);
    EXPECT_TRUE(p->Visual->ActiveSelf());
    EXPECT_TRUE(p->Follower->following);
    EXPECT_GT(p->transform()->Position().z, frozen.z + 1.f) << "walks while seen";

    cam->transform()->SetEulerAngles({0, 180, 0}); // turned away
    // Two frames give the camera's result time to reach the pedestrian. The stopping point is read
    // only after that, as it may still take a step before it freezes.
    Frames(2);
    EXPECT_FALSE(p->IsInCamera);
    EXPECT_FALSE(p->Visual->ActiveSelf());
    const Vec3 stoppedAt = p->transform()->Position();
    Seconds(1);
    EXPECT_EQ(p->transform()->Position(), stoppedAt) << "freezes where it is while unseen";

    cam->transform()->SetEulerAngles({0, 0, 0});
    // Any gain in z will do here: what matters is that it goes on from the stopping point and does
    // not return to the start.
    Seconds(0.5);
    EXPECT_TRUE(p->IsInCamera);
    EXPECT_GT(p->transform()->Position().z, stoppedAt.z) << "walks on from where it stopped";
}

} // namespace
