// The skin shop in the real "Main" scene, played with injected taps: the HUD's skin
// button opens the shop, a purchase rolls and stops on a skin, the shop closes, and
// the next level is driven with the bought bus; the profile holds it all.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "App.h"
#include "support/GameSession.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenSpace.h"
#include "engine/ui/UISystem.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/core/SkinManager.h"
#include "game/core/User.h"
#include "game/driving/Bus.h"
#include "game/driving/GameScreen.h"
#include "game/framework/RandomTools.h"
#include "game/screens/CarSkinItemUI.h"
#include "game/screens/ShopScreen.h"
#include "game/screens/UIManager.h"

using namespace bl;

namespace {

// Plays one purchase from the HUD to the next level, using taps on buttons found by the method
// they are wired to. SetUp starts a fresh game with a fixed random seed, and the test gives the
// player coins, buys, waits for the roll to settle and closes the shop. It then compares the
// stored profile with the winning skin and starts a level to see which bus appears. The winner's
// id, read during the roll, links all the later checks.
class ShopFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() / ("busline-shopflow-" + std::to_string(::getpid()));
        gametest::FreshGame(m_dir);
        // Seeded before the scene starts, so the draws made from then on repeat from run to run.
        RandomTools::Reseed(11);
        gametest::AddGameSystems(engine);
        game = gametest::StartMain(engine);
        ASSERT_NE(game, nullptr) << "the Main scene loads and its level gets ready";
    }
    void TearDown() override {
        gametest::EndGame(m_dir);
    }
    template <class F> bool StepUntil(F done, double seconds) {
        return gametest::StepUntil(engine, done, seconds);
    }
    void Tap(GameObject* go) {
        // A fatal gtest assertion returns only from this helper: the test is marked failed, but
        // the caller carries on with its next line.
        ASSERT_NE(go, nullptr);
        const Vec2 px =
            UiScreenToPointer(static_cast<RectTransform*>(go->transform())->WorldBounds().Center());
        Input::InjectPointerDown(3, px.x, px.y);
        engine.Step(1.0f / 60.0f);
        Input::InjectPointerUp(3, px.x, px.y);
        engine.Step(1.0f / 60.0f);
    }
    static GameObject* ButtonFor(GameObject* root, const char* method) {
        for (Button* b : root->GetComponentsInChildren<Button>())
            for (const auto& a : b->OnClickActions)
                if (a.Method == method) return b->gameObject();
        return nullptr;
    }

    Engine engine;
    GamePlay* game = nullptr;
    std::filesystem::path m_dir;
};

TEST_F(ShopFlowTest, ASkinBoughtAndSelectedInTheShopIsDrivenInTheNextLevel) {
    User& user = GGame::Game::User();
    // Enough for the purchase with some left over, so the stored balance shows exactly what was
    // taken: 300 - 100 = 200.
    user.Coins.SetValue(300);
    GameObject* hudRoot = UIManager::Instance()->GameScreen->gameObject();
    Tap(ButtonFor(hudRoot, "ShopScreen.Open"));
    ShopScreen* shop = ShopScreen::Instance();
    ASSERT_NE(shop, nullptr) << "the HUD's skin button opens the shop";
    engine.Step(1.0f / 60.0f);

    Tap(ButtonFor(shop->gameObject(), "ShopScreen.OnClick100Buy"));
    // Checked straight after the tap's two frames, while the roll is still running.
    ASSERT_TRUE(shop->IsRolling());
    CarSkinItemUI* won = shop->RollWinner();
    ASSERT_NE(won, nullptr);
    // The id is copied out now, so nothing needs the shop's item once the shop has closed.
    const int wonId = won->Data.SkinId;
    // The roll and the car change are separate states, and both must be over before the shop is
    // closed.
    ASSERT_TRUE(StepUntil([&] { return !shop->IsRolling() && !shop->IsChangingCar(); }, 10));
    Tap(ButtonFor(shop->gameObject(), "ShopScreen.Close"));
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(ShopScreen::Instance(), nullptr);

    // Reading the store rather than the live objects shows that the purchase reached the profile.
    PersistentStore& store = PersistentStore::Current();
    EXPECT_EQ(store.GetInt("Coins"), 200);
    EXPECT_EQ(store.GetInt("Page1BuyCount"), 1);
    EXPECT_EQ(store.GetString("UnlockedSkin"), std::to_string(wonId));
    EXPECT_EQ(store.GetInt("CurrentSkinId"), wonId);
    // The profile keeps the skin in two forms: CurrentSkinId holds its id, CarSkin its position in
    // the skin list. The position is also what finds the prefab below.
    const int index = GGame::Game::SkinManager().IndexOf(wonId);
    EXPECT_EQ(store.GetInt("CarSkin"), index);

    game->Play();
    // Play is followed by up to 600 steps, until the stage is ready and its bus exists; only then
    // can the bus be named.
    ASSERT_TRUE(StepUntil([&] { return game->IsStageReady() && game->Bus; }, 10));
    EXPECT_EQ(game->Bus->gameObject()->name, GGame::Game::SkinManager().SkinList[index].Prefab)
        << "the bought bus is the one driven";
}

} // namespace
