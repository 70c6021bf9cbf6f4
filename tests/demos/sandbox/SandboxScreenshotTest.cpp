// Renders the sandbox offscreen and checks what a player would see: the bus on the
// road in front of the camera and the minimap in the top-right corner.
#include <gtest/gtest.h>

#include <filesystem>

#include "App.h"
#include "demos/Sandbox.h"
#include "engine/content/ContentHarness.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/minimap/MiniMap.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/IRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "engine/vehicle/VehicleController.h"

using namespace bl;

namespace {

struct Image8 {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    Vec3 At(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
        return Vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.f;
    }
    // Mean colour of a box (top-left origin pixels).
    Vec3 Mean(int x0, int y0, int x1, int y1) const {
        Vec3 sum(0);
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n)
                sum += At(x, y);
        return n ? sum / float(n) : sum;
    }
};

float Dist(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}

TEST(SandboxScreenshot, BusOnTheRoadAndMinimapInTheCorner) {
    Window window;
    WindowConfig cfg;
    cfg.Width = 1280;
    cfg.Height = 720;
    cfg.VSync = false;
    if (!window.Open(cfg)) GTEST_SKIP() << "no GLES 3 context: " << window.Error();
    std::string error;
    auto renderer = CreateGlesRenderer({}, &error);
    ASSERT_TRUE(renderer) << error;

    RegisterAllComponents(); // the shipped world names game components too
    contenttest::UseBuildAssets();
    SceneManager::Reset();
    Input::Reset();
    {
        Engine engine;
        engine.System<InputSystem>();
        auto& rs = engine.System<RenderSystem>();
        rs.SetRenderer(renderer.get());
        rs.SetScreenSize(window.DrawableWidth(), window.DrawableHeight());
        engine.System<UISystem>();
        RegisterSandboxScene();
        LoadResult r = SceneManager::LoadSceneNow(kSandboxScene);
        ASSERT_TRUE(r.Ok()) << r.ToString();
        engine.Run(90);

        Image8 img;
        ASSERT_TRUE(renderer->ReadPixels(img.rgba, img.w, img.h));
        const auto shot = std::filesystem::current_path() / "sandbox_screenshot.png";
        EXPECT_TRUE(SaveScreenshot(*renderer, shot));

        Camera* cam = Camera::Main();
        ASSERT_NE(cam, nullptr);
        const Color sky = cam->BackgroundColor;
        auto* bus = GameObject::FindObjectOfType<VehicleController>();
        ASSERT_NE(bus, nullptr);
        // The bus body's middle and its rear (the camera looks from behind).
        for (const Vec3& local : {Vec3(0, 1.0f, 0), Vec3(0, 0.8f, -5.5f)}) {
            const Vec3 sp = cam->WorldToScreenPoint(bus->transform()->TransformPoint(local));
            ASSERT_GT(sp.z, 0.f);
            const Vec3 c = img.Mean(int(sp.x) - 3, int(sp.y) - 3, int(sp.x) + 3, int(sp.y) + 3);
            EXPECT_GT(Dist(c, Vec3(sky)), 0.25f)
                << "bus pixel at " << sp.x << "," << sp.y << " looks like sky";
        }
        // The sun is behind the camera's left: the bus's shadow falls on the road to
        // its right, which is darker there than the open road to its left.
        const Vec3 shade =
            cam->WorldToScreenPoint(bus->transform()->TransformPoint(Vec3(-2.0f, -1.1f, -2.0f)));
        const Vec3 open = cam->WorldToScreenPoint(bus->transform()->TransformPoint(Vec3(2.6f, -1.1f, -2.0f)));
        const auto luma = [](const Vec3& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
        EXPECT_LT(luma(img.Mean(int(shade.x) - 3, int(shade.y) - 3, int(shade.x) + 3, int(shade.y) + 3)) +
                      0.05f,
                  luma(img.Mean(int(open.x) - 3, int(open.y) - 3, int(open.x) + 3, int(open.y) + 3)))
            << "no bus shadow on the road";

        auto* map = GameObject::FindObjectOfType<MiniMap>();
        ASSERT_NE(map, nullptr);
        auto* rt = dynamic_cast<RectTransform*>(map->transform());
        ASSERT_NE(rt, nullptr);
        const UiRect box = rt->WorldBounds(); // screen pixels, y up
        ASSERT_GT(box.Width, 100.f);
        EXPECT_GT(box.X, img.w * 0.6f) << "the map sits on the right";
        const int top = int(float(img.h) - (box.Y + box.Height));
        EXPECT_LT(top, img.h / 5) << "and at the top";
        // Inside the map (away from its rounded corners) versus the scene just left of it.
        const int mx0 = int(box.X + box.Width * 0.25f), mx1 = int(box.X + box.Width * 0.75f);
        const int my0 = top + int(box.Height * 0.25f), my1 = top + int(box.Height * 0.75f);
        const Vec3 inside = img.Mean(mx0, my0, mx1, my1);
        const Vec3 left = img.Mean(int(box.X) - int(box.Width) - 20, my0, int(box.X) - 20, my1);
        EXPECT_GT(Dist(inside, left), 0.08f) << "the minimap looks like the scene next to it";
        EXPECT_GT(Dist(inside, Vec3(sky)), 0.15f) << "the minimap shows the ground, not sky";
        // The map has detail (roads, buildings), not one flat colour.
        float spread = 0;
        for (int i = 0; i < 8; ++i)
            spread = std::max(spread, Dist(img.At(mx0 + i * (mx1 - mx0) / 8, (my0 + my1) / 2), inside));
        EXPECT_GT(spread, 0.1f);
    }
    SceneManager::Reset();
    renderer.reset();
    window.Close();
}

} // namespace
