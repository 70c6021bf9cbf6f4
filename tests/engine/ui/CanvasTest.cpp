/*
 * Checks how a canvas turns a screen size into a scale factor, how anchored widgets follow the
 * screen, and how a safe area becomes anchors. The canvas tests override the screen size, run a
 * frame so the layout is recomputed, and then compare canvas units with pixels through the scale
 * factor. The safe area test only calls a static function, so it needs no scene.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "UiTestScene.h"
#include "engine/ui/SafeArea.h"

namespace bl::test {
namespace {

using CanvasTest = UiScene;

// The expected scales come from a 1920 x 1080 reference: match 0 uses the width, 2436 / 1920 =
// 1.26875, and match 1 the height, 1125 / 1080 = 1.0416667. At 1280 x 720 both ratios are 2/3, so
// match makes no difference.
TEST_F(CanvasTest, ScalesWithTheScreenMatchingWidthOrHeight) {
    struct Case {
        int w, h;
        float match;
        float scale;
    };
    const Case cases[] = {
        {1920, 1080, 0, 1.f},
        {1280, 720, 0, 2.f / 3.f},
        {1280, 720, 1, 2.f / 3.f},
        {2436, 1125, 0, 1.26875f},
        {2436, 1125, 1, 1.0416667f},
        // Halfway blends in log space: sqrt(1.26875 * 1.0416667).
        {2436, 1125, 0.5f, std::sqrt(1.26875f * (1125.f / 1080.f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
        canvas->MatchWidthOrHeight = c.match;
        ui->SetScreenSizeOverride(c.w, c.h);
        Frame();
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f);
        // The canvas covers the screen exactly, in canvas units.
        const UiRect r = canvasRect->Rect();
        // Rect is in canvas units: at match 1 the 2436 px width is about 2338.6 units, and
        // multiplying by the scale gives the pixels back.
        EXPECT_NEAR(r.Width * c.scale, float(c.w), 1e-2f);
        EXPECT_NEAR(r.Height * c.scale, float(c.h), 1e-2f);
        // World corners are in pixels; index 0 is the corner at the origin and index 2 the
        // opposite one.
        const auto corners = canvasRect->WorldCorners();
        EXPECT_NEAR(corners[0].x, 0, 1e-2f);
        EXPECT_NEAR(corners[0].y, 0, 1e-2f);
        EXPECT_NEAR(corners[2].x, float(c.w), 1e-2f);
        EXPECT_NEAR(corners[2].y, float(c.h), 1e-2f);
    }
}

// With anchors and pivot all at (1, 1), the anchored position is the offset of the widget's own
// top right corner, so its size plays no part. The -20 units become about 20.8 px at this scale,
// while the stored position stays unchanged.
TEST_F(CanvasTest, AnchoredWidgetsStayAtTheirCornerWhenTheScreenChanges) {
    auto* rt = GameObject::Create("topRight", canvasRect)->AddComponent<RectTransform>();
    rt->SetAnchorMin({1, 1});
    rt->SetAnchorMax({1, 1});
    rt->SetPivot({1, 1});
    rt->SetSizeDelta({200, 100});
    rt->SetAnchoredPosition({-20, -20});
    ui->SetScreenSizeOverride(2436, 1125);
    canvas->MatchWidthOrHeight = 1;
    Frame();
    const auto corners = rt->WorldCorners();
    const float s = canvas->ScaleFactor();
    EXPECT_NEAR(corners[2].x, 2436 - 20 * s, 1e-2f);
    EXPECT_NEAR(corners[2].y, 1125 - 20 * s, 1e-2f);
    EXPECT_EQ(rt->AnchoredPosition(), Vec2(-20, -20));
}

// The screen size no longer affects the scale here, only the canvas size: 1000 px / 2 = 500 units.
TEST_F(CanvasTest, ConstantPixelSizeUsesItsFactor) {
    canvas->ScaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas->ConstantScaleFactor = 2;
    ui->SetScreenSizeOverride(1000, 600);
    Frame();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2);
    EXPECT_NEAR(canvasRect->Rect().Width, 500, 1e-3f);
}

// The safe rectangle counts y from the top, anchors from the bottom. In the second case the bottom
// inset is 1125 - 1062 = 63 px and the right edge is 132 + 2172 = 2304 px.
TEST(SafeAreaAnchors, NotchesBecomeAnchorInsets) {
    struct Case {
        PixelRect safe;
        int w, h;
        Vec2 min, max;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 1920, 1080, {0, 0}, {1, 1}},
        {{132, 0, 2172, 1062}, 2436, 1125, {132.f / 2436, 63.f / 1125}, {2304.f / 2436, 1}},
        {{0, 0, 0, 0}, 1920, 1080, {0, 0}, {1, 1}}, // unknown safe area: whole screen
    };
    for (const Case& c : cases) {
        Vec2 mn, mx;
        SafeArea::AnchorsFor(c.safe, c.w, c.h, mn, mx);
        EXPECT_NEAR(mn.x, c.min.x, 1e-5f);
        EXPECT_NEAR(mn.y, c.min.y, 1e-5f);
        EXPECT_NEAR(mx.x, c.max.x, 1e-5f);
        EXPECT_NEAR(mx.y, c.max.y, 1e-5f);
    }
}

} // namespace
} // namespace bl::test
