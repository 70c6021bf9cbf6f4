// Renders the shipped HUD offscreen at 1280x720 and checks what a player sees.
// BUSLINE_HUD_SCREENSHOT=<dir> saves the frames as PNGs there (default: the
// build folder's hud-*.png).
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "HudTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/minimap/MiniMap.h"
#include "engine/platform/Device.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"
#include "game/driving/BigMap.h"
#include "game/driving/GuideScreen.h"
#include "game/driving/UISteeringWheel.h"
#include "support/OffscreenGl.h"

namespace {

class HudScreenshot : public hudtest::HudStage {
protected:
    void SetUp() override {
        HudStage::SetUp();
        if (!gl.Open(W, H)) GTEST_SKIP() << gl.error;
        ui->SetScreenSizeOverride(gl.w, gl.h);
    }
    void TearDown() override {
        gl.renderer.reset();
        gl.window.Close();
        bl::Device::SelectPreset("desktop");
        bl::Device::SetScreenSize(0, 0);
        HudStage::TearDown();
    }
    // Pixel at a UI screen point of the last frame (bottom-left origin), 0..1.
    bl::Vec3 At(const std::vector<uint8_t>& img, bl::Vec2 p) const {
        const int x = std::clamp(int(p.x), 0, gl.w - 1), y = std::clamp(gl.h - 1 - int(p.y), 0, gl.h - 1);
        const size_t i = (size_t(y) * size_t(gl.w) + size_t(x)) * 4;
        return bl::Vec3(img[i], img[i + 1], img[i + 2]) / 255.f;
    }
    std::string Out(const std::string& name) {
        const char* dir = std::getenv("BUSLINE_HUD_SCREENSHOT");
        return (dir ? std::string(dir) : std::string(".")) + "/hud-" + name + ".png";
    }
    bl::test::OffscreenGl gl;
};

TEST_F(HudScreenshot, StartOfAnAttemptAndDriving) {
    GameScreen* hud = LoadHud();
    ASSERT_TRUE(hud);
    hud->OnGameStart();
    hud->Guide->OnStartGame();
    Frames(10);
    EXPECT_TRUE(bl::SaveScreenshot(*gl.renderer, Out("start")));

    hud->Guide->OnClickTapToStart();
    Seconds(2.0);
    hud->Guide->ShowGear();
    hud->Guide->ShowTurnGuide();
    hud->UISteeringWheel->steeringWheelAngle = 100; // springing back: 60 when drawn
    Frames(2);
    EXPECT_TRUE(bl::SaveScreenshot(*gl.renderer, Out("driving")));

    // The wheel's accent mark shows where the wheel points: turned right, it sits
    // right of the top of the wheel.
    std::vector<uint8_t> img;
    int iw = 0, ih = 0;
    ASSERT_TRUE(gl.renderer->ReadPixels(img, iw, ih));
    const bl::Vec2 c = Centre(*hud->SteeringWheelRectTransform);
    const float a = glm::radians(hud->UISteeringWheel->steeringWheelAngle);
    ASSERT_NEAR(hud->UISteeringWheel->steeringWheelAngle, 60, 0.01f);
    const bl::Vec3 mark = At(img, c + 142.0f * bl::Vec2(std::sin(a), std::cos(a)));
    EXPECT_GT(mark.r, 0.8f);
    EXPECT_LT(mark.b, 0.4f);
    const bl::Vec3 mirrored = At(img, c + 142.0f * bl::Vec2(-std::sin(a), std::cos(a)));
    EXPECT_LT(mirrored.r, 0.5f);
    // The speed reads white on its dark disc.
    const bl::Vec3 disc = At(img, hud->SpeedText->rectTransform()->WorldBounds().Center() + bl::Vec2(40, 0));
    EXPECT_LT(disc.r + disc.g + disc.b, 0.6f);

    // What the game controller does on its first frame.
    auto* mini = hud->BigMap->MiniMap.Get();
    const bl::UiRect screen = root->GetComponent<bl::RectTransform>()->Rect();
    mini->SetFullScreenMapSize({screen.Height, screen.Height});
    mini->SetFullScreenMapPosition({screen.Width * 0.5f, -screen.Height * 0.5f, 0});
    hud->OnOpenBigMap();
    Frames(3);
    EXPECT_TRUE(bl::SaveScreenshot(*gl.renderer, Out("bigmap")));
}

class HudNotchScreenshot : public HudScreenshot {
protected:
    void SetUp() override {
        hudtest::HudStage::SetUp();
        if (!gl.Open(2436, 1125)) GTEST_SKIP() << gl.error;
        // After the window, which selects its own preset.
        ASSERT_TRUE(bl::Device::SelectPreset("phone-notch"));
        bl::Device::SetScreenSize(gl.w, gl.h);
        ui->SetScreenSizeOverride(gl.w, gl.h);
    }
};

TEST_F(HudNotchScreenshot, ControlsStayInsideTheSafeArea) {
    GameScreen* hud = LoadHud();
    ASSERT_TRUE(hud);
    hud->OnGameStart();
    hud->Guide->OnStartGame();
    hud->Guide->OnClickTapToStart();
    Seconds(3.5);
    hud->Guide->ShowGear();
    Frames(2);
    EXPECT_TRUE(bl::SaveScreenshot(*gl.renderer, Out("notch")));
    // Every button, the wheel, the gear and the map lie inside the safe area.
    const bl::PixelRect safe = bl::Device::SafeArea();
    ASSERT_GT(safe.X, 0);
    ASSERT_LT(safe.Height, gl.h);
    const float left = float(safe.X), right = float(safe.X + safe.Width);
    const float bottom = float(gl.h - safe.Y - safe.Height), top = float(gl.h - safe.Y);
    for (const char* path : {"GameScreen/Safe/Controls/BtnBack", "GameScreen/Safe/Controls/BtnReset",
                             "GameScreen/Safe/Controls/BtnPause", "GameScreen/Safe/Controls/SteeringWheel",
                             "GameScreen/Safe/Controls/GearSlot/Gear", "GameScreen/Safe/MiniMap",
                             "GameScreen/Safe/Controls/SpeedPanel"}) {
        const bl::UiRect r = Get<bl::RectTransform>(path)->WorldBounds();
        EXPECT_GE(r.X, left - 0.5f) << path;
        EXPECT_LE(r.X + r.Width, right + 0.5f) << path;
        EXPECT_GE(r.Y, bottom - 0.5f) << path;
        EXPECT_LE(r.Y + r.Height, top + 0.5f) << path;
    }
}

} // namespace
