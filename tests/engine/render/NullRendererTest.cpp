/*
 * Runs one hand-built frame through the renderer that draws nothing and checks that it still culls
 * and counts. Four boxes each stand for one case, and the statistics tell which were kept.
 * BeginFrame starts the counters again, so the scene and the overlay must both be submitted
 * between two such calls.
 */
#include <gtest/gtest.h>

#include "engine/render/IRenderer.h"
#include "engine/render/MeshBuilder.h"

using namespace bl;

TEST(NullRenderer, CullsByFrustumAndLayerAndCountsDraws) {
    auto box = MeshBuilder::Box();
    auto opaque = Material::Create(Colors::White);
    auto glass = Material::Create(Color(1, 1, 1, 0.5f), BlendMode::AlphaBlend);
    std::vector<DrawItem> items(4);
    // In order: in front, behind the camera, in front but on the masked layer, and in front with
    // glass.
    const Vec3 pos[4] = {{0, 0, 10}, {0, 0, -10}, {1, 0, 12}, {0, 0, 8}};
    for (int i = 0; i < 4; ++i) {
        items[i].MeshRef = box.get();
        items[i].MaterialRef = i == 3 ? glass.get() : opaque.get();
        items[i].Model = glm::translate(Mat4(1), pos[i]);
        items[i].WorldBounds = box->LocalBounds().Transformed(items[i].Model);
    }
    items[2].Layer = 5; // "UI-only" layer, hidden from the main camera below

    CameraItem cam;
    cam.View = glm::lookAt(Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    cam.Projection = glm::perspective(glm::radians(60.f), 16.f / 9.f, 0.3f, 100.f);
    cam.CullingMask = ~(1u << 5);
    RenderFrame frame;
    // The frame only points at cam, which must stay alive until Render returns.
    frame.Cameras = {&cam, 1};
    frame.Items = items;
    frame.HasSun = true;

    auto r = CreateNullRenderer();
    EXPECT_TRUE(r->IsNull());
    r->BeginFrame(1280, 720);
    r->Render(frame);
    EXPECT_EQ(r->Stats().DrawCalls, 2) << "item 0 and the glass; behind and masked culled";
    EXPECT_EQ(r->Stats().VisibleItems, 2);
    EXPECT_EQ(r->Stats().CulledItems, 2);
    // Two visible boxes of 12 triangles each.
    EXPECT_EQ(r->Stats().Triangles, 24);
    // Glass casts none, while the boxes behind the camera and on the masked layer still do.
    EXPECT_EQ(r->Stats().ShadowDrawCalls, 3) << "opaque casters near the camera, any layer";

    OverlayBatch ui;
    ui.Begin(1280, 720);
    ui.DrawRect({0, 0, 5, 5}, Colors::White);
    r->RenderOverlay(ui);
    EXPECT_EQ(r->Stats().OverlayDrawCalls, 1);
    std::vector<uint8_t> px;
    int w, h;
    EXPECT_FALSE(r->ReadPixels(px, w, h));
    EXPECT_FALSE(SaveScreenshot(*r, "/tmp/never.png"));

    r->BeginFrame(1280, 720);
    EXPECT_EQ(r->Stats().DrawCalls, 0) << "stats are per frame";
    EXPECT_EQ(r->Stats().Frame, 2u);
}
