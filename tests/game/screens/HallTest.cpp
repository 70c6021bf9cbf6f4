/*
 * Drives the hall's level list, level tiles and buttons through real screen templates and checks
 * what the player sees and which game state results. Most tests call OpenHall, which stores the
 * player's level, puts the game in the hall state and only then builds the screen, so the list
 * opens for that level. The tests then tap objects or call the components directly, and read back
 * the page, badges, tile position or GameState. The player's level in the shared
 * GGame::Game::User() profile decides which levels are locked and how many pages exist, so tests
 * that change it midway must have the tiles reset or the list refreshed.
 */
#include <algorithm>
#include <cmath>

#include "ScreensFixture.h"
#include "engine/platform/Device.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/driving/VibratorAndroid.h"
#include "game/screens/LevelItem.h"
#include "game/screens/LevelList.h"
#include "game/screens/MainScreen.h"
#include "game/screens/ShopComponents.h"
#include "game/screens/ShopScreen.h"

namespace screens_test {
namespace {

using bl::GameObject;

class HallTest : public ScreensFixture {
protected:
    // The game in the hall at profile level `level`, with the shipped hall shown.
    void OpenHall(int level) {
        // The level goes into the profile before the template is built, because the list picks its
        // opening page from it: level 12 opens on page index 1.
        GGame::Game::User().SetLevelNum(level);
        StartGame();
        game->EnterHallState();
        hallObject = Instantiate("UI/MainScreen");
        ASSERT_TRUE(hallObject);
        hall = hallObject->GetComponent<MainScreen>();
        list = hallObject->GetComponent<LevelList>();
        // One frame lets the new components start before a test reads or taps them.
        Frame();
    }
    // The index is a slot on the page now shown, from 0 to 9, and not a level: slot 0 holds level
    // 1 on the first page and level 11 on the second. The range is not checked here.
    LevelItem* Item(int index) { return list->Items()[size_t(index)].Get(); }

    // These stay null until OpenHall has run, so a test that uses them or Item must call it first.
    GameObject* hallObject = nullptr;
    MainScreen* hall = nullptr;
    LevelList* list = nullptr;
};

// Reset alone is enough to choose a tile's look, so no hall is opened. A level equal to the
// player's shows New, a higher one Lock and a lower one Unlock, with the other two badges hidden.
TEST_F(HallTest, LevelItemShowsOneBadgeAndTheColourOfItsLevel) {
    GameObject* go = Instantiate("UI/LevelItem");
    auto* item = go->GetComponent<LevelItem>();
    struct Case {
        int player, level;
        const char* badge;
        bool locked;
    };
    for (const Case c : {Case{5, 5, "New", false}, Case{4, 5, "Lock", true}, Case{6, 5, "Unlock", false},
                         Case{1, 1, "New", false}, Case{40, 100, "Lock", true}}) {
        SCOPED_TRACE(::testing::Message() << "player " << c.player << ", level " << c.level);
        // Set before Reset, which compares its level with the profile: player 4 against level 5
        // gives Lock.
        GGame::Game::User().SetLevelNum(c.player);
        item->Reset(c.level);
        EXPECT_EQ(item->Level(), c.level);
        EXPECT_EQ(item->LevelText->Content, std::to_string(c.level));
        EXPECT_EQ(item->LevelText->Colour, c.locked ? item->LevelTextColorLock : item->LevelTextColorUnlock);
        for (const char* badge : {"Unlock", "New", "Lock"})
            EXPECT_EQ(Shown(go, badge), std::string(badge) == c.badge) << badge;
    }
    // Were the two colours equal, the colour check in the loop would pass whichever one the tile
    // had picked.
    EXPECT_NE(item->LevelTextColorLock, item->LevelTextColorUnlock);
}

TEST_F(HallTest, OnlyReachedLevelsStart) {
    OpenHall(5);
    // Called directly rather than through a tile, so the refusal tested here is the hall's own.
    hall->OnClickLevel(6);
    EXPECT_EQ(game->GameState, GameState::Hall) << "one above the player's level: nothing";
    EXPECT_EQ(popup->ChildCount() + top->ChildCount(), 0) << "and no message";
    hall->OnClickLevel(5);
    EXPECT_EQ(game->GameState, GameState::Gaming);
    // Back to Hall first, or the Gaming state left by level 5 would satisfy the next check by
    // itself.
    game->EnterHallState();
    hall->OnClickLevel(2);
    EXPECT_EQ(game->GameState, GameState::Gaming) << "an earlier level starts too";
}

TEST_F(HallTest, ListOpensOnTheCurrentLevelsPageAndPages) {
    OpenHall(12);
    ASSERT_EQ(list->Items().size(), 10u);
    // 12 + 3 = 15, rounded up to a full page of ten, gives 20.
    EXPECT_EQ(list->LastLevel(), 20) << "three locked after 12 end on the second page, which is filled";
    EXPECT_EQ(list->PageCount(), 2);
    // Page() counts from 0 while the label counts from 1, so index 1 reads "2 / 2".
    EXPECT_EQ(list->Page(), 1);
    EXPECT_EQ(Item(0)->Level(), 11);
    EXPECT_EQ(Item(4)->Level(), 15);
    EXPECT_TRUE(Item(9)->gameObject()->ActiveSelf());
    EXPECT_EQ(Item(9)->Level(), 20);
    EXPECT_TRUE(Shown(Item(9)->gameObject(), "Lock"));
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
    // Called from code because the button is hidden on the first page.
    list->PrevPage();
    EXPECT_EQ(list->Page(), 0) << "no page before the first";

    // Shown again after a win: back on the page of the (new) current level.
    list->NextPage();
    // The level changes while the hall is inactive, so it is the reactivation that must move the
    // list. Level 21 is the first of the third page, hence index 2 and slot 0.
    hallObject->SetActive(false);
    GGame::Game::User().SetLevelNum(21);
    hallObject->SetActive(true);
    EXPECT_EQ(list->Page(), 2);
    EXPECT_EQ(Item(0)->Level(), 21);
    EXPECT_TRUE(Shown(Item(0)->gameObject(), "New"));
    EXPECT_EQ(list->Items().size(), 10u) << "the items are reused";
}

TEST_F(HallTest, EveryPageIsFullWithAtLeastThreeLockedLevels) {
    OpenHall(1);
    struct Case {
        int level, last, pages;
    };
    // The cases sit on both sides of each step: 7 + 3 = 10 still fits one page, while 8 + 3 = 11
    // needs a second; likewise 17 ends at 20 and 18 at 30.
    for (const Case c : {Case{1, 10, 1}, Case{7, 10, 1}, Case{8, 20, 2}, Case{10, 20, 2}, Case{17, 20, 2},
                         Case{18, 30, 3}}) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        GGame::Game::User().SetLevelNum(c.level);
        EXPECT_EQ(list->LastLevel(), c.last);
        EXPECT_EQ(list->PageCount(), c.pages);
        // LastLevel and PageCount already follow the profile before this call; the page label is
        // checked only after the refresh.
        list->Refresh();
        EXPECT_EQ(Shown(hallObject, "Safe/Levels/Page"), c.pages > 1) << "one page needs no page count";
    }
}

TEST_F(HallTest, ATapOnALockedLevelShakesItAndBuzzesWithoutStartingIt) {
    OpenHall(3);
    GameObject::Create("VibratorAndroid")->AddComponent<VibratorAndroid>(); // the device's buzz
    LevelItem* locked = Item(5);                                            // level 6
    auto* rt = static_cast<bl::RectTransform*>(locked->transform());
    // The rest position is taken before the tap, as the reference for the swing and for the
    // return.
    const bl::Vec2 rest = rt->AnchoredPosition();
    const int buzzes = bl::Device::VibrationCount();
    Tap(locked->gameObject());
    EXPECT_EQ(game->GameState, GameState::Hall);
    EXPECT_TRUE(locked->IsShaking());
    EXPECT_GT(bl::Device::VibrationCount(), buzzes) << "a buzz with the shake";
    float swing = 0;
    // Thirty frames must outlast the whole shake, since the checks after the loop expect it to be
    // over. The largest sideways offset is kept because a single frame could catch the tile near
    // its centre.
    for (int i = 0; i < 30; ++i) {
        swing = std::max(swing, std::abs(rt->AnchoredPosition().x - rest.x));
        EXPECT_EQ(rt->AnchoredPosition().y, rest.y);
        Frame();
    }
    EXPECT_GT(swing, 3.f) << "the tile moved";
    EXPECT_FALSE(locked->IsShaking());
    // Compared without tolerance: the shake has to restore the position itself, as leftover
    // offsets would add up over repeated taps.
    EXPECT_EQ(rt->AnchoredPosition(), rest) << "and came back to rest exactly";

    // A page turned mid-swing leaves no tile out of place.
    Tap(locked->gameObject());
    Frame();
    // Hiding the hall one frame into the shake cuts it short, and the tile must be back at rest at
    // once, with no further frame run.
    hallObject->SetActive(false);
    EXPECT_EQ(rt->AnchoredPosition(), rest);
    hallObject->SetActive(true);

    // Counted afresh, because the second tap on the locked tile may have buzzed too.
    const int before = bl::Device::VibrationCount();
    Tap(Item(1)->gameObject()); // level 2: plays, no shake
    EXPECT_FALSE(Item(1)->IsShaking());
    EXPECT_EQ(bl::Device::VibrationCount(), before);
    EXPECT_EQ(game->GameState, GameState::Gaming);
}

TEST_F(HallTest, TappingALevelOrPlayStartsIt) {
    OpenHall(3);
    EXPECT_EQ(list->Page(), 0);
    Tap(Item(3)->gameObject()); // level 4, locked
    EXPECT_EQ(game->GameState, GameState::Hall);
    Tap(Item(1)->gameObject()); // level 2
    EXPECT_EQ(game->GameState, GameState::Gaming);

    game->EnterHallState();
    Tap(Child(hallObject, "Safe/BtnPlay"));
    EXPECT_EQ(game->GameState, GameState::Gaming);
    // Play takes the profile's level 3, not level 2, which was started just before.
    EXPECT_EQ(game->CurrentLevel(), 3);

    // An item outside any hall does nothing.
    game->EnterHallState();
    GameObject* loose = Instantiate("UI/LevelItem");
    // Level 1 is always reached, so a lock cannot be the reason that nothing starts.
    loose->GetComponent<LevelItem>()->Reset(1);
    loose->GetComponent<LevelItem>()->OnClick();
    EXPECT_EQ(game->GameState, GameState::Hall);
}

TEST_F(HallTest, SettingsButtonAsksTheScreenManager) {
    OpenHall(1);
    auto setting = std::make_shared<bl::Template>();
    setting->root =
        nlohmann::json::parse(R"({"name": "Setting", "components": [{"type": "RectTransform"}]})");
    // Replaced before the tap, so the one child found on the top layer comes from this bare
    // template.
    manager->SettingScreenPrefab = setting;
    Tap(Child(hallObject, "Safe/TopBar/BtnSetting"));
    EXPECT_EQ(top->ChildCount(), 1);
}

TEST_F(HallTest, TheShopOpensFromTheHall) {
    // The hall names the shop's opening; the screens' own registration leaves it out.
    static const bool shop = [] {
        // The static local runs this once per process, however often the test is repeated.
        RegisterShopComponents(bl::ComponentRegistry::Get());
        return true;
    }();
    (void)shop;
    OpenHall(1);
    Tap(Child(hallObject, "Safe/TopBar/BtnShop"));
    // The shop is looked up, and its closing judged, only after a frame has run.
    Frame();
    ASSERT_NE(ShopScreen::Instance(), nullptr) << "the hall's shop button opens the shop";
    EXPECT_EQ(ShopScreen::Instance()->transform()->Parent(), top) << "over the hall, on the top layer";
    ShopScreen::Instance()->Close();
    Frame();
    EXPECT_EQ(game->GameState, GameState::Hall) << "closing it leaves the player in the hall";
}

} // namespace
} // namespace screens_test
