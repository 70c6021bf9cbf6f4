// Renders every screen template offscreen with the GLES renderer, saves each frame
// as screens_<name>.png in the working folder (the build folder under ctest) and
// checks what a player would see at the places that matter.
#include <algorithm>
#include <set>
#include <vector>

#include "ScreensFixture.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/screens/FailScreen.h"
#include "game/screens/SuccScreen.h"
#include "support/OffscreenGl.h"

namespace screens_test {
namespace {

using bl::GameObject;
using bl::Vec2;
using bl::Vec3;

class ScreensScreenshot : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        if (!gl.Open(W, H)) GTEST_SKIP() << gl.error;
        // Something to dim: the sky colour of the game's camera.
        auto* cam = GameObject::Create("Main Camera")->AddComponent<bl::Camera>();
        cam->BackgroundColor = bl::Color(0.55f, 0.72f, 0.88f, 1);
    }
    void TearDown() override {
        gl.renderer.reset();
        gl.window.Close();
        bl::Device::SelectPreset("desktop");
        ScreensFixture::TearDown();
    }
    // Renders a frame and saves it; the pixels stay in `img`.
    void Shoot(const std::string& name) {
        Frame();
        int iw = 0, ih = 0;
        ASSERT_TRUE(gl.renderer->ReadPixels(img, iw, ih));
        ASSERT_EQ(iw, gl.w);
        ASSERT_EQ(ih, gl.h);
        EXPECT_TRUE(bl::SaveScreenshot(*gl.renderer, "screens_" + name + ".png"));
        std::set<uint32_t> colours;
        for (size_t i = 0; i < img.size(); i += 4 * 37)
            colours.insert(uint32_t(img[i]) | uint32_t(img[i + 1]) << 8 | uint32_t(img[i + 2]) << 16);
        EXPECT_GT(colours.size(), 40u) << name << " is not blank";
    }
    // Pixel at a UI screen point (pixels, origin bottom-left).
    Vec3 At(Vec2 p) const {
        const int x = std::clamp(int(p.x), 0, gl.w - 1), y = std::clamp(gl.h - 1 - int(p.y), 0, gl.h - 1);
        const size_t i = (size_t(y) * size_t(gl.w) + size_t(x)) * 4;
        return Vec3(img[i], img[i + 1], img[i + 2]) / 255.f;
    }
    bl::UiRect Bounds(GameObject* root, const std::string& path) {
        GameObject* go = Child(root, path);
        auto* rt = go ? dynamic_cast<bl::RectTransform*>(go->transform()) : nullptr;
        return rt ? rt->WorldBounds() : bl::UiRect{};
    }
    // The colour a little inside the left end of an element (clear of centred labels).
    Vec3 LeftOf(GameObject* root, const std::string& path, float inset = 0.12f) {
        const bl::UiRect r = Bounds(root, path);
        return At({r.X + r.Width * inset, r.Y + r.Height * 0.5f});
    }
    static void ExpectColour(Vec3 got, const char* hex, const std::string& what) {
        bl::Vec4 want;
        ASSERT_TRUE(bl::ParseHexColor(hex, want));
        EXPECT_NEAR(got.r, want.r, 0.06f) << what;
        EXPECT_NEAR(got.g, want.g, 0.06f) << what;
        EXPECT_NEAR(got.b, want.b, 0.06f) << what;
    }
    static float Luma(Vec3 c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
    // Bright glyph pixels and dark background inside a text's rect: it is readable.
    void ExpectReadable(GameObject* root, const std::string& path, bool lightOnDark) {
        const bl::UiRect r = Bounds(root, path);
        float lo = 1, hi = 0;
        for (float x = r.X; x < r.X + r.Width; x += 1.5f)
            for (float y = r.Y; y < r.Y + r.Height; y += 1.5f) {
                const float l = Luma(At({x, y}));
                lo = std::min(lo, l);
                hi = std::max(hi, l);
            }
        EXPECT_GT(hi - lo, 0.45f) << path << " has no contrast";
        if (lightOnDark) {
            EXPECT_GT(hi, 0.9f) << path;
        }
    }

    bl::test::OffscreenGl gl;
    std::vector<uint8_t> img;
};

TEST_F(ScreensScreenshot, HallShowsThePageOfTheCurrentLevel) {
    GGame::Game::User().SetLevelNum(12);
    GameObject* hall = Instantiate("UI/MainScreen");
    ASSERT_TRUE(hall);
    Frames(20);
    Shoot("hall");
    ExpectColour(LeftOf(hall, "Safe/BtnPlay/Face"), "#4CD964", "PLAY button");
    ExpectReadable(hall, "Safe/TopBar/Title", true);
    // Page 2 holds 11 (passed), 12 (current), 13..20 (locked): a full page.
    ExpectColour(LeftOf(hall, "Safe/Levels/Grid/Level1/Unlock", 0.08f), "#4CC3FF", "level 11");
    ExpectColour(LeftOf(hall, "Safe/Levels/Grid/Level2/New", 0.04f), "#FF9F1C", "level 12");
    ExpectColour(LeftOf(hall, "Safe/Levels/Grid/Level3/Lock", 0.08f), "#A9B4C6", "level 13");
    ExpectColour(LeftOf(hall, "Safe/Levels/Grid/Level10/Lock", 0.08f), "#A9B4C6", "level 20");
    EXPECT_EQ(TextOf(hall, "Safe/Levels/Page"), "2 / 2");
    EXPECT_TRUE(Shown(hall, "Safe/Levels/BtnPrev"));
    EXPECT_FALSE(Shown(hall, "Safe/Levels/BtnNext"));
}

TEST_F(ScreensScreenshot, SuccessScreenNamesTheLevelAndOffersNext) {
    GGame::Game::User().SetLevelNum(12);
    StartGame();
    manager->ShowSuccScreen();
    Frames(40);
    GameObject* screen = SuccScreen::Instance()->gameObject();
    Shoot("success");
    EXPECT_EQ(TextOf(screen, "Safe/Panel/Ribbon/Title"), "LEVEL 12");
    EXPECT_EQ(TextOf(screen, "Safe/Panel/Cleared"), "Level 12 cleared!");
    ExpectReadable(screen, "Safe/Panel/Ribbon/Title", true);
    ExpectColour(LeftOf(screen, "Safe/Panel/BtnNext/Face"), "#4CD964", "NEXT button");
    ExpectColour(LeftOf(screen, "Safe/Panel/Ribbon", 0.05f), "#EF6C00", "ribbon");
    // The happy face: yellow in the middle of the picture's top half.
    const bl::UiRect face = Bounds(screen, "Safe/Panel/Emoji");
    const Vec3 c = At({face.X + face.Width * 0.5f, face.Y + face.Height * 0.8f});
    EXPECT_GT(c.r, 0.85f);
    EXPECT_GT(c.g, 0.6f);
    EXPECT_LT(c.b, 0.4f);
}

TEST_F(ScreensScreenshot, FailureScreenCountsDown) {
    StartGame();
    game->SetHeart(0); // the hearts run out: the controller opens the screen
    for (int i = 0; i < 240 && !FailScreen::Instance(); ++i)
        Frame();
    ASSERT_NE(FailScreen::Instance(), nullptr);
    RunUntil(Now() + 2.5);
    GameObject* screen = FailScreen::Instance()->gameObject();
    Shoot("failure");
    // What happened, and what it cost: three empty hearts under it.
    EXPECT_EQ(TextOf(screen, "Safe/Panel/Reason"), "Out of hearts!") << "no bus fell here";
    ExpectReadable(screen, "Safe/Panel/Reason", false);
    for (const char* heart : {"Safe/Panel/Hearts/Heart1", "Safe/Panel/Hearts/Heart3"})
        ExpectColour(At(Bounds(screen, heart).Center()), "#D5DAE3", std::string(heart) + " is empty");
    EXPECT_EQ(TextOf(screen, "Safe/Panel/Countdown/Digit"), "3");
    ExpectReadable(screen, "Safe/Panel/Countdown/Digit", false);
    ExpectReadable(screen, "Safe/Panel/Ribbon/Title", true);
    // About half the ring is left: its start (top) is still orange, its end (just
    // left of the top, where the fill began) has run empty.
    const bl::UiRect ring = Bounds(screen, "Safe/Panel/Countdown/Fill");
    const Vec2 mid = ring.Center();
    const float r = ring.Width * 0.5f - 10;
    ExpectColour(At(mid + Vec2(r * 0.5f, r * 0.866f)), "#FF6B3D", "ring still filled clockwise of the top");
    ExpectColour(At(mid + Vec2(-r * 0.5f, r * 0.866f)), "#EEF1F6", "ring emptied");
    // No video is ready: the revive button is grey, without its orange shine, and
    // "No thanks" is there.
    EXPECT_FALSE(Shown(screen, "Safe/Panel/BtnRevive/Shine"));
    const Vec3 revive = LeftOf(screen, "Safe/Panel/BtnRevive/Grey", 0.08f);
    EXPECT_LT(std::abs(revive.r - revive.b), 0.12f) << "revive button is greyed out";
    EXPECT_TRUE(Shown(screen, "Safe/Panel/BtnNoThank"));
    ExpectReadable(screen, "Safe/Panel/BtnNoThank", false);
}

TEST_F(ScreensScreenshot, PauseLoadingAndReviveScreens) {
    manager->ShowPausedScreen();
    Frames(30);
    GameObject* pause = popup->GetChild(0)->gameObject();
    Shoot("pause");
    ExpectReadable(pause, "Safe/Content/Title", true);
    EXPECT_EQ(TextOf(pause, "Safe/Content/Title"), "GAME PAUSED");
    EXPECT_EQ(TextOf(pause, "Safe/Content/Hint"), "Tap anywhere to resume");
    bl::GameObject::Destroy(pause);
    Frame();

    GameObject* loading = Instantiate("UI/LoadingScreen");
    manager->LoadingScreen = loading;
    manager->ShowLoadingMessage("Level 4 cannot be loaded: world 'World_09' is missing");
    Frames(10);
    Shoot("loading");
    ExpectReadable(loading, "Safe/Logo", true);
    ExpectReadable(loading, "Safe/Message", false);
    GameObject::Destroy(loading);
    Frame();

    GameObject* revive = Instantiate("UI/ReviveScreen", popup);
    Frames(30);
    Shoot("revive");
    ExpectReadable(revive, "Safe/Panel/Title", false);
}

// A notched phone in landscape: the important controls stay inside the safe area.
TEST_F(ScreensScreenshot, NotchedPhoneKeepsControlsClearOfTheNotch) {
    gl.renderer.reset();
    gl.window.Close();
    if (!gl.Open(1218, 563)) GTEST_SKIP() << gl.error;
    // After the window opened (it selects the desktop preset): the safe area scales
    // the phone's insets to this window.
    ASSERT_TRUE(bl::Device::SelectPreset("phone-notch"));
    ui->SetScreenSizeOverride(gl.w, gl.h);
    const bl::PixelRect safe = bl::Device::SafeArea();
    ASSERT_GT(safe.X, 0) << "the preset has a notch inset";
    auto inside = [&](const bl::UiRect& r, const char* what) {
        // Safe area in UI space (y up).
        const float left = float(safe.X), right = float(safe.X + safe.Width);
        const float bottom = float(gl.h - (safe.Y + safe.Height)), topEdge = float(gl.h - safe.Y);
        EXPECT_GE(r.X, left - 0.5f) << what;
        EXPECT_LE(r.X + r.Width, right + 0.5f) << what;
        EXPECT_GE(r.Y, bottom - 0.5f) << what;
        EXPECT_LE(r.Y + r.Height, topEdge + 0.5f) << what;
    };

    GGame::Game::User().SetLevelNum(3);
    GameObject* hall = Instantiate("UI/MainScreen");
    Frames(20);
    Shoot("hall_notch");
    for (const char* path :
         {"Safe/TopBar/BtnSetting", "Safe/BtnPlay", "Safe/Levels/BtnNext", "Safe/Levels/Card"})
        inside(Bounds(hall, path), path);
    GameObject::Destroy(hall);
    Frame();

    StartGame();
    manager->ShowFailUI();
    Frames(60);
    GameObject* fail = FailScreen::Instance()->gameObject();
    Shoot("failure_notch");
    for (const char* path : {"Safe/Panel/BtnRevive", "Safe/Panel/BtnNoThank", "Safe/Panel/Ribbon"})
        inside(Bounds(fail, path), path);
}

} // namespace
} // namespace screens_test
