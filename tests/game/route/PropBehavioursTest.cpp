// The small prop behaviours: billboard, pulsing alpha, random animation start,
// hide at start, particle tint.
#include <cmath>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/driving/AlignToView.h"
#include "game/driving/AnimStartRandom.h"
#include "game/driving/DisableOnStart.h"
#include "game/driving/DrivingTestSupport.h"
#include "game/driving/OscillateAlpha.h"
#include "game/driving/ParticleModify.h"

using namespace bl;

namespace {

class PropBehavioursTest : public drivingtest::Stage {};

TEST_F(PropBehavioursTest, BillboardTakesTheMainCamerasRotationEveryFrame) {
    auto* camGo = GameObject::Create("Main Camera");
    // Camera::Main finds its camera by this tag, and the sign is given no camera of its own.
    camGo->tag = "MainCamera";
    auto* cam = camGo->AddComponent<Camera>();
    camGo->transform()->SetEulerAngles({20, 135, 0});
    auto* sign = GameObject::Create("Sign")->AddComponent<AlignToView>();
    Frames(1);
    ASSERT_EQ(sign->AlignToCamera.Get(), Camera::Main()) << "takes the main camera when none is set";
    // Compares the quaternions component by component. A negated quaternion is the same rotation
    // but would fail, so the sign must carry the camera's values themselves.
    EXPECT_LT(glm::length(sign->transform()->Rotation() - cam->transform()->Rotation()), 1e-5f);
    // A second, different rotation shows that the sign keeps following and did not just copy the
    // camera once at start.
    camGo->transform()->SetEulerAngles({0, -40, 0});
    Frames(1);
    EXPECT_LT(glm::length(sign->transform()->Rotation() - cam->transform()->Rotation()), 1e-5f);
}

TEST_F(PropBehavioursTest, AlphaPulsesWithAPeriodOfPiOnItsOwnMaterialCopy) {
    auto shared = Material::Create(Color(0.2f, 0.4f, 0.6f, 1), BlendMode::AlphaBlend);
    auto* go = GameObject::Create("Glow");
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetPrimitive("Quad");
    r->SetSharedMaterial(shared);
    // Stands for the other users of the material; it must keep pointing at one that nobody
    // changes.
    auto* other = GameObject::Create("Other")->AddComponent<MeshRenderer>();
    other->SetSharedMaterial(shared);
    auto* pulse = go->AddComponent<OscillateAlpha>();
    for (int i = 0; i < 100; ++i) {
        Frames(1);
        const double t = Time::TimeSinceLevelLoad();
        const Color c = pulse->PulsedMaterial()->Color();
        // The sine of 2t repeats every pi seconds, and the 0.5 scale and offset keep alpha between
        // 0 and 1: t = 0 gives 0.5, pi / 4 gives 1 and 3 * pi / 4 gives 0.
        ASSERT_NEAR(c.a, 0.5 + 0.5 * std::sin(2 * t), 1e-5);
        ASSERT_EQ(Vec3(c), Vec3(0.2f, 0.4f, 0.6f)) << "red, green and blue stay";
    }
    EXPECT_NE(pulse->PulsedMaterial(), shared);
    EXPECT_FLOAT_EQ(shared->Color().a, 1.f) << "the other users of the shared material do not pulse";
}

TEST_F(PropBehavioursTest, AnimatedPropsStartAtRandomPointsInsideTheirRange) {
    std::string error;
    auto controller = AnimatorController::FromJson(
        nlohmann::json::parse(R"({"layers":[{"name":"Base","states":[{"name":"Idle"},{"name":"Sway"}]}]})"),
        "test/Flag", error);
    ASSERT_TRUE(controller) << error;
    // A fixed seed keeps the eight start points the same on every run, so the count at the end
    // cannot fail by chance.
    Random::Seed(3);
    std::set<float> starts;
    for (int i = 0; i < 8; ++i) {
        auto* go = GameObject::Create("Flag");
        auto* anim = go->AddComponent<Animator>();
        anim->SetController(controller);
        auto* r = go->AddComponent<AnimStartRandom>();
        // The fields are set after the component is added, so it must wait for its first frame
        // before it reads them. Sway is the second state in the controller, which shows that the
        // name is used.
        r->animName = "Sway";
        r->startTimeRangeMin = 0.25f;
        r->startTimeRangeMax = 0.5f;
        Frames(1);
        EXPECT_EQ(anim->CurrentStateName(0), "Sway");
        EXPECT_GE(r->StartedAt(), 0.25f);
        EXPECT_LE(r->StartedAt(), 0.5f);
        starts.insert(r->StartedAt());
    }
    // Some repeats are tolerated; more than four different points among eight copies is enough to
    // show that each one draws its own.
    EXPECT_GT(starts.size(), 4u) << "copies do not start in step";
}

TEST_F(PropBehavioursTest, HideAtStartAndParticleTint) {
    auto* helper = GameObject::Create("AuthorMarker");
    helper->AddComponent<DisableOnStart>();
    // Adding the component hides nothing yet; the object goes inactive when the first frame starts
    // it.
    EXPECT_TRUE(helper->ActiveSelf());
    Frames(1);
    EXPECT_FALSE(helper->ActiveSelf());

    auto shared = Material::Create(Colors::White);
    auto* a = GameObject::Create("SmokeA")->AddComponent<ParticleSystem>();
    auto* b = GameObject::Create("SmokeB")->AddComponent<ParticleSystem>();
    // Both systems begin with the same material, so the tint has to give them a copy: they turn
    // red while the shared one stays white.
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    auto* tint = GameObject::Create("Tint")->AddComponent<ParticleModify>();
    tint->PsrColorNeedSets = {a, b, nullptr}; // a missing entry is skipped
    tint->SetColor(Colors::Red);
    EXPECT_EQ(a->Material()->Color(), Colors::Red);
    EXPECT_EQ(b->Material()->Color(), Colors::Red);
    EXPECT_EQ(shared->Color(), Colors::White);
}

} // namespace
