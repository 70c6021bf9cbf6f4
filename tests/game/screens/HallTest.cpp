/*
 * Checks the hall: the badge and colour of a level item, the paged level list, and which taps
 * start a level. OpenHall() sets the player's level, puts the game into the hall state and creates
 * the shipped hall. Taps on an item or on the play button are then judged by whether the game
 * state changes to Gaming. A test that starts more than one level has to call EnterHallState() in
 * between, since a start leaves the hall state.
 */
#include "ScreensFixture.h"
#include "engine/ui/Text.h"
#include "game/screens/LevelItem.h"
#include "game/screens/LevelList.h"
#include "game/screens/MainScreen.h"

namespace screens_test {
namespace {

using bl::GameObject;

class HallTest : public ScreensFixture {
protected:
    // The game in the hall at profile level `level`, with the shipped hall shown.
    void OpenHall(int level) {
        // Set before the hall is created, because the list chooses its first page from the
        // player's level.
        GGame::Game::User().SetLevelNum(level);
        StartGame();
        game->EnterHallState();
        hallObject = Instantiate("UI/MainScreen");
        ASSERT_TRUE(hallObject);
        hall = hallObject->GetComponent<MainScreen>();
        list = hallObject->GetComponent<LevelList>();
        Frame();
    }
    // The index is a position on the current page, not a level, and is not checked; the list has
    // ten items, so 0 to 9 are valid.
    LevelItem* Item(int index) { return list->Items()[size_t(index)].Get(); }

    GameObject* hallObject = nullptr;
    MainScreen* hall = nullptr;
    LevelList* list = nullptr;
};

TEST_F(HallTest, LevelItemShowsOneBadgeAndTheColourOfItsLevel) {
    GameObject* go = Instantiate("UI/LevelItem");
    auto* item = go->GetComponent<LevelItem>();
    struct Case {
        int player, level;
        const char* badge;
        bool locked;
    };
    // The player's own level shows "New", a higher one "Lock" and a lower one "Unlock". One item
    // serves all the cases, so Reset() must also hide the badge left by the case before.
    for (const Case c : {Case{5, 5, "New", false}, Case{4, 5, "Lock", true}, Case{6, 5, "Unlock", false},
                         Case{1, 1, "New", false}, Case{40, 100, "Lock", true}}) {
        SCOPED_TRACE(::testing::Message() << "player " << c.player << ", level " << c.level);
        GGame::Game::User().SetLevelNum(c.player);
        item->Reset(c.level);
        EXPECT_EQ(item->Level(), c.level);
        EXPECT_EQ(item->LevelText->Content, std::to_string(c.level));
        EXPECT_EQ(item->LevelText->Colour, c.locked ? item->LevelTextColorLock : item->LevelTextColorUnlock);
        for (const char* badge : {"Unlock", "New", "Lock"})
            EXPECT_EQ(Shown(go, badge), std::string(badge) == c.badge) << badge;
    }
    EXPECT_NE(item->LevelTextColorLock, item->LevelTextColorUnlock);
}

TEST_F(HallTest, OnlyReachedLevelsStart) {
    OpenHall(5);
    hall->OnClickLevel(6);
    EXPECT_EQ(game->GameState, GameState::Hall) << "one above the player's level: nothing";
    EXPECT_EQ(popup->ChildCount() + top->ChildCount(), 0) << "and no message";
    hall->OnClickLevel(5);
    EXPECT_EQ(game->GameState, GameState::Gaming);
    game->EnterHallState();
    hall->OnClickLevel(2);
    EXPECT_EQ(game->GameState, GameState::Gaming) << "an earlier level starts too";
}

TEST_F(HallTest, ListOpensOnTheCurrentLevelsPageAndPages) {
    OpenHall(12);
    ASSERT_EQ(list->Items().size(), 10u);
    EXPECT_EQ(list->LastLevel(), 15);
    EXPECT_EQ(list->PageCount(), 2);
    // Pages count from 0 and hold ten levels. Level 12 is on page (12 - 1) / 10 = 1, which begins
    // at level 11 and ends early at 15, so the items from index 5 on are hidden.
    EXPECT_EQ(list->Page(), 1);
    EXPECT_EQ(Item(0)->Level(), 11);
    EXPECT_EQ(Item(4)->Level(), 15);
    EXPECT_FALSE(Item(5)->gameObject()->ActiveSelf()) << "16 is not listed";
    EXPECT_TRUE(Shown(Item(1)->gameObject(), "New"));
    EXPECT_EQ(TextOf(hallObject, "Safe/Levels/Page"), "2 / 2");
    EXPECT_TRUE(Shown(hallObject, "Safe/Levels/BtnPrev"));
    EXPECT_FALSE(Shown(hallObject, "Safe/Levels/BtnNext"));

    Tap(Child(hallObject, "Safe/Levels/BtnPrev"));
    EXPECT_EQ(list->Page(), 0);
    EXPECT_EQ(Item(0)->Level(), 1);
    EXPECT_TRUE(Item(9)->gameObject()->ActiveSelf());
    EXPECT_TRUE(Shown(Item(9)->gameObject(), "Unlock"));
    EXPECT_FALSE(Shown(hallObject, "Safe/Levels/BtnPrev"));
    list->PrevPage();
    EXPECT_EQ(list->Page(), 0) << "no page before the first";

    // Shown again after a win: back on the page of the (new) current level.
    list->NextPage();
    hallObject->SetActive(false);
    // Raised while the hall is hidden, so showing it again is what must move the list: level 21 is
    // on page (21 - 1) / 10 = 2, not on page 1 where the list was left.
    GGame::Game::User().SetLevelNum(21);
    hallObject->SetActive(true);
    EXPECT_EQ(list->Page(), 2);
    EXPECT_EQ(Item(0)->Level(), 21);
    EXPECT_TRUE(Shown(Item(0)->gameObject(), "New"));
    EXPECT_EQ(list->Items().size(), 10u) << "the items are reused";
}

TEST_F(HallTest, TappingALevelOrPlayStartsIt) {
    OpenHall(3);
    // On page 0 the item at index i shows level i + 1, which is how the taps below are matched to
    // their levels.
    EXPECT_EQ(list->Page(), 0);
    Tap(Item(3)->gameObject()); // level 4, locked
    EXPECT_EQ(game->GameState, GameState::Hall);
    Tap(Item(1)->gameObject()); // level 2
    EXPECT_EQ(game->GameState, GameState::Gaming);

    game->EnterHallState();
    Tap(Child(hallObject, "Safe/BtnPlay"));
    EXPECT_EQ(game->GameState, GameState::Gaming);
    // The play button takes the player's level, 3, and not level 2, which was started just before.
    EXPECT_EQ(game->CurrentLevel(), 3);

    // An item outside any hall does nothing.
    game->EnterHallState();
    GameObject* loose = Instantiate("UI/LevelItem");
    // Level 1 is within the player's reach, so the lack of a hall is the only thing that keeps the
    // click from starting it.
    loose->GetComponent<LevelItem>()->Reset(1);
    loose->GetComponent<LevelItem>()->OnClick();
    EXPECT_EQ(game->GameState, GameState::Hall);
}

TEST_F(HallTest, SettingsButtonAsksTheScreenManager) {
    OpenHall(1);
    // A bare template with one component is enough, since the test only checks that the manager
    // put something under top. The real settings screen's components are not needed.
    auto setting = std::make_shared<bl::Template>();
    setting->root =
        nlohmann::json::parse(R"({"name": "Setting", "components": [{"type": "RectTransform"}]})");
    manager->SettingScreenPrefab = setting;
    Tap(Child(hallObject, "Safe/TopBar/BtnSetting"));
    EXPECT_EQ(top->ChildCount(), 1);
}

} // namespace
} // namespace screens_test
