// The HUD, the shop and the fail screen of the real "Main" scene rendered offscreen
// in the languages whose scripts stress the text most: Arabic (right to left,
// joined), Hindi (Devanagari clusters), Japanese (CJK, no spaces) and the
// pseudo-language (accented, longer). Each frame passes the caption check the
// headless sweep makes, now on the laid-out, drawn screen, and is saved for a person
// to look at: BUSLINE_LANGUAGE_SCREENSHOT=<dir> (default: the build folder's
// language-<tag>-<screen>.png).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/i18n/Localization.h"
#include "engine/platform/Device.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/core/User.h"
#include "game/screens/ShopScreen.h"
#include "services/hub/Services.h"
#include "services/settings/Settings.h"
#include "support/CaptionFit.h"
#include "support/GameSession.h"
#include "support/OffscreenGl.h"

using namespace bl;

namespace {

// Runs once per language tag. SetUp builds a game in its own temporary directory, opens an
// offscreen GL target, selects the language and starts the Main scene. The test then takes one
// session from the HUD through the shop to the fail screen, and Shoot saves and checks a frame at
// each stop. Language, device, settings and services are process-wide, so TearDown has to put them
// back before the next language runs.
class LanguageScreenshot : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The process id and the tag keep parallel runs and the other languages out of this
        // profile.
        m_dir = std::filesystem::temp_directory_path() /
                ("busline-langshot-" + std::to_string(::getpid()) + "-" + GetParam());
        gametest::FreshGame(m_dir);
        std::filesystem::create_directories(m_dir / "settings");
        // Written before ReloadAll, which would otherwise miss it.
        std::ofstream(m_dir / "settings" / "analytics.json") << R"({"remote_configs": {}})";
        svc::Settings::SetUserDir(m_dir / "settings");
        svc::Settings::ReloadAll();
        svc::Services::Start({m_dir / "profile.db", "", ""});
        gametest::AddGameSystems(engine);
        // A skip here leaves out the test body, but gtest still calls TearDown, which therefore
        // has to cope with a half-finished SetUp and a null game.
        if (!gl.Open(1280, 720)) GTEST_SKIP() << gl.error;
        ASSERT_TRUE(Device::SelectPreset("desktop"));
        // Device and UI both take the size of the opened target, so the layout matches the pixels
        // that are drawn.
        Device::SetScreenSize(gl.w, gl.h);
        engine.System<UISystem>().SetScreenSizeOverride(gl.w, gl.h);
        ASSERT_TRUE(Localization::SetLanguage(GetParam()));
        game = gametest::StartMain(engine);
        ASSERT_NE(game, nullptr) << "the Main scene loads and its level gets ready";
    }
    void TearDown() override {
        Localization::SetLanguage(Localization::kEnglish);
        // The renderer goes first: its GL objects can only be deleted while the window's context
        // exists.
        gl.renderer.reset();
        gl.window.Close();
        Device::SetScreenSize(0, 0);
        Device::SelectPreset("desktop");
        gametest::EndGame(m_dir);
        svc::Services::Stop();
        // The directory changes before the reload, so the test's analytics.json is not read again.
        svc::Settings::SetUserDir({});
        svc::Settings::ReloadAll();
    }
    template <class F> bool StepUntil(F done, double seconds) {
        return gametest::StepUntil(engine, done, seconds);
    }
    void Frames(int n) { gametest::StepFrames(engine, n); }
    // Tells which screen is up by looking for a button whose click action has exactly this name,
    // class prefix included.
    static bool HasButtonFor(const char* method) {
        for (Button* b : GameObject::FindObjectsOfType<Button>())
            for (const auto& a : b->OnClickActions)
                if (a.Method == method) return true;
        return false;
    }
    // Saves the frame and checks its captions.
    void Shoot(const char* screen) {
        SCOPED_TRACE(screen);
        Frames(1);
        const char* dir = std::getenv("BUSLINE_LANGUAGE_SCREENSHOT");
        // Without the variable the picture lands in the working directory, for example
        // ./language-ar-hud.png.
        const std::string path =
            (dir ? std::string(dir) : std::string(".")) + "/language-" + GetParam() + "-" + screen + ".png";
        // A failed save does not stop the test, so the captions of this and the later screens are
        // still checked.
        EXPECT_TRUE(SaveScreenshot(*gl.renderer, path)) << path;
        const std::string bad = gametest::CaptionsThatDoNotFit();
        EXPECT_TRUE(bad.empty()) << GetParam() << ", " << screen << ":\n" << bad;
    }

    Engine engine;
    test::OffscreenGl gl;
    GamePlay* game = nullptr;
    std::filesystem::path m_dir;
};

TEST_P(LanguageScreenshot, HudShopAndFailScreenFitTheirCaptions) {
    GGame::Game::User().Coins.SetValue(123456);
    // Play is called only if the HUD is not up already; either way the pause button has to show
    // within 10 seconds.
    if (!HasButtonFor("UIManager.ShowPausedScreen")) game->Play();
    ASSERT_TRUE(StepUntil([] { return HasButtonFor("UIManager.ShowPausedScreen"); }, 10)) << "the HUD is up";
    Frames(45);
    Shoot("hud");

    ShopScreen::Open();
    Frames(45);
    Shoot("shop");
    // Closed before the fail screen opens, so that shot is not taken with the shop still on top.
    ShopScreen::Instance()->Close();
    Frames(30);

    // The failure is forced instead of driven, and the No Thanks button shows that its screen has
    // arrived.
    game->GameFail();
    ASSERT_TRUE(StepUntil([] { return HasButtonFor("FailScreen.OnClickNoThanks"); }, 10));
    Frames(45);
    Shoot("fail");
}

// The tag becomes the last part of the test name, which gtest allows because these tags are purely
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(Scripts, LanguageScreenshot, ::testing::Values("ar", "hi", "ja", "qps"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
