// Renders the shipped HUD offscreen at 1280x720 and checks what a player sees.
// BUSLINE_HUD_SCREENSHOT=<dir> saves the frames as PNGs there (default: the
// build folder's hud-*.png).
#include <cstdlib>

#include "HudTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/render/RenderSystem.h"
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
        HudStage::TearDown();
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
    hud->UISteeringWheel->steeringWheelAngle = 60;
    Frames(2);
    EXPECT_TRUE(bl::SaveScreenshot(*gl.renderer, Out("driving")));
}

} // namespace
