/*
 * Runs the render components without a window and checks what a game would notice: bounds,
 * visibility callbacks, and the frame handed to the renderer. Tests place objects around a camera,
 * step the engine with Run, then read the renderers, the probes' records or the render system's
 * last frame. Most effects, such as callbacks and destruction, only show after a step, so the
 * order of changes and Run calls is part of each test. A second fixture writes material files into
 * a temporary asset root and builds components from JSON, checking both loaded values and reported
 * errors.
 */
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFormat.h"

namespace bl {
namespace {

// Counts the callbacks it gets. The counts are never reset, so tests compare running totals.
// Without the call in the constructor it would hear nothing, since listening has to be asked for.
struct VisibilityProbe : Behaviour {
    VisibilityProbe() { SetListensForVisibility(true); }
    int visible = 0;
    int invisible = 0;
    void OnBecameVisible() override { ++visible; }
    void OnBecameInvisible() override { ++invisible; }
};

// Writes its calls into a log kept outside, so they can be checked after it is gone.
struct LoggingProbe : Behaviour {
    // With listen false the probe sits on the object but hears nothing until a test switches it
    // on.
    LoggingProbe(std::vector<std::pair<int, bool>>* log, int id, bool listen) : Log(log), Id(id) {
        SetListensForVisibility(listen);
    }
    // Borrowed, so the vector must outlive every call to the probe. Each entry is the probe's id,
    // then true for coming into view or false for leaving it.
    std::vector<std::pair<int, bool>>* Log;
    int Id;
    void OnBecameVisible() override { Log->push_back({Id, true}); }
    void OnBecameInvisible() override { Log->push_back({Id, false}); }
};

class RenderComponentsTest : public ::testing::Test {
protected:
    // The screen size fixes the numbers used below: the centre is (640, 360) and the aspect 1280 /
    // 720 = 1.78.
    void SetUp() override {
        engine.CreateScene("Test");
        render = &engine.System<RenderSystem>();
        render->SetScreenSize(1280, 720);
    }
    // The camera is left unrotated and so looks along +Z: tests put objects at positive z to be
    // seen and at negative z to be hidden.
    GameObject* MakeCamera(const Vec3& pos, bool ortho = false) {
        GameObject* go = GameObject::Create("Camera");
        go->transform()->SetPosition(pos);
        auto* cam = go->AddComponent<Camera>();
        cam->Orthographic = ortho;
        cam->OrthographicSize = 5;
        cam->FarClip = 100;
        return go;
    }
    // The probe hears about the renderer on its own object, so both are added to the same one.
    GameObject* MakeProbe(const Vec3& pos) {
        GameObject* go = GameObject::Create("Probe");
        go->transform()->SetPosition(pos);
        go->AddComponent<MeshRenderer>()->SetPrimitive("Box");
        go->AddComponent<VisibilityProbe>();
        return go;
    }
    Engine engine;
    // Owned by the engine and valid as long as it is.
    RenderSystem* render = nullptr;
};

// World bounds are cached per renderer; every way its box can change must show.
TEST_F(RenderComponentsTest, CachedWorldBoundsFollowParentSizeAndMeshEdits) {
    MakeCamera(Vec3(0));
    GameObject* parent = GameObject::Create("Parent");
    GameObject* probe = MakeProbe(Vec3(0, 0, 10));
    // The parent is still at the origin here, so the probe's local and world positions are both
    // (0, 0, 10).
    probe->transform()->SetParent(parent->transform());
    auto* mr = probe->GetComponent<MeshRenderer>();
    auto* p = probe->GetComponent<VisibilityProbe>();
    engine.Run(2);
    EXPECT_TRUE(mr->IsVisible());
    EXPECT_EQ(mr->WorldBounds().Center(), Vec3(0, 0, 10));

    // The child stays 10 ahead of its parent, so it lands at -30 + 10 = -20, behind the camera,
    // without its own transform being touched.
    parent->transform()->SetPosition(Vec3(0, 0, -30)); // only the parent moves
    engine.Run(1);
    EXPECT_EQ(mr->WorldBounds().Center(), Vec3(0, 0, -20));
    EXPECT_FALSE(mr->IsVisible());
    EXPECT_EQ(p->invisible, 1);

    // Half of 60 is 30, so around z = -20 the box now spans -50 to 10 and overlaps the view again,
    // although its centre is still behind the camera.
    mr->SetSize(Vec3(60)); // now reaches in front of the camera
    engine.Run(1);
    EXPECT_EQ(mr->WorldBounds().Extents(), Vec3(30));
    EXPECT_TRUE(mr->IsVisible());
    // Headless the frame and its statistics are made when asked, from the scene as
    // it is then: asked before anything else changes, they are the step's.
    EXPECT_EQ(render->LastFrame().Items.size(), 1u);
    EXPECT_GT(render->CurrentRenderer().Stats().Triangles, 0);

    auto mesh = std::make_shared<Mesh>("edited");
    mesh->Vertices = {{Vec3(-1, 0, 0)}, {Vec3(1, 0, 0)}, {Vec3(0, 1, 0)}};
    mesh->Indices = {0, 1, 2};
    mesh->MarkChanged();
    // The triangle runs from -1 to 1 in x. The expected 1 also shows that the size of 60 set
    // earlier does not stretch a mesh given directly. No step is run in between: the bounds are
    // right as soon as they are asked for.
    mr->SetMesh(mesh);
    EXPECT_EQ(mr->WorldBounds().Max.x, 1.f);
    // The renderer still holds the same pointer, so comparing pointers could not reveal this edit.
    // MarkChanged has to follow each change to the vertices.
    mesh->Vertices[1].Position.x = 5; // the same mesh edited in place
    mesh->MarkChanged();
    EXPECT_EQ(mr->WorldBounds().Max.x, 5.f);
}

TEST_F(RenderComponentsTest, VisibilityCallbacksFollowCamerasHeadless) {
    GameObject* camGo = MakeCamera(Vec3(0));
    GameObject* probe = MakeProbe(Vec3(0, 0, 10));
    auto* p = probe->GetComponent<VisibilityProbe>();
    // The null renderer is in use, so the callbacks below cannot depend on anything being drawn.
    EXPECT_TRUE(render->CurrentRenderer().IsNull());

    engine.Run(1);
    EXPECT_EQ(p->visible, 1);
    EXPECT_TRUE(probe->GetComponent<MeshRenderer>()->IsVisible());
    engine.Run(3);
    EXPECT_EQ(p->visible, 1) << "only on changes";

    probe->transform()->SetPosition(Vec3(0, 0, -10)); // behind the camera
    engine.Run(1);
    EXPECT_EQ(p->invisible, 1);

    // The box is back in front of the camera, but bit 3 of the mask is cleared and the box is on
    // layer 3, so position alone no longer makes it visible.
    probe->transform()->SetPosition(Vec3(0, 0, 10));
    probe->layer = 3;
    camGo->GetComponent<Camera>()->CullingMask = ~(1u << 3);
    engine.Run(1);
    EXPECT_EQ(p->visible, 1) << "a camera that does not draw the layer does not see it";

    // A second camera that sees layer 3 makes it visible; losing the first changes nothing.
    GameObject* second = MakeCamera(Vec3(0, 0, 5));
    engine.Run(1);
    EXPECT_EQ(p->visible, 2);
    // The camera switched off already ignored layer 3 and the second one still sees the box, so
    // the count of invisible calls has to stay at 1.
    camGo->SetActive(false);
    engine.Run(1);
    EXPECT_EQ(p->invisible, 1);
    second->SetActive(false);
    engine.Run(1);
    EXPECT_EQ(p->invisible, 2) << "out of view of every camera";
}

// Only behaviours that asked get the callbacks, in component order; one that stops
// asking or is destroyed gets nothing more, and an object nobody listens on still
// has its visibility without any callback (headless worked out when asked, so the
// step counts only the listened renderers' changes).
TEST_F(RenderComponentsTest, VisibilityCallbacksReachOnlyTheListenersStillThere) {
    MakeCamera(Vec3(0));
    std::vector<std::pair<int, bool>> log;
    GameObject* go = GameObject::Create("Listened");
    go->transform()->SetPosition(Vec3(0, 0, 10));
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->SetPrimitive("Box");
    // The ids follow the order in which the components are added, so the order of the log entries
    // shows the order of the calls.
    auto* deaf = go->AddComponent<LoggingProbe>(&log, 1, false);
    auto* second = go->AddComponent<LoggingProbe>(&log, 2, true);
    auto* first = go->AddComponent<LoggingProbe>(&log, 3, true);
    GameObject* plain = GameObject::Create("Unlistened");
    plain->transform()->SetPosition(Vec3(0, 0, 10));
    plain->AddComponent<MeshRenderer>()->SetPrimitive("Box");
    EXPECT_TRUE(go->HasVisibilityListeners());
    EXPECT_FALSE(plain->HasVisibilityListeners());
    // Moves both boxes together and runs one step, so any difference between them comes from
    // listening, not from position.
    auto flip = [&](float z) {
        go->transform()->SetPosition(Vec3(0, 0, z));
        plain->transform()->SetPosition(Vec3(0, 0, z));
        engine.Run(1);
    };
    using Calls = std::vector<std::pair<int, bool>>;

    engine.Run(1);
    EXPECT_EQ(log, (Calls{{2, true}, {3, true}})) << "listeners in component order, the deaf one left out";
    EXPECT_EQ(render->LastVisibilityChanges(), 1) << "the listened renderer came into view";
    EXPECT_TRUE(plain->GetComponent<MeshRenderer>()->IsVisible());

    log.clear();
    // Probe 1 starts listening while the box is in view, but the box moves away before the next
    // step, so it hears only the change to invisible and no visible call first.
    deaf->SetListensForVisibility(true);
    first->SetListensForVisibility(false);
    flip(-10);
    EXPECT_EQ(log, (Calls{{1, false}, {2, false}}));
    EXPECT_FALSE(plain->GetComponent<MeshRenderer>()->IsVisible());

    log.clear();
    // Probe 3 stopped listening earlier, so removing probes 1 and 2 leaves the object with no
    // listener at all.
    GameObject::Destroy(deaf);
    GameObject::Destroy(second);
    engine.Run(1); // destruction is flushed at the end of the frame
    EXPECT_FALSE(go->HasVisibilityListeners()) << "destroyed listeners are forgotten";
    // Both boxes do come back into view, which IsVisible confirms below, yet nothing is logged and
    // no change is counted.
    flip(10);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(mr->IsVisible());
    EXPECT_TRUE(plain->GetComponent<MeshRenderer>()->IsVisible());
    EXPECT_EQ(render->LastVisibilityChanges(), 0) << "nobody listens on either any more";
}

// Headless the step tracks a renderer only while its object listens; IsVisible answers
// the others on request. A listener that comes (or comes back) is told of the view it
// finds, as for a renderer switched on, and then of every change; one that goes hears
// nothing more. Moving and static renderers alike.
TEST_F(RenderComponentsTest, ListenersComingAndGoingAreToldTheViewTheyFind) {
    MakeCamera(Vec3(0));
    // Each pass makes and destroys its own box, and both passes share the one camera.
    for (const bool isStatic : {false, true}) {
        SCOPED_TRACE(isStatic ? "static" : "moving");
        std::vector<std::pair<int, bool>> log;
        using Calls = std::vector<std::pair<int, bool>>;
        GameObject* go = GameObject::Create("Box");
        go->transform()->SetPosition(Vec3(0, 0, 10));
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->SetPrimitive("Box");
        mr->IsStatic = isStatic;
        // Only moves the box. Whether a step follows is left to the caller, because some checks
        // want the answer before any step has run.
        auto place = [&](float z) { go->transform()->SetPosition(Vec3(0, 0, z)); };
        engine.Run(2);
        EXPECT_TRUE(mr->IsVisible()) << "answered on request";
        // No step runs between the move and the question, so an answer remembered from the last
        // step would wrongly be true.
        place(-10);
        EXPECT_FALSE(mr->IsVisible()) << "on request, from where it is now";
        place(10);
        engine.Run(1);

        // The box has been in view for a while, so nothing changes in the step that follows. The
        // probe must still get one visible call, and the second step must not repeat it.
        auto* probe = go->AddComponent<LoggingProbe>(&log, 1, true); // comes while in view
        engine.Run(2);
        EXPECT_EQ(log, (Calls{{1, true}})) << "told of the view it finds, once";
        place(-10);
        engine.Run(1);
        EXPECT_EQ(log, (Calls{{1, true}, {1, false}}));
        EXPECT_FALSE(mr->IsVisible());

        log.clear();
        probe->SetListensForVisibility(false); // goes, and the box comes into view
        place(10);
        engine.Run(1);
        EXPECT_EQ(log, Calls{});
        EXPECT_TRUE(mr->IsVisible());
        // The box leaves view while nobody listens, so this change is never reported, not even
        // once the probe listens again.
        place(-10);
        engine.Run(1);
        probe->SetListensForVisibility(true); // comes back out of view: nothing to tell
        engine.Run(1);
        EXPECT_EQ(log, Calls{});
        place(10);
        engine.Run(1);
        EXPECT_EQ(log, (Calls{{1, true}}));

        log.clear();
        // Switching the renderer off counts as leaving view although the box has not moved.
        mr->SetEnabled(false);
        engine.Run(1);
        EXPECT_EQ(log, (Calls{{1, false}})) << "switched off while seen";
        EXPECT_FALSE(mr->IsVisible());
        // The probe stops listening before the renderer comes back, so the log must keep its
        // single entry through everything that follows.
        probe->SetListensForVisibility(false);
        mr->SetEnabled(true);
        engine.Run(1);
        EXPECT_TRUE(mr->IsVisible());
        mr->SetEnabled(false);
        EXPECT_FALSE(mr->IsVisible()) << "a renderer switched off is not seen";
        engine.Run(1);
        EXPECT_EQ(log, (Calls{{1, false}}));
        // The probe points at this pass's log, so the box has to be gone before the log goes out
        // of scope. The extra step lets the deferred destruction happen.
        GameObject::Destroy(go);
        engine.Run(1);
    }
}

// The render step follows moving renderers switched on and off from the live
// list's recent changes, and walks the whole list when more changed than it keeps:
// after each round every live renderer must still be culled (seen in front of the
// camera, not behind it).
TEST_F(RenderComponentsTest, MovingRenderersSwitchedOnAndOffAreAllStillCulled) {
    MakeCamera(Vec3(0));
    std::vector<GameObject*> probes;
    // Enough that switching all of them off and on makes 600 changes between two steps.
    for (int i = 0; i < 300; ++i)
        probes.push_back(MakeProbe(Vec3(0, 0, 10)));
    engine.Run(1);
    struct Round {
        const char* what;
        std::function<void()> change;
    };
    // The rounds build on each other: each starts from the state the one before it left, so their
    // order matters.
    const std::vector<Round> rounds = {
        {"a few switched off",
         [&] {
             for (int i = 0; i < 5; ++i)
                 probes[i]->SetActive(false);
         }},
        {"and on again, a few others off",
         [&] {
             for (int i = 0; i < 5; ++i)
                 probes[i]->SetActive(true);
             // These three are disabled as components while their objects stay active. Later
             // rounds toggle only the objects, so these renderers stay off and the check skips
             // them.
             for (int i = 10; i < 13; ++i)
                 probes[i]->GetComponent<MeshRenderer>()->SetEnabled(false);
         }},
        {"more switched than the step keeps",
         [&] {
             // Everything goes off and on again with no step in between, so the end state matches
             // the start and only the number of changes is large.
             for (GameObject* p : probes)
                 p->SetActive(false);
             for (GameObject* p : probes)
                 p->SetActive(true);
         }},
        {"some destroyed, some made",
         [&] {
             for (int i = 20; i < 23; ++i)
                 GameObject::Destroy(probes[i]);
             // Destroyed objects leave the list at once, so that no later loop touches their
             // pointers. With three gone and four added, 301 remain.
             probes.erase(probes.begin() + 20, probes.begin() + 23);
             engine.Run(1);
             for (int i = 0; i < 4; ++i)
                 probes.push_back(MakeProbe(Vec3(0, 0, 10)));
         }},
    };
    for (const Round& r : rounds) {
        r.change();
        // Both positions are needed: a renderer the step has lost keeps its old answer, which is
        // wrong in at least one of them.
        for (const float z : {-10.f, 10.f}) {
            for (GameObject* p : probes)
                p->transform()->SetPosition(Vec3(0, 0, z));
            engine.Run(1);
            // Counted instead of checked one by one, so a broken round gives one message and not
            // hundreds.
            int wrong = 0;
            for (GameObject* p : probes) {
                auto* mr = p->GetComponent<MeshRenderer>();
                if (mr->IsActiveAndEnabled() && mr->IsVisible() != (z > 0)) ++wrong;
            }
            EXPECT_EQ(wrong, 0) << r.what << ", moved to z " << z;
        }
    }
}

TEST_F(RenderComponentsTest, DisablingAVisibleRendererReportsInvisibleNextRenderStep) {
    MakeCamera(Vec3(0), /*ortho=*/true);
    GameObject* probe =
        MakeProbe(Vec3(4, 0, 10)); // inside the 5 m orthographic half-height, 8.9 m half-width
    // The unit box spans 11.5 to 12.5 in x, beyond the half-width of 5 * 1.78 = 8.9.
    GameObject* outside = MakeProbe(Vec3(12, 0, 10));
    auto* p = probe->GetComponent<VisibilityProbe>();
    engine.Run(1);
    EXPECT_EQ(p->visible, 1);
    EXPECT_EQ(outside->GetComponent<VisibilityProbe>()->visible, 0) << "orthographic bounds";
    // Disabling does not call the probe from inside SetEnabled; the call waits for the next render
    // step.
    probe->GetComponent<MeshRenderer>()->SetEnabled(false);
    EXPECT_EQ(p->invisible, 0) << "not in the middle of the disable";
    engine.Run(1);
    EXPECT_EQ(p->invisible, 1);
    probe->GetComponent<MeshRenderer>()->SetEnabled(true);
    engine.Run(1);
    EXPECT_EQ(p->visible, 2);
}

TEST_F(RenderComponentsTest, PropertyBlocksArePerRendererAndMaterialIsShared) {
    auto shared = Material::Create(Colors::White);
    shared->SetMainTextureST(Vec4(2, 1, 0, 0));
    GameObject* a = MakeProbe(Vec3(0));
    GameObject* b = MakeProbe(Vec3(1, 0, 0));
    auto* ra = a->GetComponent<MeshRenderer>();
    auto* rb = b->GetComponent<MeshRenderer>();
    ra->SetSharedMaterial(shared);
    rb->SetSharedMaterial(shared);

    PropertyBlock mpb;
    ra->GetPropertyBlock(mpb);
    EXPECT_TRUE(mpb.IsEmpty());
    const Vec4 st = ra->SharedMaterial()->GetVector("_MainTex_ST");
    // Starts from the material's tiling and changes only the x offset, giving (2, 1, -0.25, 0). A
    // block value replaces the whole vector, so the parts to keep must be copied in.
    mpb.SetVector("_MainTex_ST", Vec4(st.x, st.y, -0.25f, st.w));
    ra->SetPropertyBlock(mpb);
    mpb.SetVector("_MainTex_ST", Vec4(9)); // the renderer keeps its own copy
    PropertyBlock back;
    ra->GetPropertyBlock(back);
    EXPECT_EQ(back.GetVector("_MainTex_ST"), Vec4(2, 1, -0.25f, 0));
    EXPECT_FALSE(rb->HasPropertyBlock());
    EXPECT_EQ(shared->MainTextureST(), Vec4(2, 1, 0, 0));

    // The instance material is a copy: changing it leaves the shared one alone.
    ra->Material()->SetColor(Color(1, 1, 1, 0.5f));
    // Asking for the instance material gave the first renderer its own copy, so the shared alpha
    // stays 1 and the second renderer still points at the original.
    EXPECT_EQ(shared->Color().a, 1.f);
    EXPECT_EQ(rb->SharedMaterial(), shared);

    // Both boxes are at z = 0, so a camera at z = -5 has them in front of it.
    MakeCamera(Vec3(0, 0, -5));
    engine.Run(1);
    const RenderFrame& f = render->LastFrame();
    ASSERT_EQ(f.Items.size(), 2u);
    // The frame refers to the instance made above, which shows that Material() returns the same
    // copy when asked again.
    EXPECT_EQ(f.Items[0].MaterialRef, ra->Material().get());
    ASSERT_NE(f.Items[0].Block, nullptr);
    EXPECT_EQ(f.Items[1].MaterialRef, shared.get());
    EXPECT_EQ(f.Items[0].MeshRef, f.Items[1].MeshRef) << "primitive meshes are shared";
    EXPECT_EQ(render->CurrentRenderer().Stats().DrawCalls, 2);
}

// Every renderer read from a file passes through its primitive's unit size before its
// own size is set; that mesh stays made, other sizes live only while in use.
TEST_F(RenderComponentsTest, APrimitivesUnitMeshOutlivesItsRenderers) {
    // Weak pointers, so the test itself does not keep either mesh alive.
    std::weak_ptr<Mesh> unit, sized;
    {
        auto* r = GameObject::Create("Capsule")->AddComponent<MeshRenderer>();
        r->SetPrimitive("Capsule");
        unit = r->Mesh();
        r->SetSize(Vec3(2, 3, 2));
        sized = r->Mesh();
        // Asking for the same primitive and size gives the very same mesh, so equal shapes are
        // shared rather than rebuilt.
        EXPECT_EQ(sized.lock(), PrimitiveMesh("Capsule", Vec3(2, 3, 2)));
        GameObject::Destroy(r->gameObject());
    }
    // Destruction is deferred to the end of the frame; until then the renderer would still hold
    // the sized mesh.
    engine.Run(1);
    EXPECT_TRUE(sized.expired());
    ASSERT_FALSE(unit.expired());
    EXPECT_EQ(unit.lock(), PrimitiveMesh("Capsule", Vec3(1)));
}

TEST_F(RenderComponentsTest, CameraMainScreenPointsAndRays) {
    GameObject* a = MakeCamera(Vec3(0, 2, 0));
    GameObject* b = MakeCamera(Vec3(0, 50, 0));
    b->GetComponent<Camera>()->Depth = -1;
    EXPECT_EQ(Camera::Main(), b->GetComponent<Camera>()) << "no tag: lowest depth";
    // The tag wins over depth: this camera has the higher depth and is still chosen.
    a->tag = "MainCamera";
    EXPECT_EQ(Camera::Main(), a->GetComponent<Camera>());

    Camera* cam = a->GetComponent<Camera>();
    // The point is at the camera's own height, straight ahead, so it lands in the middle of the
    // screen. The z of the result is the distance in front of the camera, here 10.
    const Vec3 centre = cam->WorldToScreenPoint(Vec3(0, 2, 10));
    EXPECT_NEAR(centre.x, 640, 0.01f);
    EXPECT_NEAR(centre.y, 360, 0.01f);
    EXPECT_NEAR(centre.z, 10, 1e-3f);
    const Vec3 above = cam->WorldToScreenPoint(Vec3(0, 4, 10));
    EXPECT_LT(above.y, 360) << "screen y grows downwards";
    const Vec3 right = cam->WorldToScreenPoint(Vec3(-1, 2, 10));
    EXPECT_GT(right.x, 640) << "the camera's right is world -X when it looks along +Z";

    const Vec3 world(3, 1, 20);
    const Vec3 s = cam->WorldToScreenPoint(world);
    // The way back needs the distance kept in s.z; x and y alone would only give a direction,
    // which is what the ray below is made from.
    const Vec3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(glm::distance(back, world), 0, 1e-2f);
    const Ray r = cam->ScreenPointToRay(Vec2(s));
    const Vec3 toWorld = glm::normalize(world - r.Origin);
    EXPECT_NEAR(glm::dot(toWorld, r.Direction), 1.f, 1e-4f);

    // 256 / 128 = 2, so the aspect now comes from the target and no longer from the 1280 by 720
    // screen.
    auto target = Texture::CreateRenderTarget(256, 128);
    cam->SetTargetTexture(target);
    EXPECT_EQ(cam->Aspect(), 2.f);
    // A render target lives on the GPU: its size, and no pixel buffer in memory.
    EXPECT_EQ(target->Width(), 256);
    EXPECT_EQ(target->Height(), 128);
    // Capacity and not size, so memory reserved but left unused would also fail the test.
    EXPECT_EQ(target->Pixels().capacity(), 0u);
}

TEST_F(RenderComponentsTest, ParticleSystemsStepWithGameTimeAndDrawAsBillboards) {
    MakeCamera(Vec3(0));
    GameObject* go = GameObject::Create("Smoke");
    go->transform()->SetPosition(Vec3(0, 0, 10));
    auto* ps = go->AddComponent<ParticleSystem>();
    ParticleSettings s;
    // With no steady emission, one burst of 4 at time 0, a fixed lifetime of 0.5 s and no looping,
    // the particle count is known at each point of the test.
    s.EmissionRate = 0;
    s.Bursts = {{0, 4}};
    s.StartLifetime = {0.5f, 0.5f};
    s.Looping = false;
    ps->SetSettings(s);
    ps->Play();
    engine.Run(1);
    EXPECT_EQ(ps->ParticleCount(), 4);
    ASSERT_EQ(render->LastFrame().Billboards.size(), 1u);
    EXPECT_EQ(render->LastFrame().Billboards[0].Particles.size(), 4u);
    engine.Run(40); // 0.67 s
    EXPECT_EQ(ps->ParticleCount(), 0);
    // A system with no particles left adds no entry to the frame, not even an empty one.
    EXPECT_TRUE(render->LastFrame().Billboards.empty());
}

TEST_F(RenderComponentsTest, SunAndLightingReachTheFrame) {
    MakeCamera(Vec3(0));
    GameObject* sunGo = GameObject::Create("Sun");
    sunGo->transform()->SetEulerAngles(Vec3(90, 0, 0));
    auto* sun = sunGo->AddComponent<Light>();
    sun->Intensity = 1.5f;
    auto* env = GameObject::Create("Env")->AddComponent<SceneLighting>();
    env->Settings.FogColor = Color(1, 0, 0, 1);
    engine.Run(1);
    // Used only until the next step; after that the test asks for the last frame again.
    const RenderFrame& f = render->LastFrame();
    ASSERT_TRUE(f.HasSun);
    EXPECT_EQ(f.Sun.Intensity, 1.5f);
    EXPECT_NEAR(glm::dot(f.Sun.Direction, sunGo->transform()->Forward()), 1.f, 1e-5f);
    EXPECT_EQ(f.Env.FogColor, Color(1, 0, 0, 1));
    sunGo->SetActive(false);
    engine.Run(1);
    EXPECT_FALSE(render->LastFrame().HasSun);
}

class RenderSceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderComponents(ComponentRegistry::Get());
        // The asset root is shared by the whole process, so it is saved here and put back in
        // TearDown for the tests that follow.
        m_prevRoot = Paths::AssetRoot();
        // The process id keeps test processes running at the same time out of each other's
        // directory, which TearDown deletes.
        m_dir =
            std::filesystem::temp_directory_path() / ("busline_render_assets_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir / "Materials");
        std::filesystem::create_directories(m_dir / "Textures");
        // Two by two RGBA pixels: red and green in the first row, blue and white in the second.
        // The last argument of the write is the row length, 2 * 4 = 8 bytes.
        const uint8_t px[4 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        stbi_write_png((m_dir / "Textures/arrow.png").string().c_str(), 2, 2, 4, px, 8);
        Write(
            "Materials/Arrow.json",
            R"({"color": "#FF8000", "texture": "Textures/arrow", "blend": "alpha", "mainTexST": [4, 1, 0, 0]})");
        // Fails on the value: a colour with only two parts. The next file fails on the key, which
        // is misspelt.
        Write("Materials/Broken.json", R"({"color": [1, 0], "blend": "alpha"})");
        Write("Materials/Typo.json", R"({"colour": [1, 0, 0, 1]})");
        Paths::SetAssetRoot(m_dir);
        // Drops anything loaded under the old root, since the cache could otherwise answer without
        // reading the files written here.
        Resources::ClearCache();
        engine.CreateScene("Test");
    }
    void TearDown() override {
        Paths::SetAssetRoot(m_prevRoot);
        Resources::ClearCache();
        std::filesystem::remove_all(m_dir);
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends. The
    // directory must already exist, as a stream does not create it.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(m_dir / rel) << text; }
    // Wraps one component in a minimal template and instantiates it. Problems are gathered in
    // result, so the caller can check them even when it ignores the returned object.
    GameObject* Build(const nlohmann::json& component, LoadResult& result) {
        Template t;
        t.path = "Test/Prop";
        t.file = "Test/Prop.json";
        t.root = {{"name", "Prop"}, {"components", nlohmann::json::array({component})}};
        return SceneFormat::Instantiate(t, nullptr, &result);
    }
    Engine engine;
    std::filesystem::path m_dir, m_prevRoot;
};

TEST_F(RenderSceneFileTest, ComponentsAndMaterialFilesLoad) {
    LoadResult result;
    GameObject* go = Build({{"type", "MeshRenderer"},
                            {"primitive", "Cylinder"},
                            {"size", {2, 3, 2}},
                            {"material", "Materials/Arrow"},
                            {"castShadows", false}},
                           result);
    ASSERT_NE(go, nullptr) << result.ToString();
    auto* mr = go->GetComponent<MeshRenderer>();
    ASSERT_TRUE(mr->Mesh());
    EXPECT_NEAR(mr->Mesh()->LocalBounds().Size().y, 3.f, 1e-4f);
    EXPECT_FALSE(mr->CastShadows);
    const MaterialPtr& m = mr->SharedMaterial();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Blend, BlendMode::AlphaBlend);
    EXPECT_EQ(m->MainTextureST(), Vec4(4, 1, 0, 0));
    // The file says #FF8000, whose green part is hex 80 = 128.
    EXPECT_NEAR(m->Color().g, 128 / 255.f, 1e-3f);
    ASSERT_TRUE(m->MainTexture);
    // Pixel (1, 0) is the green one written second, so x runs along the row and row 0 is the first
    // row of the image.
    EXPECT_EQ(m->MainTexture->GetPixel(1, 0), Color(0, 1, 0, 1));
    EXPECT_EQ(Resources::Load<Material>("Materials/Arrow"), m) << "cached: one shared material";

    LoadResult camResult;
    GameObject* cam = Build({{"type", "Camera"},
                             {"orthographic", true},
                             {"orthographicSize", 300},
                             {"cullingMask", 6},
                             {"backgroundColor", "#000000"}},
                            camResult);
    ASSERT_NE(cam, nullptr) << camResult.ToString();
    EXPECT_TRUE(cam->GetComponent<Camera>()->Orthographic);
    // 6 is binary 110: layers 1 and 2.
    EXPECT_EQ(cam->GetComponent<Camera>()->CullingMask, 6u);

    LoadResult psResult;
    GameObject* ps =
        Build({{"type", "ParticleSystem"},
               {"settings",
                {{"looping", false},
                 {"bursts", {{{"time", 0}, {"count", 12}}}},
                 {"colorOverLifetime",
                  {{{"time", 0}, {"color", "#FFFFFF"}}, {{"time", 1}, {"color", "#FFFFFF00"}}}}}}},
              psResult);
    ASSERT_NE(ps, nullptr) << psResult.ToString();
    // at() throws when no burst was read, so a loader that dropped the list fails the test instead
    // of reading past the end.
    EXPECT_EQ(ps->GetComponent<ParticleSystem>()->Simulation().Settings().Bursts.at(0).Count, 12);
}

TEST_F(RenderSceneFileTest, BadFilesAndFieldsAreReportedByName) {
    // The fragment is text that must appear in the load result, so each error has to point at its
    // cause.
    struct Case {
        nlohmann::json component;
        const char* fragment;
    } cases[] = {
        {{{"type", "MeshRenderer"}, {"material", "Materials/Broken"}}, "material"},
        {{{"type", "MeshRenderer"}, {"material", "Materials/Missing"}}, "Materials/Missing"},
        {{{"type", "MeshRenderer"}, {"texture", "Textures/none"}}, "texture"},
        {{{"type", "ParticleSystem"}, {"settings", {{"gravity", 1}}}}, "gravity"},
        {{{"type", "SceneLighting"}, {"settings", {{"fogStart", "near"}}}}, "fogStart"},
    };
    // Starts before the first load, because the file and field names checked at the end come from
    // the log and not from the load results.
    LogCapture log;
    for (const Case& c : cases) {
        LoadResult result;
        Build(c.component, result);
        EXPECT_FALSE(result.Ok()) << c.component.dump();
        EXPECT_NE(result.ToString().find(c.fragment), std::string::npos) << result.ToString();
    }
    EXPECT_EQ(Resources::Load<Material>("Materials/Broken"), nullptr);
    // None of the cases above uses this file, so it is first read here. A single unknown key is
    // enough to reject the whole material.
    EXPECT_EQ(Resources::Load<Material>("Materials/Typo"), nullptr);
    EXPECT_TRUE(log.Contains("Broken.json")) << "the file is named";
    EXPECT_TRUE(log.Contains("colour")) << "the field is named";
}

} // namespace
} // namespace bl
