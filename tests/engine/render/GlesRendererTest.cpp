/*
 * Draws small scenes in a real GLES 3 context and judges them by the pixels read back and by the
 * renderer's draw statistics. A fixture test fills a RenderFrame with cameras, items and light,
 * runs BeginFrame, Render, sometimes RenderOverlay, then EndFrame, and calls ReadPixels after
 * that. Project turns a world point into the pixel to probe and Pixel reads its colour, so probes
 * follow the camera. Frames and items refer to cameras, meshes and materials by pointer, so a
 * test's locals must outlive Render. Two tests outside the fixture check static functions of
 * GlesRenderer against tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/platform/Window.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/IRenderer.h"
#include "engine/render/MeshBuilder.h"
#include "support/AllocationCounter.h"

using namespace bl;

namespace {

// Gives each test its own window and renderer, so statistics and renderer settings such as draw
// merging cannot leak from one test into the next.
class GlesRendererTest : public ::testing::Test {
protected:
    // The size asked for. The drawable may come out different, for instance on a high-density
    // display, so tests take their pixel arithmetic from m_w and m_h instead.
    static constexpr int W = 320, H = 240;
    void SetUp() override {
        WindowConfig cfg;
        cfg.Width = W;
        cfg.Height = H;
        cfg.VSync = false;
        // A machine that cannot open the window skips the test instead of failing it. GoogleTest
        // then leaves out the test body but still runs TearDown.
        if (!m_window.Open(cfg)) GTEST_SKIP() << "no GLES 3 context: " << m_window.Error();
        std::string error;
        m_renderer = CreateGlesRenderer({}, &error);
        // Once a window is open, a missing renderer is a real failure. ASSERT ends SetUp here and
        // the body does not run, so tests may use m_renderer without checking it.
        ASSERT_TRUE(m_renderer) << error;
        m_w = m_window.DrawableWidth();
        m_h = m_window.DrawableHeight();
    }
    // The renderer goes before the window, since releasing GL objects needs the context that came
    // with the window. This also runs after a skipped or failed SetUp, when m_renderer is still
    // null and reset does nothing.
    void TearDown() override {
        m_renderer.reset();
        m_window.Close();
    }

    // Pixel (top-left origin) where world point p lands for camera c.
    glm::ivec2 Project(const CameraItem& c, const Vec3& p) const {
        // Precondition: p lies in front of the camera. Nothing here checks clip.w, and a point
        // behind a perspective camera would be mirrored onto a plausible but wrong pixel.
        const Vec4 clip = c.ViewProjection() * Vec4(p, 1);
        const Vec3 ndc = Vec3(clip) / clip.w;
        // NDC runs from -1 to 1 with y up, the image from 0 to its size with y down, hence the
        // minus on y. In a 320x240 image NDC (0, 0) gives pixel (160, 120), and (0, 1) gives row
        // 0.
        return {int((ndc.x * 0.5f + 0.5f) * float(m_w)), int((0.5f - ndc.y * 0.5f) * float(m_h))};
    }
    // Returns the RGB of one pixel scaled to 0..1 and drops alpha. The image must be m_w by m_h
    // with four bytes per pixel and the top row first, which is how the probes from Project count
    // rows.
    Vec3 Pixel(const std::vector<uint8_t>& img, glm::ivec2 p) const {
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x < m_w && p.y < m_h)
            << "probe off screen: " << p.x << "," << p.y;
        // After a failed probe the test goes on, so the point is pulled back inside the image to
        // keep the indexing below within the vector.
        p = glm::clamp(p, glm::ivec2(0), glm::ivec2(m_w - 1, m_h - 1));
        // With a width of 320, pixel (30, 30) starts at byte (30 * 320 + 30) * 4 = 38520. The
        // casts to size_t keep the product out of int arithmetic.
        const size_t i = (size_t(p.y) * size_t(m_w) + size_t(p.x)) * 4;
        return Vec3(img[i], img[i + 1], img[i + 2]) / 255.f;
    }
    // The weights add up to 1, so white gives 1 and results can be compared with plain fractions.
    // Shadow tests use it because a shadow changes brightness across all channels.
    static float Luma(const Vec3& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

    // The shared view: about 14.4 units from the origin, looking down at it, so the origin lands
    // in the middle of the image. Looking towards +z with y up puts world +x on the left of the
    // screen.
    CameraItem MakeCamera() const {
        CameraItem cam;
        cam.Position = Vec3(0, 8, -12);
        // Forward and View describe the same direction twice. A test that moves the camera has to
        // change Position, Forward and View together.
        cam.Forward = glm::normalize(Vec3(0) - cam.Position);
        cam.View = glm::lookAt(cam.Position, Vec3(0), Vec3(0, 1, 0));
        // The aspect ratio comes from the drawable size, so the picture is not stretched if the
        // window differs from W by H.
        cam.Projection = glm::perspective(glm::radians(60.f), float(m_w) / float(m_h), 0.3f, 500.f);
        cam.ClearColor = Color(0.2f, 0.4f, 0.8f, 1);
        return cam;
    }

    Window m_window;
    std::unique_ptr<IRenderer> m_renderer;
    int m_w = 0, m_h = 0;
};

} // namespace

TEST_F(GlesRendererTest, LitBoxOnPlaneCastsShadowUnderSky) {
    auto plane = MeshBuilder::Plane(20, 20);
    auto box = MeshBuilder::Box(Vec3(2));
    auto ground = Material::Create(Color(0.8f, 0.8f, 0.8f, 1));
    auto red = Material::Create(Color(0.9f, 0.1f, 0.1f, 1));

    // Items hold raw pointers; the shared owners above keep the meshes and materials alive until
    // the end of the test.
    DrawItem items[2];
    items[0].MeshRef = plane.get();
    items[0].MaterialRef = ground.get();
    items[0].WorldBounds = plane->LocalBounds();
    items[1].MeshRef = box.get();
    items[1].MaterialRef = red.get();
    // Lifting the box by 1 makes it stand on the plane and reach from y = 0 to y = 2, which is why
    // the probe for its top is at (0, 2, 0).
    items[1].Model = glm::translate(Mat4(1), Vec3(0, 1, 0));
    // WorldBounds is filled in by the caller, so it has to be computed again from the mesh bounds
    // whenever Model is set.
    items[1].WorldBounds = box->LocalBounds().Transformed(items[1].Model);
    CameraItem cam = MakeCamera();

    RenderFrame frame;
    frame.Cameras = {&cam, 1};
    frame.Items = items;
    frame.HasSun = true;
    frame.Sun.Direction = glm::normalize(Vec3(1, -1, 0)); // shadow falls towards +x
    frame.Sun.ShadowStrength = 0.9f;
    frame.Env.FogEnabled = false;

    m_renderer->BeginFrame(m_w, m_h);
    m_renderer->Render(frame);
    m_renderer->EndFrame();
    std::vector<uint8_t> img;
    int w = 0, h = 0;
    ASSERT_TRUE(m_renderer->ReadPixels(img, w, h));
    ASSERT_EQ(w, m_w);

    EXPECT_EQ(m_renderer->Stats().DrawCalls, 1)
        << "the plane and the box, both small and lit alike, share a draw";
    EXPECT_EQ(m_renderer->Stats().ShadowDrawCalls, 1) << "the box casts; the plane on the ground is left out";

    // The camera points about 34 degrees down with half a field of view of 30, so even the top
    // rows look slightly below the horizon. They would meet y = 0 more than 100 units away, far
    // past the plane, and show the clear colour.
    const Vec3 sky = Pixel(img, {m_w / 2, 1});
    EXPECT_NEAR(sky.r, 0.2f, 0.02f);
    EXPECT_NEAR(sky.b, 0.8f, 0.02f);

    const Vec3 boxTop = Pixel(img, Project(cam, Vec3(0, 2, 0)));
    // Light scales all channels of the material alike, so the test compares red with green instead
    // of asking for an exact shade.
    EXPECT_GT(boxTop.r, 2 * boxTop.g) << "the red box is drawn";

    // The sun drops one unit for each unit it moves along +x, so the box's top edge at x = 1, y =
    // 2 throws its shadow to x = 3. The probe at x = 2 sits in the middle of the strip from 1 to
    // 3; the one at x = -4 is on the sunny side.
    const Vec3 shadowed = Pixel(img, Project(cam, Vec3(2.0f, 0, -0.3f)));
    const Vec3 lit = Pixel(img, Project(cam, Vec3(-4.0f, 0, -0.3f)));
    EXPECT_LT(Luma(shadowed), 0.7f * Luma(lit)) << "ground behind the box from the sun is in shadow";
    EXPECT_GT(Luma(lit), 0.3f);

    const std::filesystem::path shot = std::filesystem::temp_directory_path() / "busline_render_test.png";
    EXPECT_TRUE(SaveScreenshot(*m_renderer, shot));
    EXPECT_GT(std::filesystem::file_size(shot), 100u);
    // Setting the variable to any value, even an empty one, keeps the picture for a look at it;
    // otherwise the temporary file is removed.
    if (!std::getenv("BUSLINE_KEEP_SHOTS")) std::filesystem::remove(shot);
}

// Works on bounds alone, so it needs no fixture and also runs where no GLES context can be opened.
TEST(GlesRendererGroundCasters, OnlySlabsLyingOnTheGroundAreLeftOutOfTheShadowMap) {
    struct Case {
        Vec3 min, max;
        bool onGround;
    };
    // Both ends of the height range matter. Tops up to 0.15 pass when the bottom is near the
    // ground, while a top of 0.5 does not; the block from -2 to 0.1 shows that a low top is not
    // enough, and the lamp post that a low bottom is not either.
    const Case cases[] = {
        {{-140, -0.18f, -160}, {140, 0.02f, 160}, true},     // ground plate
        {{-63, -0.18f, -7}, {63, 0.12f, 7}, true},           // road
        {{-1.5f, -0.15f, -80}, {1.5f, 0.15f, 80}, true},     // pavement
        {{-1, 0, -1}, {1, 0, 1}, true},                      // flat plane
        {{-1, 0, -0.2f}, {1, 0.5f, 0.2f}, false},            // low wall: its shadow shows
        {{-5, 4.8f, -5}, {5, 5.f, 5}, false},                // raised deck: shades what is under it
        {{-20, -2, -20}, {20, 0.1f, 20}, false},             // thick block whose top is low
        {{-0.1f, 0.15f, -0.1f}, {0.1f, 7.15f, 0.1f}, false}, // lamp post
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlesRenderer::LiesOnTheGround(Bounds{c.min, c.max}), c.onGround)
            << "bounds " << c.min.y << ".." << c.max.y;
}

TEST_F(GlesRendererTest, FogBlendsDistantGroundTowardsFogColour) {
    auto plane = MeshBuilder::Plane(400, 400);
    auto ground = Material::Create(Color(0.1f, 0.6f, 0.1f, 1));
    DrawItem item;
    item.MeshRef = plane.get();
    item.MaterialRef = ground.get();
    item.WorldBounds = plane->LocalBounds();
    CameraItem cam = MakeCamera();
    // Position, Forward and View are replaced together and the projection is kept. From 2 units
    // up, looking level along +z, the horizon falls on the middle row and the ground fills the
    // lower half.
    cam.Position = Vec3(0, 2, 0);
    cam.Forward = Vec3(0, 0, 1);
    cam.View = glm::lookAt(cam.Position, cam.Position + cam.Forward, Vec3(0, 1, 0));
    RenderFrame frame;
    frame.Cameras = {&cam, 1};
    frame.Items = {&item, 1};
    frame.HasSun = true;
    frame.Sun.Shadows = false;
    frame.Env.FogEnabled = true;
    // Magenta has no green and the ground is mostly green, so the two cannot be confused. The
    // clear colour has only 0.2 red, so a far probe that hit the sky by mistake would fail as
    // well.
    frame.Env.FogColor = Color(1, 0, 1, 1);
    frame.Env.FogStart = 5;
    frame.Env.FogEnd = 60;
    m_renderer->BeginFrame(m_w, m_h);
    m_renderer->Render(frame);
    m_renderer->EndFrame();
    std::vector<uint8_t> img;
    int w = 0, h = 0;
    ASSERT_TRUE(m_renderer->ReadPixels(img, w, h));
    // The point 6 units ahead is just past FogStart and keeps its green. The one at 150 is well
    // past FogEnd yet still on the 400 unit plane; in a 240 row image it lands on row 122, just
    // below the horizon.
    const Vec3 near = Pixel(img, Project(cam, Vec3(0, 0, 6)));
    const Vec3 far = Pixel(img, Project(cam, Vec3(0, 0, 150)));
    EXPECT_GT(near.g, near.r);
    EXPECT_GT(far.r, 0.9f);
    EXPECT_GT(far.b, 0.9f);
}

TEST_F(GlesRendererTest, DitherDropsHalfThePixelsAndOverlayDrawsOnTop) {
    auto quad = MeshBuilder::Plane(8, 8);
    auto mat = Material::Create(Color(1, 1, 1, 1));
    // Unlit white gives pixels that are either full white or the black clear colour, so a
    // threshold of 0.5 counts the dithered ones cleanly.
    mat->Lit = false;
    PropertyBlock block;
    block.SetFloat("_EnableDither", 1);
    DrawItem item;
    item.MeshRef = quad.get();
    item.MaterialRef = mat.get();
    item.Block = &block;
    item.WorldBounds = quad->LocalBounds();
    CameraItem cam;
    cam.Position = Vec3(0, 10, 0);
    cam.Forward = Vec3(0, -1, 0);
    // The view runs straight down the y axis, so the usual up vector (0, 1, 0) would be parallel
    // to it and lookAt could not build a basis. Hence z as up.
    cam.View = glm::lookAt(cam.Position, Vec3(0), Vec3(0, 0, 1));
    // The range of -10 to 10 holds on both axes whatever the aspect, so the 8 unit plane covers
    // the middle 40 percent: columns 96 to 224 and rows 72 to 168 of a 320x240 image. The counted
    // block from 100 to 140 lies inside it.
    cam.Projection = glm::ortho(-10.f, 10.f, -10.f, 10.f, 0.1f, 50.f);
    cam.Orthographic = true;
    cam.ClearColor = Color(0, 0, 0, 1);
    RenderFrame frame;
    frame.Cameras = {&cam, 1};
    frame.Items = {&item, 1};
    frame.Env.FogEnabled = false;

    OverlayBatch ui;
    ui.Begin(m_w, m_h);
    ui.DrawShape({10, 10, 40, 40}, OverlayShape::Circle, Color(0, 1, 0, 1));

    GlesRendererOptions noMsaa;
    noMsaa.Msaa = 0; // so the dither pattern reaches the screen unresolved
    // Without this reset the new renderer would be created while the old one still exists, because
    // an assignment evaluates its right side first.
    m_renderer.reset();
    m_renderer = CreateGlesRenderer(noMsaa);
    ASSERT_TRUE(m_renderer);
    m_renderer->BeginFrame(m_w, m_h);
    m_renderer->Render(frame);
    m_renderer->RenderOverlay(ui);
    m_renderer->EndFrame();
    std::vector<uint8_t> img;
    int w = 0, h = 0;
    ASSERT_TRUE(m_renderer->ReadPixels(img, w, h));
    // The block holds 40 * 40 = 1600 pixels, so the tolerance accepts 720 to 880 white ones. A
    // share and not an exact pattern is tested, which leaves the dither matrix free to change.
    int white = 0, total = 0;
    for (int y = 100; y < 140; ++y)
        for (int x = 100; x < 140; ++x, ++total)
            white += Pixel(img, {x, y}).r > 0.5f;
    EXPECT_NEAR(double(white) / total, 0.5, 0.05);
    // The rect from 10 to 50 puts the centre at (30, 30) with a radius of 20. Pixel (11, 11) is
    // about 27 away from it, inside the quad but outside the circle.
    EXPECT_GT(Pixel(img, {30, 30}).g, 0.9f) << "circle centre";
    EXPECT_LT(Pixel(img, {11, 11}).g, 0.1f) << "outside the circle, in its quad's corner";
    EXPECT_EQ(m_renderer->Stats().OverlayDrawCalls, 1);
}

TEST_F(GlesRendererTest, CameraRendersIntoTextureThatOverlayShows) {
    auto target = Texture::CreateRenderTarget(64, 64);
    // The frame has no items, so this camera's only visible work is clearing its texture to
    // yellow.
    CameraItem mapCam;
    mapCam.Target = target.get();
    mapCam.ClearColor = Color(1, 1, 0, 1);
    mapCam.Projection = glm::ortho(-1.f, 1.f, -1.f, 1.f, 0.1f, 10.f);
    CameraItem screen = MakeCamera();
    screen.ClearColor = Color(0, 0, 0, 1);
    screen.Depth = -1; // even drawn "first" by depth, the texture camera goes before it
    // The array copies both cameras; later changes to screen or mapCam would not reach the frame.
    CameraItem cams[2] = {screen, mapCam};
    RenderFrame frame;
    frame.Cameras = cams;
    OverlayBatch ui;
    ui.Begin(m_w, m_h);
    ui.DrawImage({0, 0, 50, 50}, target.get());
    m_renderer->BeginFrame(m_w, m_h);
    m_renderer->Render(frame);
    m_renderer->RenderOverlay(ui);
    m_renderer->EndFrame();
    std::vector<uint8_t> img;
    int w = 0, h = 0;
    ASSERT_TRUE(m_renderer->ReadPixels(img, w, h));
    const Vec3 inside = Pixel(img, {25, 25});
    EXPECT_GT(inside.r, 0.9f);
    EXPECT_GT(inside.g, 0.9f);
    // The screen camera clears to black, so yellow here would mean that the texture camera had
    // cleared the screen instead of its target.
    EXPECT_LT(Pixel(img, {100, 100}).r, 0.1f);
}

TEST_F(GlesRendererTest, RenderTextureCamerasDoNotSampleTheShadowMap) {
    auto plane = MeshBuilder::Plane(20, 20);
    auto box = MeshBuilder::Box(Vec3(2));
    auto grey = Material::Create(Color(0.8f, 0.8f, 0.8f, 1));
    DrawItem items[2];
    items[0].MeshRef = plane.get();
    items[0].MaterialRef = grey.get();
    items[0].WorldBounds = plane->LocalBounds();
    items[1].MeshRef = box.get();
    items[1].MaterialRef = grey.get();
    items[1].Model = glm::translate(Mat4(1), Vec3(0, 1, 0));
    items[1].WorldBounds = box->LocalBounds().Transformed(items[1].Model);
    // As large as the drawable, so that one texel covers one pixel when the overlay stretches it
    // over the screen and the same two probes fit both views.
    auto target = Texture::CreateRenderTarget(m_w, m_h);
    CameraItem cams[2] = {MakeCamera(), MakeCamera()};
    cams[1].Target = target.get(); // the same view, into a texture
    RenderFrame frame;
    frame.Cameras = cams;
    frame.Items = items;
    frame.HasSun = true;
    frame.Sun.Direction = glm::normalize(Vec3(1, -1, 0));
    frame.Sun.ShadowStrength = 0.9f;
    frame.Env.FogEnabled = false;
    const glm::ivec2 shadowed = Project(cams[0], Vec3(2.0f, 0, -0.3f)),
                     lit = Project(cams[0], Vec3(-4.0f, 0, -0.3f));

    // Contrast between the shadowed and the lit ground point, on screen or (with the
    // texture laid over the whole screen) in the texture.
    auto contrast = [&](bool showTexture) {
        OverlayBatch ui;
        ui.Begin(m_w, m_h);
        if (showTexture) ui.DrawImage({0, 0, float(m_w), float(m_h)}, target.get());
        m_renderer->BeginFrame(m_w, m_h);
        m_renderer->Render(frame);
        m_renderer->RenderOverlay(ui);
        m_renderer->EndFrame();
        std::vector<uint8_t> img;
        int w = 0, h = 0;
        EXPECT_TRUE(m_renderer->ReadPixels(img, w, h));
        // The floor of 0.001 keeps a black lit point from causing a division by zero. Both points
        // lie on the same flat plane under a directional sun, so without a shadow their ratio is
        // close to 1.
        return Luma(Pixel(img, shadowed)) / std::max(1e-3f, Luma(Pixel(img, lit)));
    };
    EXPECT_LT(contrast(false), 0.7f) << "the screen camera shows the shadow";
    EXPECT_GT(contrast(true), 0.95f) << "the texture camera's view has none";
}

TEST_F(GlesRendererTest, TexturesShowUprightAndBillboardsDraw) {
    // 2x2 image: top row red, bottom row blue (rows stored top first, as in a PNG).
    const uint8_t px[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    auto tex = Texture::FromPixels(2, 2, TextureFormat::RGBA8, px);
    // Nearest keeps the two rows pure; with blending between texels the probes could pick up a mix
    // of red and blue.
    tex->SetFilter(TextureFilter::Nearest);
    auto quad = MeshBuilder::Quad(4, 4);
    auto mat = Material::CreateUnlit(Colors::White, tex, BlendMode::Opaque);
    DrawItem item;
    item.MeshRef = quad.get();
    item.MaterialRef = mat.get();
    // Seen along +z with y up, world +x is on the left, so the quad at x = -3 shows on the right
    // and the particle at x = 3 on the left, clear of each other.
    item.Model = glm::translate(Mat4(1), Vec3(-3, 0, 10));
    item.WorldBounds = quad->LocalBounds().Transformed(item.Model);

    Particle p;
    p.Position = Vec3(3, 0, 10);
    p.Size = 2;
    p.Tint = Color(0, 1, 0, 1);
    auto particleMat = Material::CreateUnlit(Colors::White, nullptr, BlendMode::AlphaBlend);
    BillboardItem bb;
    bb.Particles = {&p, 1};
    bb.MaterialRef = particleMat.get();
    // Half extents of 1 match a particle of size 2.
    bb.WorldBounds = Bounds::FromCenterExtents(p.Position, Vec3(1));

    CameraItem cam;
    cam.View = glm::lookAt(Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    cam.Projection = glm::perspective(glm::radians(60.f), float(m_w) / float(m_h), 0.3f, 100.f);
    cam.ClearColor = Color(0, 0, 0, 1);
    RenderFrame frame;
    frame.Cameras = {&cam, 1};
    frame.Items = {&item, 1};
    frame.Billboards = {&bb, 1};
    frame.Env.FogEnabled = false;
    m_renderer->BeginFrame(m_w, m_h);
    m_renderer->Render(frame);
    m_renderer->EndFrame();
    std::vector<uint8_t> img;
    int w = 0, h = 0;
    ASSERT_TRUE(m_renderer->ReadPixels(img, w, h));
    // The quad is 4 high, so each row of the image covers 2 units and y = 1 and y = -1 are the
    // middles of the rows, away from the seam.
    const Vec3 top = Pixel(img, Project(cam, Vec3(-3, 1, 10)));
    const Vec3 bottom = Pixel(img, Project(cam, Vec3(-3, -1, 10)));
    EXPECT_GT(top.r, 0.9f);
    EXPECT_LT(top.b, 0.1f);
    EXPECT_GT(bottom.b, 0.9f);
    const Vec3 particle = Pixel(img, Project(cam, p.Position));
    EXPECT_GT(particle.g, 0.9f);
    EXPECT_EQ(m_renderer->Stats().DrawCalls, 2);
}

TEST(GlesRendererDriver, SoftwareRasterisersAreKnownByTheirDriverName) {
    struct Case {
        const char* name;
        bool software;
    };
    // The same WebGL prefix stands before software and hardware names, so it cannot decide the
    // answer; what follows it has to.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        // Chromium's WebGL without a GPU: GL_RENDERER and the unmasked name behind it.
        {"WebKit WebGL (ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader "
         "driver))",
         true},
        {"WebKit WebGL", false}, // a browser that hides its driver: treated as a GPU
        {"WebKit WebGL (ANGLE (Qualcomm, Adreno (TM) 650, OpenGL ES 3.2))", false},
        {"Mali-G78", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false}, // LLVM, not llvmpipe
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlesRenderer::IsSoftwareRasteriser(c.name), c.software) << c.name;
}

// A draw sends only the uniforms that differ from the draw before it: neighbours that
// share some values and differ in others, a value changed between frames and the
// order reversed must each still show their own material.
TEST_F(GlesRendererTest, EveryDrawShowsItsOwnMaterialWhateverWasDrawnBefore) {
    auto plane = MeshBuilder::Plane(3, 3);
    auto red = Material::CreateUnlit(Color(1, 0, 0, 1), nullptr, BlendMode::Opaque);
    auto redFogged = Material::CreateUnlit(Color(1, 0, 0, 1), nullptr, BlendMode::Opaque);
    auto green = Material::CreateUnlit(Color(0, 1, 0, 1), nullptr, BlendMode::Opaque);
    red->Fog = false;
    green->Fog = false; // redFogged keeps its fog: at this distance, all fog colour
    // The queues fix the drawing order: red, then the fogged red, then green.
    red->RenderQueue = 2000;
    redFogged->RenderQueue = 2001;
    green->RenderQueue = 2002;
    Material* materials[] = {red.get(), redFogged.get(), green.get()};
    // Planes 3 wide at a spacing of 4 leave gaps, so no plane hides another and the drawing order
    // cannot change the picture by itself.
    const float xs[] = {4, 0, -4};
    DrawItem items[3];
    for (int i = 0; i < 3; ++i) {
        items[i].MeshRef = plane.get();
        items[i].MaterialRef = materials[i];
        items[i].Model = glm::translate(Mat4(1), Vec3(xs[i], 0, 0));
        items[i].WorldBounds = Bounds::FromCenterExtents(Vec3(xs[i], 0, 0), Vec3(1.5f, 0.1f, 1.5f));
        items[i].CastShadows = false;
    }
    const CameraItem cam = MakeCamera();
    RenderFrame frame;
    frame.Cameras = {&cam, 1};
    frame.HasSun = true;
    frame.Sun.Shadows = false;
    frame.Env.FogEnabled = true;
    frame.Env.FogColor = Color(1, 0, 1, 1);
    frame.Env.FogStart = 0;
    // The camera is more than 14 units from the centre of each plane, so with an end of 1 a fogged
    // material shows nothing but the fog colour.
    frame.Env.FogEnd = 1;
    // Returns one colour per entry of xs, in that order and not in drawing order, so seen[0] is
    // still the red material's plane after the queues are swapped.
    auto draw = [&](std::span<const DrawItem> list) {
        frame.Items = list;
        m_renderer->BeginFrame(m_w, m_h);
        m_renderer->Render(frame);
        m_renderer->EndFrame();
        std::vector<uint8_t> img;
        int w = 0, h = 0;
        EXPECT_TRUE(m_renderer->ReadPixels(img, w, h));
        std::vector<Vec3> seen;
        for (float x : xs)
            seen.push_back(Pixel(img, Project(cam, Vec3(x, 0, 0))));
        return seen;
    };
    auto near = [](const Vec3& a, const Vec3& b) {
        return glm::all(glm::lessThan(glm::abs(a - b), Vec3(0.1f)));
    };

    std::vector<Vec3> seen = draw(items);
    EXPECT_TRUE(near(seen[0], Vec3(1, 0, 0))) << "red without fog";
    EXPECT_TRUE(near(seen[1], Vec3(1, 0, 1))) << "the same red with fog: fog colour";
    EXPECT_TRUE(near(seen[2], Vec3(0, 1, 0))) << "green, fog off again";

    red->SetColor(Color(0, 0, 1, 1));
    // The order becomes green, fogged red, then the changed red. Each material now follows a
    // different neighbour than before, so a value left over from the last draw or the last frame
    // would show.
    red->RenderQueue = 2002; // drawn last now, green first
    green->RenderQueue = 2000;
    seen = draw(items);
    EXPECT_TRUE(near(seen[0], Vec3(0, 0, 1))) << "the red material turned blue";
    EXPECT_TRUE(near(seen[1], Vec3(1, 0, 1)));
    EXPECT_TRUE(near(seen[2], Vec3(0, 1, 0)));
}

// Blended items of alpha 0 are there to be seen (visibility callbacks) and change no
// pixel: they are left out of the transparent pass, blended ones that show are not.
TEST_F(GlesRendererTest, InvisibleBlendedItemsAreNotDrawn) {
    auto plane = MeshBuilder::Plane(20, 20);
    auto box = MeshBuilder::Box(Vec3(2));
    auto ground = Material::Create(Color(0.8f, 0.8f, 0.8f, 1));
    auto invisible = Material::CreateUnlit(Color(0, 0, 0, 0));
    auto invisibleAdditive = Material::CreateUnlit(Color(1, 1, 1, 0), nullptr, BlendMode::Additive);
    auto faint = Material::CreateUnlit(Color(1, 0, 0, 0.5f));
    PropertyBlock hidden; // a block can hide a visible material too
    hidden.SetVector(ShaderProperty::Color(), Color(1, 0, 0, 0));
    const CameraItem cam = MakeCamera();
    // The frame is built anew with the same settings on each call, so two images can differ only
    // through the list of items. The return value is the number of draws.
    auto draw = [&](std::span<const DrawItem> list, std::vector<uint8_t>& img) {
        RenderFrame frame;
        frame.Cameras = {&cam, 1};
        frame.Items = list;
        frame.HasSun = true;
        frame.Sun.Shadows = false;
        m_renderer->BeginFrame(m_w, m_h);
        m_renderer->Render(frame);
        m_renderer->EndFrame();
        int w = 0, h = 0;
        EXPECT_TRUE(m_renderer->ReadPixels(img, w, h));
        return m_renderer->Stats().DrawCalls;
    };
    // Builds an item one unit above the ground. Shadows are off here and in the frame, so a hidden
    // box could not give itself away by darkening the plane.
    auto item = [](const MeshPtr& mesh, const MaterialPtr& mat, const PropertyBlock* block = nullptr) {
        DrawItem it;
        it.MeshRef = mesh.get();
        it.MaterialRef = mat.get();
        it.Block = block;
        it.Model = glm::translate(Mat4(1), Vec3(0, 1, 0));
        it.WorldBounds = mesh->LocalBounds().Transformed(it.Model);
        it.CastShadows = false;
        return it;
    };
    DrawItem groundItem = item(plane, ground);
    // The helper lifted the plane by 1; Model and WorldBounds are both put back so that they still
    // agree.
    groundItem.Model = Mat4(1);
    groundItem.WorldBounds = plane->LocalBounds();
    std::vector<uint8_t> alone, withHidden, withFaint;
    const DrawItem only[] = {groundItem};
    EXPECT_EQ(draw(only, alone), 1);
    const DrawItem hiddenItems[] = {groundItem, item(box, invisible), item(box, invisibleAdditive),
                                    item(box, faint, &hidden)};
    EXPECT_EQ(draw(hiddenItems, withHidden), 1) << "no draw for what cannot show";
    // Compares the images byte for byte, which also catches an additive item that adds its white
    // colour despite an alpha of 0.
    EXPECT_EQ(withHidden, alone);
    const DrawItem faintItems[] = {groundItem, item(box, faint)};
    EXPECT_EQ(draw(faintItems, withFaint), 2);
    EXPECT_NE(withFaint, alone) << "a half-transparent box shows";
}

// Small opaque draws merged into one per surface (and the shadow casters into one)
// show the same pixels as drawn one by one: colours from materials and property
// blocks, rotated, scaled and mirrored poses, shadows cast and received.
TEST_F(GlesRendererTest, MergedDrawsShowTheSamePixelsAsSeparateDraws) {
    auto plane = MeshBuilder::Plane(20, 20);
    auto box = MeshBuilder::Box(Vec3(1.2f));
    auto ball = MeshBuilder::Sphere(0.7f);
    auto ground = Material::Create(Color(0.8f, 0.8f, 0.8f, 1));
    auto red = Material::Create(Color(0.9f, 0.1f, 0.1f, 1));
    auto blue = Material::Create(Color(0.1f, 0.2f, 0.9f, 1));
    auto unlit = Material::Create(Color(0.2f, 0.9f, 0.3f, 1));
    unlit->Lit = false;
    PropertyBlock yellow;
    yellow.SetVector(ShaderProperty::Color(), Color(0.9f, 0.8f, 0.1f, 1));
    std::vector<DrawItem> items;
    auto add = [&](const MeshPtr& mesh, const MaterialPtr& mat, const Mat4& model,
                   const PropertyBlock* block = nullptr) {
        // The reference is good only until the next emplace_back, which may move the vector's
        // storage; each call finishes with it before returning.
        DrawItem& it = items.emplace_back();
        it.MeshRef = mesh.get();
        it.MaterialRef = mat.get();
        it.Block = block;
        it.Model = model;
        it.WorldBounds = mesh->LocalBounds().Transformed(model);
    };
    add(plane, ground, Mat4(1));
    add(box, red, glm::translate(Mat4(1), Vec3(-3, 0.6f, 0)));
    add(box, blue,
        glm::rotate(glm::translate(Mat4(1), Vec3(0, 1.2f, 1)), 0.6f, glm::normalize(Vec3(1, 1, 0))));
    add(ball, red, glm::translate(Mat4(1), Vec3(3, 0.7f, -1)));
    // The scale applies in the box's own space before the move: a 1.2 box becomes 3 high and 0.6
    // deep and reaches from z = 2.7 to 3.3. Uneven scaling also shows up normals that were
    // transformed like positions.
    add(box, red, glm::scale(glm::translate(Mat4(1), Vec3(2, 1.5f, 3)), Vec3(1, 2.5f, 0.5f)), &yellow);
    // A negative scale on one axis reverses the winding of the triangles, so this box tests that
    // both ways of drawing agree on which side is the front.
    add(box, blue, glm::scale(glm::translate(Mat4(1), Vec3(-2, 0.6f, -3)), Vec3(-1, 1, 1))); // mirrored
    add(box, unlit, glm::translate(Mat4(1), Vec3(4, 0.6f, 2)));
    add(ball, unlit, glm::translate(Mat4(1), Vec3(-4, 0.7f, 2)));
    const CameraItem cam = MakeCamera();
    RenderFrame frame;
    frame.Cameras = {&cam, 1};
    // Set after the last add, because the frame only views the vector's storage and a later growth
    // would leave it pointing at freed memory.
    frame.Items = items;
    frame.HasSun = true;
    frame.Sun.Direction = glm::normalize(Vec3(1, -1, 0.3f));
    frame.Sun.ShadowStrength = 0.9f;
    // SetDrawMerging is called on the concrete type. The cast is not checked at run time and
    // relies on the fixture building its renderer with CreateGlesRenderer.
    auto& gles = static_cast<GlesRenderer&>(*m_renderer);
    auto draw = [&](bool merge, std::vector<uint8_t>& img, RenderStats& stats) {
        gles.SetDrawMerging(merge);
        m_renderer->BeginFrame(m_w, m_h);
        m_renderer->Render(frame);
        m_renderer->EndFrame();
        stats = m_renderer->Stats();
        int w = 0, h = 0;
        EXPECT_TRUE(m_renderer->ReadPixels(img, w, h));
    };
    std::vector<uint8_t> merged, separate;
    RenderStats mergedStats, separateStats;
    draw(true, merged, mergedStats);
    draw(false, separate, separateStats);
    // Six lit and two unlit items make eight draws. The plane is left out of the shadow map, so
    // seven casters remain.
    EXPECT_EQ(separateStats.DrawCalls, 8);
    EXPECT_EQ(mergedStats.DrawCalls, 2) << "the lit and the unlit surfaces";
    EXPECT_EQ(separateStats.ShadowDrawCalls, 7);
    EXPECT_EQ(mergedStats.ShadowDrawCalls, 1);
    EXPECT_EQ(mergedStats.Triangles, separateStats.Triangles);
    ASSERT_EQ(merged.size(), separate.size());
    int differing = 0, maxDiff = 0;
    // Steps over whole pixels and compares red, green and blue but not alpha. A difference of up
    // to 2 in 255 is put down to rounding, since merged and separate vertices are not computed the
    // same way.
    for (size_t i = 0; i < merged.size(); i += 4)
        for (size_t k = 0; k < 3; ++k) {
            const int d = std::abs(int(merged[i + k]) - int(separate[i + k]));
            maxDiff = std::max(maxDiff, d);
            if (d > 2) ++differing;
        }
    EXPECT_EQ(differing, 0) << "largest difference " << maxDiff;
    // The point is the middle of the scaled box's side that faces the camera. Its own material has
    // equal green and blue, so this passes only if the property block's yellow was used.
    const Vec3 yellowSide = Pixel(merged, Project(cam, Vec3(2, 1.5f, 2.7f)));
    EXPECT_GT(yellowSide.g, 2 * yellowSide.b) << "the block's colour shows on the merged box";

    // Merging reuses its arrays: steady frames allocate nothing.
    gles.SetDrawMerging(true);
    auto frameOnly = [&] {
        m_renderer->BeginFrame(m_w, m_h);
        m_renderer->Render(frame);
        m_renderer->EndFrame();
    };
    // The first frames may still grow the arrays to the size of this scene, so they run before the
    // counter starts. frameOnly leaves out ReadPixels, which fills a vector.
    for (int i = 0; i < 3; ++i)
        frameOnly();
    bl::test::AllocationCounter allocs;
    for (int i = 0; i < 10; ++i)
        frameOnly();
    EXPECT_EQ(allocs.Stop(), 0);
}

// Untextured quads and shapes join the run of the textured quads around them: one
// draw, and the run's texture must not show on them.
TEST_F(GlesRendererTest, UntexturedQuadsInATexturedRunShowTheirOwnColour) {
    auto icon = Texture::FromColor(Color(1, 0, 0, 1), 4);
    auto atlas = std::make_shared<Texture>(4, 4, TextureFormat::R8); // all zero: glyphs show nothing
    // Five quads of 40 pixels start 50 apart, so their centres are at x = 30, 80, 130, 180 and
    // 230, the columns probed below. The atlas glyph starts the second run and the circle joins
    // it.
    OverlayBatch ui;
    ui.Begin(m_w, m_h);
    ui.DrawImage({10, 10, 40, 40}, icon.get());
    ui.DrawRect({60, 10, 40, 40}, Color(1, 1, 1, 1));
    ui.DrawShape({110, 10, 40, 40}, OverlayShape::RoundedRect, Color(0, 0, 1, 1), 6);
    ui.DrawGlyph({160, 10, 40, 40}, atlas.get(), Vec4(0, 0, 1, 1), Color(1, 1, 1, 1));
    ui.DrawShape({210, 10, 40, 40}, OverlayShape::Circle, Color(0, 1, 0, 1));
    const CameraItem cam = MakeCamera();
    // There are no items, so whatever the overlay leaves uncovered shows the camera's clear
    // colour, the value expected behind the empty glyph.
    RenderFrame frame;
    frame.Cameras = {&cam, 1};
    m_renderer->BeginFrame(m_w, m_h);
    m_renderer->Render(frame);
    m_renderer->RenderOverlay(ui);
    m_renderer->EndFrame();
    std::vector<uint8_t> img;
    int w = 0, h = 0;
    ASSERT_TRUE(m_renderer->ReadPixels(img, w, h));
    EXPECT_EQ(m_renderer->Stats().OverlayDrawCalls, 2) << "icon run, atlas run";
    auto near = [](const Vec3& a, const Vec3& b) {
        return glm::all(glm::lessThan(glm::abs(a - b), Vec3(0.05f)));
    };
    EXPECT_TRUE(near(Pixel(img, {30, 30}), Vec3(1, 0, 0))) << "the icon";
    EXPECT_TRUE(near(Pixel(img, {80, 30}), Vec3(1, 1, 1))) << "a white rect in the icon's run stays white";
    EXPECT_TRUE(near(Pixel(img, {130, 30}), Vec3(0, 0, 1))) << "a blue shape in the icon's run stays blue";
    EXPECT_TRUE(near(Pixel(img, {180, 30}), Vec3(0.2f, 0.4f, 0.8f))) << "an empty glyph shows the sky";
    EXPECT_TRUE(near(Pixel(img, {230, 30}), Vec3(0, 1, 0)))
        << "a green circle in the atlas's run stays green";
}
