// The render step runs every frame, headless too: once warm it must not touch the
// heap.
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "support/AllocationCounter.h"

namespace bl {
namespace {

// Swings in and out of the camera's view, so visibility callbacks keep firing.
class Orbit : public Behaviour {
public:
    Orbit() { SetListensForVisibility(true); }
    // The angle in radians. The test starts each prop at a different one, so they are spread
    // around the circle and cross the edge of the view at different times.
    float t = 0;
    int seen = 0;
    void Update() override {
        // A full turn takes 6.28 / 0.05, about 126 frames, at 30 m from the origin, where the
        // camera stands.
        t += 0.05f;
        transform()->SetPosition(Vec3(std::sin(t) * 30, 0, std::cos(t) * 30));
    }
    void OnBecameVisible() override { ++seen; }
};

TEST(RenderNoAlloc, SteadyStateRenderStepDoesNotAllocate) {
    Engine engine;
    engine.CreateScene("Test");
    auto& render = engine.System<RenderSystem>();
    render.SetScreenSize(1280, 720);
    GameObject::Create("Camera")->AddComponent<Camera>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles(Vec3(50, 30, 0));
    sun->AddComponent<Light>();
    auto shared = Material::Create(Colors::White);
    auto glass = Material::Create(Color(1, 1, 1, 0.5f), BlendMode::AlphaBlend);
    for (int i = 0; i < 60; ++i) {
        GameObject* go = GameObject::Create("Prop");
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->SetPrimitive(i % 2 ? "Box" : "Sphere");
        // Every fifth prop is glass, 12 of 60, so opaque and blended items are both in the frame.
        mr->SetSharedMaterial(i % 5 ? shared : glass);
        PropertyBlock b;
        b.SetVector("_MainTex_ST", Vec4(1, 1, 0.1f * float(i), 0));
        mr->SetPropertyBlock(b);
        go->AddComponent<Orbit>()->t = float(i);
    }
    GameObject::Create("Flash")->AddComponent<SpriteRenderer>()->SetColor(Color(1, 1, 1, 0.5f));
    auto* ps = GameObject::Create("Smoke")->AddComponent<ParticleSystem>();
    ps->Settings().MaxParticles = 100;
    // Called after the limit is changed and before the system plays.
    ps->ApplySettings();
    ps->Play();
    // 400 frames are 20 radians, a little over three turns.
    engine.Run(400); // warm: pools full, arrays at size, every renderer seen and unseen

    bl::test::AllocationCounter allocs;
    engine.Run(300);
    // Stopped before the search and the checks below, whose own allocations must not count.
    EXPECT_EQ(allocs.Stop(), 0);
    int seen = 0;
    for (Orbit* o : GameObject::FindObjectsOfType<Orbit>()) seen += o->seen;
    // Guards against an empty success: if the props never crossed the view, the counter would have
    // measured no visibility callbacks.
    EXPECT_GT(seen, 60 * 2) << "the props did go in and out of view";
    EXPECT_GT(render.CurrentRenderer().Stats().DrawCalls, 0);
}

} // namespace
} // namespace bl
