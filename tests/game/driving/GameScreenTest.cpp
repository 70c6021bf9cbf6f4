// The shipped HUD template with a game controller that runs no attempt: the press
// test, the engine-start sequence, the gear, the hint timing and the buttons.
#include <vector>

#include "HudTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/i18n/Localization.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdBase.h"
#include "game/ads/AdTask.h"
#include "game/ads/Ads.h"
#include "game/ads/AdsRemoteConfig.h"
#include "game/core/HeartBar.h"
#include "game/core/User.h"
#include "game/driving/GuideScreen.h"
#include "game/driving/UISteeringWheel.h"

namespace {

// Drives the shipped HUD through pointer events and direct calls, while the game controller mostly
// holds flags. SetUp creates the controller, puts it in the Gaming state, loads the HUD and runs
// one frame. A test that needs working presses goes through StartDriving, which resets the HUD
// with StartAttempt, taps to start and waits out the engine start. PressAt and Release then stand
// in for the controller's input step: they send the pointer event, let a frame pass, tell the HUD
// and copy the result into the controller's flags.
class HudTest : public hudtest::HudStage {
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
    void StartAttempt() {
        hud->OnGameStart();
        guide->OnStartGame();
        Frames(1);
    }
    // Tap to start and wait until presses count.
    void StartDriving() {
        StartAttempt();
        guide->OnClickTapToStart();
        Seconds(1.75);
        // Tries at most ten extra frames, so a sequence that never finishes fails the assertion
        // below instead of hanging the test.
        for (int i = 0; i < 10 && !hud->EngineStarted(); ++i)
            Frames(1); // coarse frames overshoot the waits
        ASSERT_TRUE(hud->EngineStarted());
    }
    bl::Vec2 WheelCentre() const { return Centre(*hud->SteeringWheelRectTransform); }
    // A press at `p` as the game controller makes it; returns the press test.
    bool PressAt(bl::Vec2 p, bool& onWheel, int id = 1) {
        Down(p, id);
        // The pointer event needs a frame to be processed before the HUD is asked about it.
        Frames(1);
        // Set before the press test, so the HUD already knows which finger it is dealing with.
        hud->ActivePointerId = id;
        const bool holding = hud->OnPress(onWheel);
        // Both flags are written before the second OnPress, the overload without an argument, so
        // the HUD's reaction to the press can read them from the controller.
        game->SetIsHolding(holding);
        game->SetIsHoldingWheel(onWheel);
        hud->OnPress();
        return holding;
    }
    void Release(bl::Vec2 p, int id = 1) {
        Up(p, id);
        Frames(1);
        game->SetIsHolding(false);
        game->SetIsHoldingWheel(false);
        hud->OnRelease();
    }
    bool Active(const std::string& path) { return Find(path)->ActiveInHierarchy(); }

    GameScreen* hud = nullptr;
    GuideScreen* guide = nullptr;
};

TEST_F(HudTest, PressRadiiDecideHoldingAndTheRing) {
    StartDriving();
    struct Case {
        float distance;
        bool holding, onWheel;
    };
    for (bl::Vec2 dir : {bl::Vec2(1, 0), bl::Vec2(0, 1), bl::Vec2(-1, 0)})
        for (const Case c : {Case{0, true, false}, Case{45, true, false}, Case{45.01f, true, true},
                             Case{120, true, true}, Case{165, true, true}, Case{165.5f, false, false}}) {
            SCOPED_TRACE(testing::Message() << "distance " << c.distance << " dir " << dir.x << "," << dir.y);
            // Starts as true so that the cases expecting false prove that the press test writes
            // its result rather than leaving the variable alone.
            bool onWheel = true;
            const bl::Vec2 p = WheelCentre() + dir * c.distance;
            EXPECT_EQ(PressAt(p, onWheel), c.holding);
            EXPECT_EQ(onWheel, c.onWheel);
            // Ends this press before the next case, so no holding flag or active pointer carries
            // over.
            Release(p);
        }
}

TEST_F(HudTest, PressesDoNotCountBeforeTheEngineStartsOrWhileTheGuideHoldsThem) {
    StartAttempt();
    bool onWheel = true;
    EXPECT_FALSE(PressAt(WheelCentre() + bl::Vec2(100, 0), onWheel));
    EXPECT_FALSE(onWheel);
    Release(WheelCentre());
    EXPECT_TRUE(Active("GameScreen/StartScreen"));

    guide->OnClickTapToStart();
    Seconds(1.6); // the wheel shows, presses still do not count
    EXPECT_TRUE(hud->SteeringWheel->gameObject()->ActiveInHierarchy());
    EXPECT_FALSE(PressAt(WheelCentre(), onWheel));
    Release(WheelCentre());
    Seconds(0.15);
    // The engine has started by now, so a refusal here can come only from the guide. Setting the
    // flag back to true makes the very same press count, which shows that the two conditions are
    // independent.
    guide->CanMove = false;
    EXPECT_FALSE(PressAt(WheelCentre(), onWheel));
    Release(WheelCentre());
    guide->CanMove = true;
    EXPECT_TRUE(PressAt(WheelCentre(), onWheel));
}

TEST_F(HudTest, AHoldingPressGrabsTheWheelAndShowsTheGear) {
    StartDriving();
    auto* gear = hud->Guide->Gear.Get();
    // The gear waits 800 units away from its resting place until the first holding press brings it
    // to zero.
    EXPECT_EQ(gear->AnchoredPosition(), bl::Vec2(0, 800));
    bool onWheel = false;
    // 120 lies between the limits of 45 and 165, so this press both holds and grips the ring.
    const bl::Vec2 grip = WheelCentre() + bl::Vec2(0, 120);
    ASSERT_TRUE(PressAt(grip, onWheel));
    EXPECT_TRUE(hud->UISteeringWheel->IsPressed());
    EXPECT_TRUE(hud->SteeringWheel->GetBool("hold_speaker"));
    EXPECT_TRUE(hud->SteeringWheel->GetBool("hold_wheel"));
    EXPECT_FALSE(Active("GameScreen/StartScreen"));
    EXPECT_EQ(gear->AnchoredPosition(), bl::Vec2(0, 0));

    // The HUD's finger steers: a quarter turn clockwise on screen is a right turn.
    for (int i = 1; i <= 9; ++i) {
        // Sine gives x and cosine gives y, so the angle starts at the top of the wheel, where the
        // grip is, and grows clockwise. Nine steps of 10 degrees take the finger from (0, 120) to
        // (120, 0), hence the 90 expected below.
        const float a = glm::radians(10.0f * float(i));
        Move(WheelCentre() + 120.0f * bl::Vec2(std::sin(a), std::cos(a)));
        Frames(1);
    }
    EXPECT_NEAR(hud->UISteeringWheel->steeringWheelAngle, 90, 0.05f);

    Release(grip);
    EXPECT_FALSE(hud->UISteeringWheel->IsPressed());
    EXPECT_FALSE(hud->SteeringWheel->GetBool("hold_speaker"));
    EXPECT_FALSE(hud->SteeringWheel->GetBool("hold_wheel"));
}

TEST_F(HudTest, LevelStartResetsTheHud) {
    StartDriving();
    // With the engine start already waited out, two more seconds pass the 3.15 s by which the
    // reset button is up. The checks below therefore see it hidden again, not merely never shown.
    Seconds(2);
    // A value other than zero, so the zero expected later must come from the reset.
    hud->UISteeringWheel->input = 0.5f;
    StartAttempt();
    EXPECT_FALSE(hud->EngineStarted());
    EXPECT_TRUE(Active("GameScreen/StartScreen"));
    EXPECT_FALSE(hud->SteeringWheel->gameObject()->ActiveSelf());
    EXPECT_FALSE(hud->BtnBusView->ActiveSelf());
    EXPECT_FALSE(hud->BtnResset->gameObject()->ActiveSelf());
    EXPECT_EQ(guide->Gear->AnchoredPosition(), bl::Vec2(0, 800));
    EXPECT_FLOAT_EQ(hud->UISteeringWheel->input, 0);
    EXPECT_TRUE(hud->SteeringWheel->IsInState("Release", 0));
    EXPECT_TRUE(hud->SteeringWheel->IsInState("Release", 1));
    // A normalized time of 1 or more means the release animation stands at its end: the wheel is
    // put in its resting pose at once instead of playing the movement.
    EXPECT_GE(hud->SteeringWheel->NormalizedTime(0), 1);
    EXPECT_TRUE(Active("GameScreen/GuideScreen/Safe/BtnTapToStart"));
}

// Follows one engine start along a single timeline, checking just before and just after most
// steps. The waits add up, so changing one shifts every later check; the comments beside them give
// the running total since the tap.
TEST_F(HudTest, EngineStartSequenceTiming) {
    auto* audio = bl::GameObject::Create("StartEngineAudio")->AddComponent<bl::AudioSource>();
    game->StartEngineAudioSource = audio;
    StartAttempt();
    // Quiet on purpose, so that full volume shortly after the tap shows that the sequence raised
    // it.
    audio->SetVolume(0.2f);
    guide->OnClickTapToStart();
    EXPECT_FALSE(Active("GameScreen/GuideScreen/Safe/BtnTapToStart"));
    EXPECT_TRUE(hud->SteeringWheel->gameObject()->ActiveInHierarchy());
    EXPECT_TRUE(hud->SteeringWheel->IsInState("Appear", 2));
    Seconds(0.35);
    EXPECT_FLOAT_EQ(audio->Volume(), 1);
    Seconds(1.3); // 1.65 s
    EXPECT_FALSE(hud->EngineStarted());
    EXPECT_FALSE(hud->BtnBusView->ActiveSelf());
    Seconds(0.1); // 1.75 s
    EXPECT_TRUE(hud->EngineStarted());
    EXPECT_TRUE(hud->BtnBusView->ActiveSelf());
    Seconds(0.9); // 2.65 s: half-way through the fade
    // The bounds are wide because frames overshoot the waits; they only need to tell a fade in
    // progress from one not begun or already finished.
    EXPECT_GT(audio->Volume(), 0.2f);
    EXPECT_LT(audio->Volume(), 0.8f);
    EXPECT_FALSE(hud->BtnResset->gameObject()->ActiveSelf());
    Seconds(0.5); // 3.15 s
    EXPECT_FLOAT_EQ(audio->Volume(), 0);
    EXPECT_TRUE(hud->BtnResset->gameObject()->ActiveSelf());
    EXPECT_FALSE(hud->Guide->GuideWheel->gameObject()->ActiveSelf());
    Seconds(2.85); // 6.0 s
    EXPECT_FALSE(hud->Guide->GuideWheel->gameObject()->ActiveSelf());
    Seconds(0.15); // 6.15 s: the turn hint
    EXPECT_TRUE(hud->Guide->GuideWheel->gameObject()->ActiveSelf());
    EXPECT_TRUE(hud->Guide->GuideWheel->IsInState("Turn"));
}

TEST_F(HudTest, StartingTheEngineAgainStartsOverAndTheEarlierStepsNeverRun) {
    auto* audio = bl::GameObject::Create("StartEngineAudio")->AddComponent<bl::AudioSource>();
    game->StartEngineAudioSource = audio;
    StartAttempt();
    hud->StartEngine();
    Seconds(1.0);
    hud->StartEngine();
    Seconds(1.6); // 1.69 s after the first start, 1.6 s after the second
    // Left running, the first sequence would have set this flag about 1.7 s after its own start.
    // It is still false, so the second call cancelled the first one's pending steps and began its
    // own wait.
    EXPECT_FALSE(hud->EngineStarted());
    Seconds(0.15);
    EXPECT_TRUE(hud->EngineStarted());
    Seconds(0.95); // 3.7 s after the first start: its reset button would be up
    EXPECT_FALSE(hud->BtnResset->gameObject()->ActiveSelf());

    // Restarting during the fade: the new sequence's sound is not faded by the old one.
    Seconds(0.0);
    // The second sequence is about 2.7 s old here, and its volume is already falling. An old fade
    // that kept running would have reached silence within the next 0.8 s, so full volume
    // afterwards shows that it was stopped.
    hud->StartEngine();
    Seconds(0.8);
    EXPECT_FLOAT_EQ(audio->Volume(), 1);
}

TEST_F(HudTest, GearSwitchesAndItsDisplay) {
    StartAttempt();
    // Level start: drive, shown at the end of its animation.
    EXPECT_TRUE(game->IsGearD());
    EXPECT_TRUE(hud->Gear->IsInState("Gear_D"));
    // At level start the display jumps to the end of the drive animation. The later switch back to
    // drive has to play it, which is why that check wants a time below 0.5.
    EXPECT_GE(hud->Gear->NormalizedTime(), 1);

    hud->OnClickGear();
    EXPECT_FALSE(game->IsGearD());
    EXPECT_TRUE(hud->Gear->IsInState("Gear_R"));
    EXPECT_FALSE(hud->Gear->GetBool("D"));
    Seconds(0.5);
    hud->OnClickGear(); // a later switch to drive plays the animation
    EXPECT_TRUE(game->IsGearD());
    EXPECT_TRUE(hud->Gear->IsInState("Gear_D"));
    EXPECT_LT(hud->Gear->NormalizedTime(), 0.5f);

    // Locked gear: nothing changes, not even the display.
    Seconds(0.5);
    game->CanSetGear = false;
    // Shown before the click so the last check can tell that a refused switch leaves the gear
    // guide on screen.
    guide->ShowGearGuide();
    hud->OnClickGear();
    EXPECT_TRUE(game->IsGearD());
    EXPECT_TRUE(hud->Gear->IsInState("Gear_D"));
    EXPECT_TRUE(hud->Gear->GetBool("D"));
    EXPECT_TRUE(guide->GearGuide->ActiveSelf());
}

// The first touch changes drive to reverse and must stay at one change while it is held, dragged
// off and released. A second touch then returns to drive, which shows that the control is ready
// again after a release.
TEST_F(HudTest, TouchingTheGearControlSwitchesOnceAtTouchDown) {
    StartDriving();
    guide->ShowGear();
    Frames(1);
    const bl::Vec2 gear = Centre(*guide->Gear);
    Down(gear);
    Frames(1);
    EXPECT_FALSE(game->IsGearD());
    Frames(20);                       // held
    Move(gear + bl::Vec2(-300, 200)); // dragged away
    Frames(5);
    Up(gear + bl::Vec2(-300, 200));
    Frames(2);
    EXPECT_FALSE(game->IsGearD());
    Down(gear);
    Frames(1);
    Up(gear);
    Frames(1);
    EXPECT_TRUE(game->IsGearD());
}

// Quarter-second frames from the first one on, so "exactly the configured time" is exact.
class HintTimingTest : public HudTest {
protected:
    // Set in the constructor because the frame in SetUp already uses it. 0.25 has an exact binary
    // form, so two frames make precisely 0.5, whereas sums of 1/60 would carry rounding errors.
    HintTimingTest() { dt = 0.25f; }
};

TEST_F(HintTimingTest, HoldAndTurnHintsWaitLongerThanTheConfiguredTime) {
    game->GameConfig = std::make_shared<GameConfig>();
    game->GameConfig->TimeToHideHoldGuide = 0.5f;
    StartDriving();
    auto step = [&] { Frames(1); };

    guide->ShowStartGuide();
    bool onWheel = false;
    // PressAt spends its frame before it reports the press, so the hold time begins at zero here.
    // Two steps give 0.5, which is not longer than the configured 0.5 and keeps the hint; the
    // third gives 0.75 and hides it.
    ASSERT_TRUE(PressAt(WheelCentre(), onWheel));
    step();
    step(); // exactly the configured time
    hud->OnHold();
    EXPECT_TRUE(guide->GuideWheel->gameObject()->ActiveSelf());
    step();
    hud->OnHold();
    EXPECT_FALSE(guide->GuideWheel->gameObject()->ActiveSelf());
    Release(WheelCentre());

    // The turn hint also needs the wheel turned.
    guide->ShowTurnGuide();
    ASSERT_TRUE(PressAt(WheelCentre() + bl::Vec2(0, 120), onWheel));
    step();
    step();
    step();
    // Held for 0.75 s, past the limit, yet the hint stays because the wheel has not been turned.
    hud->OnHold();
    EXPECT_TRUE(guide->GuideWheel->gameObject()->ActiveSelf());
    // The turn is written directly and no frame runs before OnHold, so the wheel's own update
    // cannot alter the values first.
    hud->UISteeringWheel->steeringWheelAngle = 30;
    hud->UISteeringWheel->input = 0.11f;
    hud->OnHold();
    EXPECT_FALSE(guide->GuideWheel->gameObject()->ActiveSelf());
}

TEST_F(HudTest, LabelsAndTheViewIcon) {
    auto* level = hud->LevelText.Get();
    EXPECT_EQ(level->Content, "LEVEL 1");
    hud->SetLevel(12);
    EXPECT_EQ(level->Content, "LEVEL 12");
    bl::Localization::SetLanguage("ru"); // from the settings screen over the HUD
    EXPECT_EQ(level->Content, "УРОВЕНЬ 12");
    bl::Localization::SetLanguage("en");
    EXPECT_EQ(level->Content, "LEVEL 12");
    hud->SpeedText->SetText("99");
    Frames(1);
    EXPECT_EQ(hud->SpeedText->Content, "99"); // rewritten only when the speed changes
    ASSERT_EQ(hud->ViewIconSprites.size(), 2u);
    hud->SetBusView(BusView::Cab);
    EXPECT_EQ(hud->ViewIcon->Sprite, hud->ViewIconSprites[1]);
    hud->SetBusView(BusView::Default);
    EXPECT_EQ(hud->ViewIcon->Sprite, hud->ViewIconSprites[0]);
}

// The HUD's hearts follow the controller's count: full pictures for the hearts
// left, empty ones for the hearts lost.
TEST_F(HudTest, HeartsShowHowManyAreLeft) {
    HeartBar* bar = hud->gameObject()->GetComponentInChildren<HeartBar>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->Hearts.size(), 3u);
    for (int left : {3, 2, 1, 0}) {
        SCOPED_TRACE(left);
        game->SetHeart(left);
        Frames(1);
        EXPECT_EQ(bar->ShownHearts(), left);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bar->Hearts[size_t(i)]->Colour, i < left ? bar->FullColor : bar->EmptyColor) << i;
    }
}

TEST_F(HudTest, ResetCountsAndRestartsExceptInTheResultState) {
    // Created before the first click, so it can show both that the refused reset logs nothing and
    // that the accepted one logs exactly once.
    bl::LogCapture log;
    game->GameState = GameState::Result;
    hud->OnClickReset();
    EXPECT_EQ(game->ResetCount, 0);
    EXPECT_FALSE(log.Contains("reset game"));

    game->GameState = GameState::Gaming;
    // Raised by hand so that finding it lowered after the click proves that a restart was
    // requested.
    game->SetIsStageReady(true);
    hud->OnClickReset();
    EXPECT_EQ(game->ResetCount, 1);
    EXPECT_EQ(log.Count("reset game"), 1);
    EXPECT_FALSE(game->IsStageReady()); // the controller reloads the level
    EXPECT_TRUE(hud->BtnResset->IsInState("Click"));
}

TEST_F(HudTest, AFailedSkipVideoOnlyRemembersTheLevel) {
    auto* ads = bl::GameObject::Create("Ads")->AddComponent<Ads>();
    game->SetCurrentLevel(7);
    // Serves as a marker: a reset would lower it, as in the reset test, so it must still be set
    // after the failed video.
    game->SetIsStageReady(true);
    hud->OnClickSkip();
    Frames(3);
    EXPECT_EQ(ads->LastRewardVideoLevel, 7);
    EXPECT_TRUE(game->IsStageReady()); // no reset
}

// A network that keeps every rewarded video and interstitial it is shown on screen
// until the test answers it.
class HoldingAd : public AdBase {
public:
    ::Advertiser Advertiser() const override { return ::Advertiser::AdMob; }
    void InitSdkParams() override {}
    bl::Task Init() override { co_return; }
    bool ShowInterstitial(const AdTaskPtr& task, int) override {
        ++Interstitials;
        Held.push_back(task);
        return true;
    }
    bool ShowRewardedVideo(const AdTaskPtr& task, int) override {
        ++Videos;
        Held.push_back(task);
        return true;
    }
    // Every held ad closes: the interstitials shown, the videos closed early.
    void CloseAll() {
        for (auto& task : Held)
            task->OnAdCompletedSuccess(false, ::Advertiser::AdMob);
        Held.clear();
    }
    std::vector<AdTaskPtr> Held;
    int Interstitials = 0, Videos = 0;
};

TEST_F(HudTest, SkipAndResetAskForOneAdAtATimeWhileEveryResetGoesAhead) {
    struct Restore {
        ~Restore() {
            Ads::SetAdapterFactories({});
            Ads::SetLocalClock(nullptr);
            AdsRemoteConfig::Reset();
            AdsRemoteConfig::SetCountryOverride("");
        }
    } restore;
    AdsRemoteConfig::Reset();
    AdsRemoteConfig::SetClient(nullptr);
    AdsRemoteConfig::SetCountryOverride("US");
    auto now = Ads::LocalClock::now();
    Ads::SetLocalClock([&now] { return now; });
    HoldingAd* net = nullptr;
    Ads::SetAdapterFactories({[&net]() -> std::unique_ptr<AdBase> {
        auto a = std::make_unique<HoldingAd>();
        net = a.get();
        return a;
    }});
    bl::GameObject* go = bl::GameObject::Create("Ads");
    go->SetActive(false);
    Ads* ads = go->AddComponent<Ads>();
    ads->rewardedVideoPlacements = {AdPlacement::SkipReward};
    go->SetActive(true);
    ASSERT_TRUE(net);

    GGame::Game::User().SetLevelNum(7);
    game->SetCurrentLevel(7);
    now += std::chrono::seconds(20); // past the interstitial pacing interval
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        hud->OnClickSkip();
        Frames(3);
        hud->OnClickSkip();
        Frames(3);
        EXPECT_EQ(net->Videos, round) << "a second skip tap asks for no second video";
        net->CloseAll(); // closed early: the level goes on
        Frames(3);
        EXPECT_EQ(ads->TasksInFlight(), 0u);
    }
    EXPECT_EQ(game->ResetCount, 0);

    // The skip video keeps interstitials away from its level; this part is about the reset.
    ads->LastRewardVideoLevel = 0;
    hud->OnClickReset();
    hud->OnClickReset(); // a double tap: the first one's interstitial is on its way
    EXPECT_EQ(game->ResetCount, 2) << "every reset tap resets";
    Frames(3); // the reset reloads the level, and with it this stage's HUD
    EXPECT_EQ(net->Interstitials, 1) << "a second reset asks for no second interstitial";
    net->CloseAll();
    Frames(3);
    EXPECT_EQ(ads->TasksInFlight(), 0u);
}

} // namespace
