#include "demos/UiGallery.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/IRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace bl {
namespace {

// Renders the gallery offscreen with the GLES renderer and checks what a player
// would see. BUSLINE_UI_SCREENSHOT=<file.png> also saves the frame.
class UiGalleryScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        WindowConfig cfg;
        cfg.Width = 1280;
        cfg.Height = 720;
        cfg.VSync = false;
        cfg.HighDpi = false;
        if (!window.Open(cfg)) GTEST_SKIP() << "no GLES 3 context: " << window.Error();
        std::string error;
        renderer = CreateGlesRenderer({}, &error);
        ASSERT_TRUE(renderer) << error;
        w = window.DrawableWidth();
        h = window.DrawableHeight();
        auto& rs = engine.System<RenderSystem>();
        rs.SetRenderer(renderer.get());
        rs.SetScreenSize(w, h);
    }
    void TearDown() override {
        renderer.reset();
        window.Close();
    }
    // Pixel at canvas point (lower-left origin canvas units).
    Vec3 At(const std::vector<uint8_t>& img, Vec2 canvasPt) const {
        const int x = int(canvasPt.x * scale), y = int(float(h) - canvasPt.y * scale);
        EXPECT_TRUE(x >= 0 && y >= 0 && x < w && y < h);
        const size_t i = (size_t(std::clamp(y, 0, h - 1)) * size_t(w) + size_t(std::clamp(x, 0, w - 1))) * 4;
        return Vec3(img[i], img[i + 1], img[i + 2]) / 255.f;
    }
    static float Luma(Vec3 c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

    Engine engine;
    Window window;
    std::unique_ptr<IRenderer> renderer;
    int w = 0, h = 0;
    float scale = 1;
};

TEST_F(UiGalleryScreenshot, ShowsEveryWidgetReadably) {
    Scene* scene = engine.CreateScene("UiGallery");
    ASSERT_TRUE(BuildUiGallery(*scene).Ok());
    engine.Run(20, 1.0f / 60.0f);
    scale = GameObject::Find("Canvas")->GetComponent<Canvas>()->ScaleFactor();
    std::vector<uint8_t> img;
    int iw = 0, ih = 0;
    ASSERT_TRUE(renderer->ReadPixels(img, iw, ih));
    ASSERT_EQ(iw, w);
    ASSERT_EQ(ih, h);
    if (const char* out = std::getenv("BUSLINE_UI_SCREENSHOT")) {
        EXPECT_TRUE(SaveScreenshot(*renderer, out));
    }

    // Not blank: many different colours.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < img.size(); i += 4 * 97)
        colours.insert(uint32_t(img[i]) | uint32_t(img[i + 1]) << 8 | uint32_t(img[i + 2]) << 16);
    EXPECT_GT(colours.size(), 200u);

    // Each button shows its state's colour (sampled left of its label).
    namespace L = UiGalleryLayout;
    const Color expected[] = {
        {0.25f, 0.55f, 0.95f, 1}, {1.0f, 0.8f, 0.2f, 1}, {0.9f, 0.3f, 0.2f, 1}, {0.3f, 0.85f, 0.45f, 1}};
    for (int i = 0; i < 4; ++i) {
        const Vec3 c =
            At(img, {L::ButtonX0 + L::ButtonDx * float(i) - L::ButtonW * 0.5f + 14, L::ButtonRowY});
        EXPECT_NEAR(c.r, expected[i].r, 0.04f) << "button " << i;
        EXPECT_NEAR(c.g, expected[i].g, 0.04f) << "button " << i;
        EXPECT_NEAR(c.b, expected[i].b, 0.04f) << "button " << i;
    }
    const Vec3 disabled = At(img, {L::ButtonX0 + L::ButtonDx * 4 - L::ButtonW * 0.5f + 14, L::ButtonRowY});
    EXPECT_NEAR(disabled.r, disabled.g, 0.06f);
    EXPECT_NEAR(disabled.g, disabled.b, 0.08f);

    // The title is readable: bright glyph pixels next to the dark background.
    float lo = 1, hi = 0;
    for (float x = 30; x < 500; x += 1.5f)
        for (float y = L::TitleY - 18; y < L::TitleY + 18; y += 1.5f) {
            const float l = Luma(At(img, {x, y}));
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
    EXPECT_GT(hi, 0.85f);
    EXPECT_LT(lo, 0.35f);

    // The lit 3D bus shows, and it casts a shadow on the ground away from the sun.
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    auto pixel = [&](const Vec3& world) {
        const Vec3 sp = cam->WorldToScreenPoint(world);
        const int x = std::clamp(int(sp.x), 0, w - 1), y = std::clamp(int(sp.y), 0, h - 1);
        const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
        return Vec3(img[i], img[i + 1], img[i + 2]) / 255.f;
    };
    const Vec3 bus = pixel(GameObject::Find("Bus")->transform()->Position() + Vec3(0, 0.69f, 0));
    EXPECT_GT(bus.r, 0.6f);
    EXPECT_GT(bus.g, 0.45f);
    EXPECT_LT(bus.b, 0.35f) << "the bus's roof is lit yellow";
    // Its shadow: the same frame without the bus casting shadows has a patch of
    // ground that was darker with them.
    auto* busMesh = GameObject::Find("Bus")->GetComponent<MeshRenderer>();
    ASSERT_NE(busMesh, nullptr);
    busMesh->CastShadows = false;
    engine.Step(1.0f / 60.0f);
    std::vector<uint8_t> unshadowed;
    ASSERT_TRUE(renderer->ReadPixels(unshadowed, iw, ih));
    busMesh->CastShadows = true;
    int darker = 0, lighter = 0; // lighter: what merely moved between the frames (sparks)
    for (size_t i = 0; i + 2 < img.size(); i += 4) {
        const float with = Luma(Vec3(img[i], img[i + 1], img[i + 2]) / 255.f);
        const float without = Luma(Vec3(unshadowed[i], unshadowed[i + 1], unshadowed[i + 2]) / 255.f);
        if (without - with > 0.1f) ++darker;
        if (with - without > 0.1f) ++lighter;
    }
    EXPECT_GT(darker, 400) << "pixels darkened by the bus's shadow";
    EXPECT_GT(darker, 3 * lighter) << "the difference is the shadow, not frame-to-frame motion";

    // The UI draws in a handful of batches.
    const int calls = engine.System<UISystem>().LastDrawCalls();
    EXPECT_GT(calls, 0);
    EXPECT_LT(calls, 40);
}

} // namespace
} // namespace bl
