// The tutorial overlay of the shipped HUD: which hint is current, the persisted
// first-time flag, the stop hint and the gear hint.
#include "game/driving/GuideScreen.h"
#include "HudTestSupport.h"
#include "engine/anim/Animator.h"
#include "game/core/ProfileKeys.h"
#include "game/screens/UIManager.h"

namespace {

// Drives the tutorial overlay as it hangs in the loaded HUD, with a controller that is in the
// Gaming state but runs no attempt. The overlay comes from the HUD's own Guide reference, and one
// frame passes before a test starts. Tests then call the overlay directly, or go through the HUD
// when the hand-over between the two is the point, and compare active objects, the hint animator's
// state and the first-time flag. That flag is checked both on the component and in the profile
// store, since the two must change together.
class GuideTest : public hudtest::HudStage {
protected:
    void SetUp() override {
        HudStage::SetUp();
        AddGamePlay();
        game->GameState = GameState::Gaming;
        hud = LoadHud();
        ASSERT_TRUE(hud);
        guide = hud->Guide.Get();
        ASSERT_TRUE(guide);
        Frames(1);
    }
    bool WheelHintShown() const { return guide->GuideWheel->gameObject()->ActiveSelf(); }
    // One active object is enough for true, so expecting false requires the whole list to be
    // hidden. An empty list also gives false, which is why the first test asserts that the list
    // has entries.
    bool FirstGuidesShown() const {
        for (auto& go : guide->FirstGuides)
            if (go->ActiveSelf()) return true;
        return false;
    }
    // The -1 default tells a missing key apart from a stored 0 or 1.
    int StoredFlag() const { return bl::PersistentStore::Current().GetInt("FirstGuide", -1); }

    GameScreen* hud = nullptr;
    GuideScreen* guide = nullptr;
};

TEST_F(GuideTest, OnlyTheCurrentHintTypeIsHidden) {
    ASSERT_TRUE(guide->FirstGuide.Value());
    ASSERT_FALSE(guide->FirstGuides.empty());
    guide->OnStartGame();
    ASSERT_TRUE(WheelHintShown());
    ASSERT_TRUE(FirstGuidesShown());
    // The level start made Start the current hint, so a request to hide Turn must leave the hint,
    // the flag and the animator alone.
    guide->HideWheelGuide(GuideType::Turn);
    EXPECT_TRUE(WheelHintShown());
    EXPECT_TRUE(guide->FirstGuide.Value());
    EXPECT_TRUE(FirstGuidesShown());
    EXPECT_TRUE(guide->GuideWheel->IsInState("Start"));

    // Showing the turn hint replaces the current type, so now it is the Start request that has to
    // be ignored.
    guide->ShowTurnGuide();
    EXPECT_TRUE(guide->GuideWheel->IsInState("Turn"));
    guide->HideWheelGuide(GuideType::Start);
    EXPECT_TRUE(WheelHintShown());
    EXPECT_TRUE(guide->FirstGuide.Value()); // only a hidden start hint clears it
    guide->HideWheelGuide(GuideType::Turn);
    EXPECT_FALSE(WheelHintShown());
    EXPECT_EQ(StoredFlag(), 1);

    guide->ShowStartGuide();
    guide->HideWheelGuide(GuideType::Start);
    EXPECT_FALSE(WheelHintShown());
    EXPECT_FALSE(guide->FirstGuide.Value());
    EXPECT_EQ(StoredFlag(), 0);
    EXPECT_FALSE(FirstGuidesShown());
}

TEST_F(GuideTest, AFreshProfileFirstLevelStartClearsTheFlagBeforeTheHintsAreShown) {
    // One overlay is both the HUD's Guide and the screen manager's GuideScreen.
    auto* manager = root->AddComponent<UIManager>();
    manager->GameScreen = hud;
    manager->GuideScreen = guide;
    // The key already holds 1 here, not the -1 of a missing key, so the later 0 is a real change.
    ASSERT_EQ(StoredFlag(), 1);
    // The game controller's level start: the HUD first, then the overlay.
    hud->OnGameStart();
    if (manager->GuideScreen) manager->GuideScreen->OnStartGame();
    // With the flag already 0, the overlay's start leaves the first-time objects hidden but still
    // shows the wheel hint, which does not depend on the flag.
    EXPECT_EQ(StoredFlag(), 0);
    EXPECT_FALSE(FirstGuidesShown());
    EXPECT_TRUE(WheelHintShown());

    // A new overlay reads the stored flag.
    GuideScreen* again = bl::GameObject::Create("Again")->AddComponent<GuideScreen>();
    EXPECT_FALSE(again->FirstGuide.Value());
}

TEST_F(GuideTest, LevelStartResetsTheOverlay) {
    // Every piece of state the reset covers is first moved off its starting value; otherwise the
    // checks below could pass without a reset.
    guide->ShowStopGuide();
    guide->ShowGearGuide();
    guide->GearGuideMask->SetActive(true);
    guide->Guide1Tick->gameObject()->SetActive(true);
    guide->CanMove = false;
    guide->BtnTapToStart->SetActive(false);
    guide->ShowTurnGuide();

    guide->OnStartGame();
    EXPECT_TRUE(WheelHintShown());
    EXPECT_TRUE(guide->GuideWheel->IsInState("Start"));
    EXPECT_FALSE(guide->GearGuide->ActiveSelf());
    EXPECT_FALSE(guide->StopGuide->ActiveSelf());
    EXPECT_FALSE(guide->GearGuideMask->ActiveSelf());
    EXPECT_FALSE(guide->Guide1Tick->gameObject()->ActiveSelf());
    EXPECT_TRUE(guide->CanMove);
    EXPECT_FALSE(guide->HasStopGuide);
    EXPECT_FALSE(guide->StopCarByGuide);
    EXPECT_TRUE(guide->BtnTapToStart->ActiveSelf());
}

TEST_F(GuideTest, TheStopHintHoldsTheBusUntilTheFingerLifts) {
    guide->OnStartGame();
    guide->OnRelease(); // no stop hint: nothing to release
    EXPECT_FALSE(guide->HasStopGuide);
    guide->ShowStopGuide();
    EXPECT_TRUE(guide->StopCarByGuide);
    EXPECT_TRUE(guide->StopGuide->ActiveInHierarchy());
    hud->OnRelease(); // the HUD passes the lift on
    EXPECT_FALSE(guide->StopCarByGuide);
    EXPECT_FALSE(guide->StopGuide->ActiveSelf());
    // HasStopGuide records that the stop hint was shown, so lifting the finger ends the hold but
    // not this flag. Only the level start is seen to clear it, in the reset test above.
    EXPECT_TRUE(guide->HasStopGuide);
    guide->OnRelease();
    EXPECT_FALSE(guide->StopCarByGuide);
    EXPECT_TRUE(guide->HasStopGuide);
}

TEST_F(GuideTest, AnyGearChoiceHidesTheGearHint) {
    hud->OnGameStart();
    guide->OnStartGame();
    guide->ShowGearGuide();
    ASSERT_TRUE(guide->GearGuide->ActiveSelf());
    hud->OnClickGear(); // reverse
    EXPECT_FALSE(guide->GearGuide->ActiveSelf());
    // The hint is shown again so that the click back to drive is checked on its own, not on a hint
    // that reverse had already hidden.
    guide->ShowGearGuide();
    hud->OnClickGear(); // drive
    EXPECT_FALSE(guide->GearGuide->ActiveSelf());
    EXPECT_TRUE(game->IsGearD());
}

TEST_F(GuideTest, TappingTheStartButtonStartsTheEngine) {
    hud->OnGameStart();
    guide->OnStartGame();
    Frames(1);
    const bl::Vec2 button = Centre(*guide->BtnTapToStart->GetComponent<bl::RectTransform>());
    // Press and release each get their own frame, so the UI sees a full tap rather than both
    // events at once.
    Down(button);
    Frames(1);
    Up(button);
    Frames(1);
    EXPECT_FALSE(guide->BtnTapToStart->ActiveSelf());
    EXPECT_FALSE(WheelHintShown());
    EXPECT_TRUE(hud->SteeringWheel->gameObject()->ActiveInHierarchy());
    // The engine counts as started only after a delay, so the test lets 1.75 s pass, about 105
    // frames at 1/60 s.
    Seconds(1.75);
    EXPECT_TRUE(hud->EngineStarted());
}

} // namespace
