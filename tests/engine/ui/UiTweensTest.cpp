/*
 * Runs UI tweens, name-driven properties and safe-area layout on a live headless canvas, then
 * reads the widgets back. Expected values follow from stepping the engine by fixed frame times, so
 * frame counts and tween durations have to change together.
 */
#include "engine/ui/UiTweens.h"

#include "UiTestScene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/SafeArea.h"

namespace bl::test {
namespace {

using UiTweensTest = UiScene;

TEST_F(UiTweensTest, FillAndSlideReachTheirEndsAndDieWithTheWidget) {
    Image* img = AddImage("countdown", {500, 500}, {100, 100});
    img->FillAmount = 1;
    UiTweens::Fill(img, 0.8f, 1).SetEase(Ease::Linear);
    RectTransform* page = AddRect("page", {0, 0}, {700, 500});
    UiTweens::AnchorPosX(page, -700, 0.2f);
    // Halfway through the linear 1 s fill the amount is 1 - 0.2 * 0.5 = 0.9, while the 0.2 s slide
    // has already ended.
    engine.Run(30, 1.0f / 60.0f); // 0.5 s
    EXPECT_NEAR(img->FillAmount, 0.9f, 0.02f);
    EXPECT_NEAR(page->AnchoredPosition().x, -700, 1e-3f);
    // One frame more than the missing 30, so the total of 61/60 s passes the end of the tween.
    engine.Run(31, 1.0f / 60.0f);
    EXPECT_NEAR(img->FillAmount, 0.8f, 1e-3f);

    Image* coin = AddImage("coin", {100, 100}, {50, 50});
    UiTweens::Fade(coin, 0, 1);
    GameObject::Destroy(coin->gameObject());
    engine.Run(10); // the tween must not touch the destroyed image
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(UiTweensTest, AnimationClipsDriveUiProperties) {
    Image* img = AddImage("bar", {500, 500}, {100, 20});
    EXPECT_TRUE(img->SetAnimatedFloat("fillAmount", 0.25f));
    EXPECT_TRUE(img->SetAnimatedFloat("alpha", 0.5f));
    EXPECT_FALSE(img->SetAnimatedFloat("nonsense", 1));
    EXPECT_FLOAT_EQ(img->FillAmount, 0.25f);
    EXPECT_FLOAT_EQ(img->Colour.a, 0.5f);
    RectTransform* rt = img->rectTransform();
    EXPECT_TRUE(rt->SetAnimatedFloat("anchoredPosition.y", 42));
    // The y channel alone is driven; x keeps the 500 given to AddImage.
    EXPECT_EQ(rt->AnchoredPosition(), Vec2(500, 42));
}

TEST_F(UiTweensTest, SafeAreaFitsTheNotchedDevice) {
    ASSERT_TRUE(Device::SelectPreset("phone-notch"));
    const PixelRect safe = Device::SafeArea();
    const int sw = Device::ScreenWidth(), sh = Device::ScreenHeight();
    // The canvas must have the device's pixel size, or its bounds could not be compared with the
    // safe area directly.
    ui->SetScreenSizeOverride(sw, sh);
    ui->LayoutNow();
    auto* go = GameObject::Create("Safe", canvasRect);
    go->AddComponent<RectTransform>();
    go->AddComponent<SafeArea>();
    Frame();
    const UiRect b = dynamic_cast<RectTransform*>(go->transform())->WorldBounds();
    EXPECT_NEAR(b.X, float(safe.X), 0.5f);
    EXPECT_NEAR(b.Width, float(safe.Width), 0.5f);
    EXPECT_NEAR(float(sh) - (b.Y + b.Height), float(safe.Y), 0.5f); // top inset, y-down
    EXPECT_NEAR(b.Height, float(safe.Height), 0.5f);
    Device::SelectPreset("desktop");
}

} // namespace
} // namespace bl::test
