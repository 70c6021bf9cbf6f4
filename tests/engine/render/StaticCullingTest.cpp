// Headless, static renderers are culled from the render step's cached array by
// world cell. Whatever a scene does, the visibility callbacks must be the ones a
// renderer-by-renderer test gives: the same scenario is played with every prop
// static and with none, and the two call logs must match event for event.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

namespace bl {
namespace {

struct Event {
    int Frame;
    int Prop;
    bool Visible;
    bool operator==(const Event&) const = default;
};

struct Log {
    std::vector<Event> Events;
    int Frame = 0;
};

struct Probe : Behaviour {
    Probe() { SetListensForVisibility(true); }
    Log* Out = nullptr;
    int Id = 0;
    void OnBecameVisible() override { Out->Events.push_back({Out->Frame, Id, true}); }
    void OnBecameInvisible() override { Out->Events.push_back({Out->Frame, Id, false}); }
};

struct Outcome {
    Log log;
    int rebuilds = 0;
    size_t lastItems = 0;
};

// A 12 x 12 grid of props 15 m apart (several per 40 m cell, a few spanning two),
// a main camera driving through it and turning, a minimap-like orthographic camera
// that skips layer 5; along the way props move, change layer (whole cells of them,
// and to layers no camera or no camera mask shows), size and mesh, are
// disabled and enabled, a parent moves, one is marked static or not while live, and
// props are added and destroyed.
Outcome Play(bool isStatic, float spacing) {
    Engine engine;
    engine.CreateScene("Test");
    auto& render = engine.System<RenderSystem>();
    render.SetScreenSize(1280, 720);
    Outcome run;

    GameObject* camGo = GameObject::Create("Camera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->FarClip = 90;
    GameObject* mapGo = GameObject::Create("Map");
    mapGo->transform()->SetPosition({60, 120, 60});
    mapGo->transform()->SetEulerAngles({90, 0, 0});
    auto* map = mapGo->AddComponent<Camera>();
    map->Orthographic = true;
    map->OrthographicSize = 25;
    map->CullingMask = ~(1u << 5);

    GameObject* block = GameObject::Create("Block");
    std::vector<GameObject*> props;
    auto makeProp = [&](const Vec3& p, Transform* parent) {
        GameObject* go = GameObject::Create("Prop");
        if (parent) go->transform()->SetParent(parent, false);
        go->transform()->SetLocalPosition(p);
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetPrimitive("Box");
        r->SetSize({4, 6, 4});
        r->IsStatic = isStatic;
        auto* probe = go->AddComponent<Probe>();
        probe->Out = &run.log;
        probe->Id = int(props.size());
        props.push_back(go);
        return go;
    };
    for (int x = 0; x < 12; ++x)
        for (int z = 0; z < 12; ++z)
            makeProp({x * spacing - 30.f, 0, z * spacing - 30.f}, z < 2 ? block->transform() : nullptr);
    props[7]->layer = 5;
    props[40]->GetComponent<MeshRenderer>()->SetSize({60, 2, 2}); // spans two cells

    for (int f = 0; f < 240; ++f) {
        run.log.Frame = f;
        const float t = float(f) / 240.f;
        camGo->transform()->SetPosition({t * 150.f - 30.f, 2, 10 + 40.f * std::sin(t * 6.f)});
        camGo->transform()->SetEulerAngles({0, f * 3.f, 0});
        mapGo->transform()->SetPosition({t * 120.f, 120, 60});
        switch (f) {
        case 20:
            props[30]->transform()->SetPosition({200, 0, 200});
            break;
        case 40:
            props[31]->layer = 5;
            break;
        case 50:
            map->CullingMask = ~0u;
            break;
        case 60:
            props[32]->SetActive(false);
            break;
        case 61:
            props[32]->SetActive(true);
            break;
        case 70:
            block->transform()->SetPosition({0, 0, 90});
            break;
        case 80:
            props[33]->GetComponent<MeshRenderer>()->SetSize({1, 1, 1});
            break;
        case 90:
            props[34]->GetComponent<MeshRenderer>()->SetMesh(MeshBuilder::Box({30, 1, 30}));
            break;
        case 100:
            props[35]->GetComponent<MeshRenderer>()->SetEnabled(false);
            break;
        case 110:
            props[35]->GetComponent<MeshRenderer>()->SetEnabled(true);
            break;
        case 120:
            makeProp({45, 0, 45}, nullptr);
            break;
        case 130:
            GameObject::Destroy(props[36]);
            break;
        case 135: // every 7th prop marked (un)static while live
            for (size_t i = 0; i < props.size(); i += 7)
                props[i]->GetComponent<MeshRenderer>()->IsStatic = !isStatic;
            break;
        case 136:
            props[22]->transform()->SetPosition({90, 0, -20});
            break;
        case 140:
            props[7]->layer = 0;
            break;
        case 150:
            camGo->SetActive(false);
            break;
        case 160:
            camGo->SetActive(true);
            break;
        case 170: // a block of props on a layer neither camera shows, then back
            for (int i = 60; i < 96; ++i)
                props[i]->layer = 5;
            cam->CullingMask = ~(1u << 5);
            map->CullingMask = ~(1u << 5);
            break;
        case 175:
            props[50]->layer = 40; // out of range: no camera sees it
            break;
        case 180:
            cam->CullingMask = ~0u;
            break;
        case 185:
            for (int i = 60; i < 96; i += 2)
                props[i]->layer = 0;
            props[50]->layer = 0;
            break;
        case 200:
            props[21]->SetActive(false);
            break;
        case 201:
            props[21]->SetActive(true);
            break;
        default:
            break;
        }
        engine.Step(1.f / 60.f);
    }
    run.rebuilds = render.StaticRebuilds();
    run.lastItems = render.LastFrame().Items.size();
    return run;
}

// 15 m apart the props of a cell mostly sit in groups of their own; 4 m apart (the
// props 4 m wide) a group holds several and props straddle groups' edges, so whole
// groups are settled by their box while cameras cut through their cell.
TEST(StaticCulling, CallbacksMatchPerRendererCullingThroughMovesLayersAndChanges) {
    for (const float spacing : {15.f, 4.f}) {
        SCOPED_TRACE(spacing);
        const Outcome dynamic = Play(false, spacing);
        const Outcome statics = Play(true, spacing);
        ASSERT_GT(dynamic.log.Events.size(), 100u) << "the scenario must show and hide many props";
        ASSERT_EQ(statics.log.Events.size(), dynamic.log.Events.size());
        for (size_t i = 0; i < dynamic.log.Events.size(); ++i) {
            const Event& a = dynamic.log.Events[i];
            const Event& b = statics.log.Events[i];
            ASSERT_EQ(b, a) << "event " << i << ": static prop " << b.Prop
                            << (b.Visible ? " shown" : " hidden") << " at frame " << b.Frame
                            << ", per renderer prop " << a.Prop << (a.Visible ? " shown" : " hidden")
                            << " at frame " << a.Frame;
        }
        EXPECT_EQ(statics.lastItems, dynamic.lastItems) << "the frame asked for headless has every item";
        // Changes rebuild the array; a moving camera does not.
        EXPECT_GT(statics.rebuilds, 1);
        EXPECT_LT(statics.rebuilds, 30);
    }
}

TEST(StaticCulling, SteadyFramesDoNotRebuildAndStatisticsAreMadeWhenAsked) {
    Engine engine;
    engine.CreateScene("Test");
    auto& render = engine.System<RenderSystem>();
    render.SetScreenSize(1280, 720);
    GameObject* camGo = GameObject::Create("Camera");
    camGo->AddComponent<Camera>()->FarClip = 100;
    for (int i = 0; i < 50; ++i) {
        GameObject* go = GameObject::Create("Prop");
        go->transform()->SetPosition({(i % 10) * 5.f - 25.f, 0, 10.f + (i / 10) * 30.f});
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetPrimitive("Box");
        r->IsStatic = true;
    }
    engine.Run(2);
    const int rebuilds = render.StaticRebuilds();
    for (int f = 0; f < 60; ++f) {
        camGo->transform()->SetEulerAngles({0, f * 6.f, 0});
        engine.Step(1.f / 60.f);
    }
    EXPECT_EQ(render.StaticRebuilds(), rebuilds) << "only the camera moved";
    camGo->transform()->SetEulerAngles({0, 0, 0});
    engine.Step(1.f / 60.f);
    const RenderStats stats = render.CurrentRenderer().Stats();
    EXPECT_EQ(stats.VisibleItems + stats.CulledItems, 50) << "every renderer counted on request";
    EXPECT_GT(stats.VisibleItems, 0);
    EXPECT_LT(stats.VisibleItems, 50);
    EXPECT_EQ(render.CurrentRenderer().Stats().DrawCalls, stats.DrawCalls) << "asked twice, counted once";
}

} // namespace
} // namespace bl
