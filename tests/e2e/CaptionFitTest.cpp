// Every screen of the real "Main" scene in every language, the pseudo-language's
// longer captions included, laid out headless at 1280x720: no caption runs out of
// its box and none has a character the shipped fonts lack. A new screen belongs in
// the table, a new language is picked up from the string tables.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/i18n/Localization.h"
#include "engine/scene/SceneFormat.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/core/User.h"
#include "game/driving/BigMap.h"
#include "game/driving/GameScreen.h"
#include "game/screens/PausedScreen.h"
#include "game/screens/SettingScreen.h"
#include "game/screens/ShopScreen.h"
#include "game/screens/UIManager.h"
#include "support/CaptionFit.h"
#include "support/GameSession.h"

using namespace bl;

namespace {

struct Screen {
    const char* Name;
    std::function<void()> Show;
    std::function<void()> Hide;
};

class CaptionFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() / ("busline-captionfit-" + std::to_string(::getpid()));
        gametest::FreshGame(m_dir);
        gametest::AddGameSystems(engine);
        game = gametest::StartMain(engine);
        ASSERT_NE(game, nullptr) << "the Main scene loads and its level gets ready";
        GGame::Game::User().Coins.SetValue(123456); // a long count in every grouping
    }
    void TearDown() override {
        Localization::SetLanguage(Localization::kEnglish);
        gametest::EndGame(m_dir);
    }
    template <class F> bool StepUntil(F done, double seconds) {
        return gametest::StepUntil(engine, done, seconds);
    }
    void Frames(int n) { gametest::StepFrames(engine, n); }
    // The shipped screen template `path` under the popup layer, as UIManager opens them.
    GameObject* Open(const char* path) {
        auto t = Resources::Load<Template>(path);
        EXPECT_TRUE(t) << path;
        if (!t) return nullptr;
        return SceneFormat::Instantiate(*t, UIManager::Instance()->Popup->transform());
    }

    Engine engine;
    GamePlay* game = nullptr;
    std::filesystem::path m_dir;
};

TEST_F(CaptionFitTest, EveryCaptionOfEveryScreenFitsItsBoxInEveryLanguage) {
    GameObject* revive = nullptr;
    UIManager* ui = UIManager::Instance();
    // In the order a player meets them: the hall and what opens from it, then an
    // attempt with the screens over the HUD.
    const std::vector<Screen> screens = {
        {"hall", [&] { ui->ShowHallUI(); }, [] {}},
        {"settings", [&] { ui->ShowSettingScreen(); },
         [] {
             for (SettingScreen* s : GameObject::FindObjectsOfType<SettingScreen>())
                 s->OnClickClose();
         }},
        {"loading", [&] { ui->LoadingScreen->SetActive(true); },
         [&] { ui->LoadingScreen->SetActive(false); }},
        {"hud",
         [&] {
             game->Play();
             StepUntil([&] { return game->IsStageReady(); }, 10);
         },
         [] {}},
        {"big map", [&] { ui->GameScreen->OnOpenBigMap(); },
         [] {
             for (BigMap* m : GameObject::FindObjectsOfType<BigMap>())
                 m->OnCloseBigMap();
         }},
        {"pause", [&] { ui->ShowPausedScreen(); },
         [] {
             for (PausedScreen* p : GameObject::FindObjectsOfType<PausedScreen>())
                 p->OnPointerClick({});
         }},
        {"shop", [] { ShopScreen::Open(); }, [] {}},
        {"shop page 2", [] { ShopScreen::Instance()->OnClickNextPage(); },
         [] { ShopScreen::Instance()->Close(); }},
        {"revive", [&] { revive = Open("UI/ReviveScreen"); }, [&] { GameObject::Destroy(revive); }},
        {"fail", [&] { game->GameFail(); }, [] {}},
        {"new bus", [&] { game->ShowSkinReward(); }, [&] { game->CloseSkinReward(); }},
        {"coin reward", [&] { game->ShowCoinReward(); }, [&] { game->CloseCoinReward(); }},
        {"success", [] { UIManager::Instance()->ShowSuccScreen(); }, [] {}},
    };
    const std::vector<std::string> tags = Localization::Tags();
    ASSERT_GE(tags.size(), 14u);
    for (const std::string& tag : tags) {
        ASSERT_TRUE(Localization::SetLanguage(tag));
        for (const Screen& s : screens) {
            SCOPED_TRACE(tag + " " + s.Name);
            s.Show();
            Frames(300); // entrances settled, a late "No thanks" up
            const std::string bad = gametest::CaptionsThatDoNotFit();
            EXPECT_TRUE(bad.empty()) << tag << ", " << s.Name << ":\n" << bad;
            s.Hide();
            Frames(30);
        }
    }
}

} // namespace
