/*
 * Checks how the UI manager opens, replaces and clears screens. ShowHallUI, ShowGameUI and
 * ShowResultUI switch the permanent screens and empty the popup layer, while the success, failure
 * and pause calls add a screen to that layer and settings go to a separate top layer. Removal
 * takes effect at the end of the frame, so the tests let a Frame() pass between a state change and
 * the count of what is left.
 */
#include <functional>

#include "ScreensFixture.h"
#include "engine/core/Log.h"
#include "game/driving/GameScreen.h"
#include "game/screens/FailScreen.h"
#include "game/screens/MainScreen.h"
#include "game/screens/PausedScreen.h"
#include "game/screens/SuccScreen.h"
#include "game/screens/TouchPad.h"

namespace screens_test {
namespace {

using bl::GameObject;

class UIManagerTest : public ScreensFixture {
protected:
    // The permanent screens as plain objects with their components.
    void AddPermanentScreens() {
        hud = GameObject::Create("GameScreen", canvas->transform())->AddComponent<GameScreen>();
        hud->LevelText = GameObject::Create("Level", hud->transform())->AddComponent<bl::Text>();
        hall = GameObject::Create("MainScreen", canvas->transform())->AddComponent<MainScreen>();
        pad = GameObject::Create("TouchPad", canvas->transform())->AddComponent<TouchPad>();
        manager->GameScreen = hud;
        manager->MainScreen = hall;
        manager->TouchPad = pad;
    }
    int PopupCount() const { return popup->ChildCount(); }

    // The canvas hierarchy holds these objects; the pointers stay null until AddPermanentScreens
    // has run.
    GameScreen* hud = nullptr;
    MainScreen* hall = nullptr;
    TouchPad* pad = nullptr;
};

// Puts three popup screens through the same sequence. A repeated call keeps the one open screen,
// both in the same frame and a frame later; once a state change has cleared the layer, the next
// call makes a new one.
TEST_F(UIManagerTest, OneScreenPerDoubleCallAndANewOneAfterTheStateChanges) {
    StartGame();
    struct Case {
        const char* name;
        std::function<void()> show;
        std::function<bool()> open;
    };
    const Case cases[] = {
        {"success", [&] { manager->ShowSuccScreen(); }, [] { return SuccScreen::Instance() != nullptr; }},
        {"failure", [&] { manager->ShowFailUI(); }, [] { return FailScreen::Instance() != nullptr; }},
        {"pause", [&] { manager->ShowPausedScreen(); }, [] { return PausedScreen::Instance() != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        c.show();
        EXPECT_EQ(PopupCount(), 1);
        EXPECT_TRUE(c.open());
        Frame();
        c.show();
        EXPECT_EQ(PopupCount(), 1) << "still open a frame later";

        manager->ShowGameUI();
        Frame();
        EXPECT_EQ(PopupCount(), 0);
        EXPECT_FALSE(c.open());
        c.show();
        EXPECT_EQ(PopupCount(), 1);

        // A state change and a new screen in the same frame: the old one goes at
        // the end of the frame, the new one stays.
        manager->ShowResultUI();
        c.show();
        Frame();
        EXPECT_EQ(PopupCount(), 1);
        EXPECT_TRUE(c.open());
        manager->ShowGameUI();
        Frame();
        // The next case counts from zero, so a leftover screen stops the test here instead of
        // spoiling later counts.
        ASSERT_EQ(PopupCount(), 0);
    }
    EXPECT_FLOAT_EQ(bl::Time::TimeScale(), 1) << "the pause screen gave the time back";
}

// Without a template the call only logs. With one, each call adds a child to the top layer, as
// settings have no limit of one open screen.
TEST_F(UIManagerTest, EveryCallCreatesAnotherSettingsScreenAndNoneWithoutATemplate) {
    bl::LogCapture log;
    manager->ShowSettingScreen();
    EXPECT_EQ(top->ChildCount(), 0);
    EXPECT_TRUE(log.Contains("settings screen"));

    // A minimal template built in memory is enough, since only the children of the layer are
    // counted.
    auto setting = std::make_shared<bl::Template>();
    setting->path = setting->file = "test/Setting";
    setting->root =
        nlohmann::json::parse(R"({"name": "Setting", "components": [{"type": "RectTransform"}]})");
    manager->SettingScreenPrefab = setting;
    manager->ShowSettingScreen();
    manager->ShowSettingScreen();
    EXPECT_EQ(top->ChildCount(), 2);
    EXPECT_EQ(PopupCount(), 0);
}

// The steps form a chain, and a flag may be left over from an earlier one. ShowResultUI does not
// touch the HUD, so the HUD is on after "game" and off after "fail", although the call is the
// same.
TEST_F(UIManagerTest, StateChangesShowTheirScreensAndEmptyPopup) {
    AddPermanentScreens();
    struct Step {
        const char* name;
        std::function<void()> call;
        bool hud, hall, pad;
    };
    // Set beforehand so that the check after the loop can see that a step cleared it.
    hall->NeedClickToStart = true;
    const Step steps[] = {
        {"hall", [&] { manager->ShowHallUI(); }, false, true, true},
        {"game", [&] { manager->ShowGameUI(); }, true, false, true},
        {"result", [&] { manager->ShowResultUI(); }, true, false, false}, // the HUD is left alone
        {"fail", [&] { manager->ShowFailUI(); }, false, false, false},
        {"result again", [&] { manager->ShowResultUI(); }, false, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // A plain child stands for a forgotten popup. "fail" keeps it beside its own screen, which
        // gives 2, and the following step has to clear both.
        GameObject::Create("Leftover", popup);
        s.call();
        Frame();
        EXPECT_EQ(hud->gameObject()->ActiveSelf(), s.hud);
        EXPECT_EQ(hall->gameObject()->ActiveSelf(), s.hall);
        EXPECT_EQ(pad->gameObject()->ActiveSelf(), s.pad);
        const bool failScreen = std::string(s.name) == "fail";
        EXPECT_EQ(PopupCount(), failScreen ? 2 : 0) << "ShowFailUI adds a screen and empties nothing";
    }
    EXPECT_FALSE(hall->NeedClickToStart);
}

// Only the level caption is compared. Score and progress just have to be accepted, and
// ShowReviveUI must open no popup.
TEST_F(UIManagerTest, ForwardsLevelAndScoreToTheHud) {
    AddPermanentScreens();
    manager->ResetGameScreen(7, 0.5f, 120);
    EXPECT_EQ(hud->LevelText->Content, "LEVEL 7");
    manager->SetScore(3);
    manager->SetProgresss(0.25f);
    manager->ShowReviveUI();
    EXPECT_EQ(PopupCount(), 0);
}

// The first manager stays the instance even before the second is gone. The Ref turns false when
// its object is destroyed, which a raw pointer could not show.
TEST_F(UIManagerTest, ASecondManagerRemovesItself) {
    bl::Ref<GameObject> other(GameObject::Create("OtherRoot"));
    other->AddComponent<UIManager>();
    EXPECT_EQ(UIManager::Instance(), manager);
    Frame();
    EXPECT_FALSE(other);
    EXPECT_EQ(UIManager::Instance(), manager);
}

// The label starts empty, takes the message word for word and is cleared by an empty string.
TEST_F(UIManagerTest, LoadingScreenShowsTheLoadError) {
    GameObject* loading = Instantiate("UI/LoadingScreen");
    ASSERT_TRUE(loading);
    manager->LoadingScreen = loading;
    EXPECT_EQ(TextOf(loading, "Safe/Message"), "");
    manager->ShowLoadingMessage("Level 4 cannot be loaded: world 'World_09' is missing");
    EXPECT_EQ(TextOf(loading, "Safe/Message"), "Level 4 cannot be loaded: world 'World_09' is missing");
    manager->ShowLoadingMessage("");
    EXPECT_EQ(TextOf(loading, "Safe/Message"), "");
}

} // namespace
} // namespace screens_test
