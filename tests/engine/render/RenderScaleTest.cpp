#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/platform/Window.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/GraphicsSettings.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/RenderScaleController.h"

using namespace bl;

namespace {

// Feeds `frames` frames of `ms` each; returns how many changed the scale.
int Feed(RenderScaleController& c, float ms, int frames) {
    int changes = 0;
    for (int i = 0; i < frames; ++i)
        changes += c.AddFrame(ms) ? 1 : 0;
    return changes;
}

TEST(RenderScaleControllerTest, DropsOverBudgetByPixelCostAndRisesWithHeadroom) {
    RenderScaleController c; // 16.6 ms budget, windows of 30 frames, steps of 0.05
    Feed(c, 33.f, 29);
    EXPECT_FLOAT_EQ(c.Scale(), 1.f) << "no decision before a full window";
    Feed(c, 33.f, 1);
    // Twice the budget: pixels must halve, so the scale goes to about 1/sqrt(2).
    EXPECT_NEAR(c.Scale(), 0.65f, 0.051f);
    const float dropped = c.Scale();
    Feed(c, 60.f, 300);
    EXPECT_FLOAT_EQ(c.Scale(), 0.5f) << "never below the minimum";
    Feed(c, 8.f, 30);
    EXPECT_NEAR(c.Scale(), 0.55f, 1e-4f) << "headroom rises one step per window";
    Feed(c, 8.f, 30 * 20);
    EXPECT_FLOAT_EQ(c.Scale(), 1.f) << "and stops at full resolution";
    EXPECT_LT(dropped, 1.f);
}

TEST(RenderScaleControllerTest, OneLongFrameInAWindowMovesNothing) {
    RenderScaleController c;
    // A level load among steady frames: the median ignores it; a stall past the
    // cut-off is not even counted.
    for (int w = 0; w < 5; ++w) {
        Feed(c, 15.f, 28);
        c.AddFrame(400.f);
        c.AddFrame(90.f);
        Feed(c, 15.f, 2);
    }
    EXPECT_FLOAT_EQ(c.Scale(), 1.f);
}

TEST(RenderScaleControllerTest, VsyncCappedFramesProbeUpwardsAndBackOffAfterAFailedTry) {
    RenderScaleController::Settings s;
    s.ProbeWindows = 2;
    RenderScaleController c(s, 0.8f);
    // 16.7 ms: within budget, no visible headroom (what vsync shows).
    EXPECT_EQ(Feed(c, 16.7f, 30), 0);
    EXPECT_EQ(Feed(c, 16.7f, 30), 1) << "a try upwards after ProbeWindows windows";
    EXPECT_NEAR(c.Scale(), 0.85f, 1e-4f);
    // The try misses the budget: back down, and the next try waits twice as long.
    Feed(c, 18.f, 30);
    EXPECT_NEAR(c.Scale(), 0.8f, 1e-4f);
    EXPECT_EQ(Feed(c, 16.7f, 30 * 3), 0);
    EXPECT_EQ(Feed(c, 16.7f, 30), 1);
    EXPECT_NEAR(c.Scale(), 0.85f, 1e-4f);
    // This time it holds: kept, and the wait is short again.
    EXPECT_EQ(Feed(c, 16.7f, 30), 0);
    EXPECT_EQ(Feed(c, 16.7f, 30), 1);
    EXPECT_NEAR(c.Scale(), 0.9f, 1e-4f);
}

TEST(GraphicsSettingsTest, ReadsEachKeyAndKeepsOptionsOnBadValues) {
    GlesRendererOptions o;
    o.Msaa = 4;
    ApplyGraphicsSettings(
        nlohmann::json::parse(
            R"({"msaa": "auto", "dynamic_resolution": true, "render_scale": 0.8, "shadow_map_size": 512})"),
        o);
    EXPECT_EQ(o.Msaa, kMsaaAuto);
    EXPECT_TRUE(o.DynamicResolution);
    EXPECT_FLOAT_EQ(o.RenderScale, 0.8f);
    EXPECT_EQ(o.ShadowMapSize, 512);
    ApplyGraphicsSettings(nlohmann::json::parse(R"({"msaa": "2x", "dynamic_resolution": false})"), o);
    EXPECT_EQ(o.Msaa, 2);
    EXPECT_FALSE(o.DynamicResolution);
    ApplyGraphicsSettings(nlohmann::json::parse(R"({"msaa": "off"})"), o);
    EXPECT_EQ(o.Msaa, 0);

    std::string warnings;
    const GlesRendererOptions before = o;
    ApplyGraphicsSettings(
        nlohmann::json::parse(
            R"({"msaa": 4, "dynamic_resolution": 1, "render_scale": 0.2, "shadow_map_size": 7.5})"),
        o, &warnings);
    EXPECT_EQ(o.Msaa, before.Msaa);
    EXPECT_EQ(o.DynamicResolution, before.DynamicResolution);
    EXPECT_FLOAT_EQ(o.RenderScale, before.RenderScale);
    EXPECT_EQ(o.ShadowMapSize, before.ShadowMapSize);
    for (const char* key : {"msaa", "dynamic_resolution", "render_scale", "shadow_map_size"})
        EXPECT_NE(warnings.find(key), std::string::npos) << key << " in: " << warnings;
}

// The 3D scene drawn at half resolution and stretched to the screen, the UI on top
// at full resolution: a UI edge stays one pixel sharp while the scene's edges are
// blended over the stretched pixels.
class RenderScaleScreenTest : public ::testing::Test {
protected:
    static constexpr int W = 320, H = 240;
    void SetUp() override {
        WindowConfig cfg;
        cfg.Width = W;
        cfg.Height = H;
        cfg.VSync = false;
        cfg.HighDpi = false;
        if (!m_window.Open(cfg)) GTEST_SKIP() << "no GLES 3 context: " << m_window.Error();
    }

    // Frame: sky, an unlit white quad filling the left part of the view (edge at an
    // odd pixel column), a black UI rect over the right half with its left edge at
    // x = uiX.
    std::vector<uint8_t> Draw(GlesRenderer& r, int uiX) {
        MeshPtr quad = MeshBuilder::Quad(2.f, 2.f);
        MaterialPtr white = Material::Create(Color(1, 1, 1, 1));
        white->Lit = false;
        white->Fog = false;
        CameraItem cam;
        cam.Position = Vec3(0, 0, -1);
        cam.Forward = Vec3(0, 0, 1);
        cam.View = glm::lookAt(cam.Position, Vec3(0), Vec3(0, 1, 0));
        cam.Projection = glm::perspective(glm::radians(90.f), float(W) / float(H), 0.1f, 10.f);
        cam.ClearColor = Color(0, 0, 1, 1);
        DrawItem item;
        item.MeshRef = quad.get();
        item.MaterialRef = white.get();
        // Its edge lands at column 101 of the full resolution, between two pixels of
        // the half one. Seen from -Z, screen right is world -X; at distance 1 with a
        // 90 degree vertical field of view, NDC x spans the aspect ratio in metres.
        const float edgeNdc = 2.f * 101.f / float(W) - 1.f;
        const float edgeX = -edgeNdc * float(W) / float(H);
        item.Model = glm::translate(Mat4(1), Vec3(edgeX + 1.f, 0, 0)); // covers [edgeX, edgeX + 2]
        item.WorldBounds = Bounds::FromCenterExtents(Vec3(0), Vec3(10));
        RenderFrame frame;
        frame.Cameras = std::span<const CameraItem>(&cam, 1);
        frame.Items = std::span<const DrawItem>(&item, 1);
        OverlayBatch ui;
        ui.Begin(W, H);
        ui.DrawRect({float(uiX), 0, float(W - uiX), float(H) / 2}, Color(0, 0, 0, 1));
        r.BeginFrame(W, H);
        r.Render(frame);
        r.RenderOverlay(ui);
        r.EndFrame();
        std::vector<uint8_t> img;
        int w = 0, h = 0;
        EXPECT_TRUE(r.ReadPixels(img, w, h));
        EXPECT_EQ(w, W);
        EXPECT_EQ(h, H);
        return img;
    }
    static int Red(const std::vector<uint8_t>& img, int x, int y) {
        return img[(size_t(y) * W + size_t(x)) * 4];
    }

    Window m_window;
};

TEST_F(RenderScaleScreenTest, SceneIsStretchedFromHalfResolutionWhileUiStaysSharp) {
    GlesRendererOptions o;
    o.Msaa = 0;
    o.RenderScale = 0.5f;
    GlesRenderer r(o);
    std::string error;
    ASSERT_TRUE(r.Initialize(&error)) << error;
    const int uiX = 211; // odd: between two pixels of the half-resolution scene
    const std::vector<uint8_t> img = Draw(r, uiX);
    EXPECT_EQ(r.SceneWidth(), W / 2);
    EXPECT_EQ(r.SceneHeight(), H / 2);

    // Lower half (no UI): white scene quad on the left, blue sky on the right, with
    // the edge blended over a stretched pixel.
    const int y = H * 3 / 4;
    EXPECT_GT(Red(img, 20, y), 240);
    EXPECT_LT(Red(img, W - 20, y), 15);
    int blended = 0;
    for (int x = 90; x < 115; ++x)
        blended += Red(img, x, y) > 30 && Red(img, x, y) < 225;
    EXPECT_GE(blended, 1) << "a stretched edge has in-between pixels";

    // Upper half: the UI rect's edge is exact to the pixel over the sky.
    const int yu = H / 4;
    for (int x = uiX - 3; x < uiX + 3; ++x) {
        const uint8_t* p = &img[(size_t(yu) * W + size_t(x)) * 4];
        if (x < uiX)
            EXPECT_GT(p[2], 240) << "sky left of the UI at x=" << x;
        else
            EXPECT_LT(p[2], 10) << "UI from its first pixel at x=" << x;
    }

    // Full resolution draws the same edge with no in-between pixels.
    r.SetRenderScale(1.f);
    const std::vector<uint8_t> full = Draw(r, uiX);
    EXPECT_EQ(r.SceneWidth(), W);
    int fullBlended = 0;
    for (int x = 90; x < 115; ++x)
        fullBlended += Red(full, x, y) > 30 && Red(full, x, y) < 225;
    EXPECT_EQ(fullBlended, 0);
}

} // namespace
