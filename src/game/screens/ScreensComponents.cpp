/*
 * Makes the screen manager, the hall, the result screens and their building blocks available to
 * scene files by name. RegisterScreensComponents first describes the component types and their
 * fields to the registry, then binds button actions through bl::UiActions, and last lets
 * LoadingProgress register itself. Adding a screen usually touches two places: its field list, and
 * an action line for each method that a layout should be able to call. The key strings are matched
 * against scene data, so they do not follow a rename in C++.
 */
#include "game/screens/ScreensComponents.h"

#include "engine/anim/Animator.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UiAction.h"
#include "game/driving/GameScreen.h"
#include "game/driving/GuideScreen.h"
#include "game/screens/FailScreen.h"
#include "game/screens/LevelItem.h"
#include "game/screens/LevelList.h"
#include "game/screens/LoadErrorScreen.h"
#include "game/screens/LoadingProgress.h"
#include "game/screens/MainScreen.h"
#include "game/screens/MultiImageButton.h"
#include "game/screens/PausedScreen.h"
#include "game/screens/ProgressUI.h"
#include "game/screens/ResultScoreUI.h"
#include "game/screens/ReviveScreen.h"
#include "game/screens/SuccScreen.h"
#include "game/screens/TouchPad.h"
#include "game/screens/UIManager.h"
#include "game/screens/UIRectLayout.h"
#include "game/screens/VideoButton.h"

namespace {

// A member declared on a base class, as a member of the registered type.
template <class T, class B, class V> V T::*As(V B::*m) {
    // B is deduced from the class that really declares the member, which may be a base of the
    // class written in the expression: &bl::Button::Colors has the type of a pointer into
    // whichever class declares Colors. The cast turns it into a pointer to a member of T, the type
    // being registered. It is checked at compile time, so a T unrelated to B does not build.
    return static_cast<V T::*>(m);
}

void RegisterFields(bl::ComponentRegistry& r) {
    // Some members share a name with a class included above, such as MainScreen and TouchPad;
    // &UIManager::MainScreen picks the member. The coin key is CoinUi, spelled as in CoinFly and
    // not as in CoinReward.
    r.Register<UIManager>("UIManager", [](bl::FieldSet<UIManager>& f) {
        f.Field("CoinUi", &UIManager::CoinUi)
            .Field("Top", &UIManager::Top)
            .Field("Popup", &UIManager::Popup)
            .Field("ScoreTipRoot", &UIManager::ScoreTipRoot)
            .Field("MainScreen", &UIManager::MainScreen)
            .Field("GameScreen", &UIManager::GameScreen)
            .Field("GuideScreen", &UIManager::GuideScreen)
            .Field("TouchPad", &UIManager::TouchPad)
            .Field("SuccScreenPrefab", &UIManager::SuccScreenPrefab)
            .Field("FailureScreenPrefab", &UIManager::FailureScreenPrefab)
            .Field("ReviveScreenPrefab", &UIManager::ReviveScreenPrefab)
            .Field("PausedScreenPrefab", &UIManager::PausedScreenPrefab)
            .Field("SkinRewardPrefab", &UIManager::SkinRewardPrefab)
            .Field("SettingScreenPrefab", &UIManager::SettingScreenPrefab)
            .Field("LoadErrorScreenPrefab", &UIManager::LoadErrorScreenPrefab)
            .Field("ScoreTipPrefab", &UIManager::ScoreTipPrefab)
            .Field("LoadingScreen", &UIManager::LoadingScreen);
    });
    r.Register<MainScreen>("MainScreen", [](bl::FieldSet<MainScreen>& f) {
        f.Field("NeedClickToStart", &MainScreen::NeedClickToStart);
    });
    r.Register<LevelItem>("LevelItem", [](bl::FieldSet<LevelItem>& f) {
        f.Field("LevelTextColorUnlock", &LevelItem::LevelTextColorUnlock)
            .Field("LevelTextColorLock", &LevelItem::LevelTextColorLock)
            .Field("LevelText", &LevelItem::LevelText)
            .Field("UnlockStatus", &LevelItem::UnlockStatus)
            .Field("NewStatus", &LevelItem::NewStatus)
            .Field("LockStatus", &LevelItem::LockStatus);
    });
    r.Register<LevelList>("LevelList", [](bl::FieldSet<LevelList>& f) {
        f.Field("ItemPrefab", &LevelList::ItemPrefab)
            .Field("Content", &LevelList::Content)
            .Field("Columns", &LevelList::Columns)
            .Field("Rows", &LevelList::Rows)
            .Field("CellSize", &LevelList::CellSize)
            .Field("Spacing", &LevelList::Spacing)
            .Field("LockedAhead", &LevelList::LockedAhead)
            .Field("PrevButton", &LevelList::PrevButton)
            .Field("NextButton", &LevelList::NextButton)
            .Field("PageText", &LevelList::PageText);
    });
    // No field list: the pause screen works through the time scale, the audio system and its own
    // object, so a layout has nothing to set on it.
    r.Register<PausedScreen>("PausedScreen");
    r.Register<LoadErrorScreen>("LoadErrorScreen", [](bl::FieldSet<LoadErrorScreen>& f) {
        f.Field("MessageText", &LoadErrorScreen::MessageText);
    });
    // The class adds nothing but its type name, yet a layout that carries it still needs the name
    // to be known.
    r.Register<ReviveScreen>("ReviveScreen");
    r.Register<TouchPad>("TouchPad");
    r.Register<UIRectLayout>("UIRectLayout");
    // The keys start in lower case and need not resemble the members: onClick fills
    // OnClickActions. The members come from the button's base classes, hence As. The colors key
    // feeds DoStateTransition, which takes both the state tint and the fade time from it and
    // applies them to every graphic below the button, whatever targetGraphic is set to.
    r.Register<MultiImageButton>("MultiImageButton", [](bl::FieldSet<MultiImageButton>& f) {
        f.Field("interactable", As<MultiImageButton>(&bl::Button::Interactable))
            .Field("targetGraphic", As<MultiImageButton>(&bl::Button::TargetGraphic))
            .Field("colors", As<MultiImageButton>(&bl::Button::Colors))
            .Field("onClick", As<MultiImageButton>(&bl::Button::OnClickActions));
    });
    // These are the fields only. The ClickCollect action of this screen is bound in
    // RewardsComponents.cpp, so a layout that uses it needs RegisterRewardsComponents to have run
    // too.
    r.Register<SuccScreen>("SuccScreen", [](bl::FieldSet<SuccScreen>& f) {
        f.Field("LevelText", &SuccScreen::LevelText)
            .Field("SuccTexts", &SuccScreen::SuccTexts)
            .Field("Emoji", &SuccScreen::Emoji)
            .Field("EmojiSprites", &SuccScreen::EmojiSprites)
            .Field("Anim", &SuccScreen::Anim)
            .Field("RewardNumText", &SuccScreen::RewardNumText)
            .Field("RewardCoinText", &SuccScreen::RewardCoinText)
            .Field("CoinText", &SuccScreen::CoinText)
            .Field("BtnVideo", &SuccScreen::BtnVideo)
            .Field("TouchMask", &SuccScreen::TouchMask)
            .Field("BtnHint", &SuccScreen::BtnHint)
            .Field("VideoIcon", &SuccScreen::VideoIcon)
            .Field("WaitVideo", &SuccScreen::WaitVideo)
            .Field("WaitColor", &SuccScreen::WaitColor)
            .Field("PassText", &SuccScreen::PassText);
    });
    r.Register<FailScreen>("FailScreen", [](bl::FieldSet<FailScreen>& f) {
        f.Field("Emoji", &FailScreen::Emoji)
            .Field("EmojiSprites", &FailScreen::EmojiSprites)
            .Field("CanRevive", &FailScreen::CanRevive)
            .Field("BtnNoThank", &FailScreen::BtnNoThank)
            .Field("CountdownText", &FailScreen::CountdownText)
            .Field("CountdownProgress", &FailScreen::CountdownProgress)
            .Field("VideoButton", &FailScreen::VideoButton)
            .Field("CountdownAnim", &FailScreen::CountdownAnim)
            .Field("TouchMask", &FailScreen::TouchMask)
            .Field("NoVideoText", &FailScreen::NoVideoText)
            .Field("Reason", &FailScreen::Reason)
            .Field("FallText", &FailScreen::FallText)
            .Field("OutOfHeartsText", &FailScreen::OutOfHeartsText);
    });
    // CleardText is spelled this way in the key as well, and correcting only one side would break
    // the match. RefreshAsSuccess counts only when RefreshOnStart is set. That flag is false by
    // default, so a layout that leaves it out has to fill the block through the
    // ProgressUI.RefreshResultUI action.
    r.Register<ProgressUI>("ProgressUI", [](bl::FieldSet<ProgressUI>& f) {
        f.Field("CurrLevelNum1", &ProgressUI::CurrLevelNum1)
            .Field("CurrLevelNum2", &ProgressUI::CurrLevelNum2)
            .Field("NextLevelNum1", &ProgressUI::NextLevelNum1)
            .Field("NextLevelNum2", &ProgressUI::NextLevelNum2)
            .Field("ProgressBar", &ProgressUI::ProgressBar)
            .Field("ProgressBarRange", &ProgressUI::ProgressBarRange)
            .Field("CompletedText", &ProgressUI::CompletedText)
            .Field("CleardText", &ProgressUI::CleardText)
            .Field("RefreshOnStart", &ProgressUI::RefreshOnStart)
            .Field("RefreshAsSuccess", &ProgressUI::RefreshAsSuccess);
    });
    // Refresh hides the object of BestScoreText when it shows NewRecord, so the badge must not be
    // placed below that text: it would be hidden along with its parent.
    r.Register<ResultScoreUI>("ResultScoreUI", [](bl::FieldSet<ResultScoreUI>& f) {
        f.Field("ScoreText", &ResultScoreUI::ScoreText)
            .Field("NewRecord", &ResultScoreUI::NewRecord)
            .Field("BestScoreText", &ResultScoreUI::BestScoreText)
            .Field("RefreshOnStart", &ResultScoreUI::RefreshOnStart);
    });
    r.Register<VideoButton>("VideoButton", [](bl::FieldSet<VideoButton>& f) {
        f.Field("Placement", &VideoButton::Placement)
            .Field("Button", &VideoButton::Button)
            .Field("Shine", &VideoButton::Shine)
            .Field("Loading", &VideoButton::Loading)
            .Field("NumText", &VideoButton::NumText)
            .Field("NotReadyText", &VideoButton::NotReadyText)
            .Field("OnClickNotReady", &VideoButton::OnClickNotReady);
    });
}

void RegisterActions() {
    using bl::UiActions;
    UiActions::Register<UIManager>("UIManager", "ShowPausedScreen", &UIManager::ShowPausedScreen);
    UiActions::Register<UIManager>("UIManager", "ShowSettingScreen", &UIManager::ShowSettingScreen);
    UiActions::Register<MainScreen>("MainScreen", "ClickSetting", &MainScreen::ClickSetting);
    // OnClickLevel takes the level as an int, while ClickSetting and OnClickPlay take nothing; the
    // same Register template accepts both kinds of method.
    UiActions::Register<MainScreen>("MainScreen", "OnClickLevel", &MainScreen::OnClickLevel);
    UiActions::Register<MainScreen>("MainScreen", "OnClickPlay", &MainScreen::OnClickPlay);
    UiActions::Register<LevelItem>("LevelItem", "OnClick", &LevelItem::OnClick);
    UiActions::Register<LevelList>("LevelList", "NextPage", &LevelList::NextPage);
    UiActions::Register<LevelList>("LevelList", "PrevPage", &LevelList::PrevPage);
    UiActions::Register<SuccScreen>("SuccScreen", "ClickNextLevel", &SuccScreen::ClickNextLevel);
    UiActions::Register<SuccScreen>("SuccScreen", "NextLevel", &SuccScreen::NextLevel);
    UiActions::Register<SuccScreen>("SuccScreen", "CoinFlyEnd", &SuccScreen::CoinFlyEnd);
    UiActions::Register<SuccScreen>("SuccScreen", "ClickVideo", &SuccScreen::ClickVideo);
    UiActions::Register<FailScreen>("FailScreen", "OnClickNoThanks", &FailScreen::OnClickNoThanks);
    UiActions::Register<LoadErrorScreen>("LoadErrorScreen", "OnClickClose", &LoadErrorScreen::OnClickClose);
    UiActions::Register<FailScreen>("FailScreen", "OnClickVideoRevive", &FailScreen::OnClickVideoRevive);
    UiActions::Register<FailScreen>("FailScreen", "OnClickVideoNotReady", &FailScreen::OnClickVideoNotReady);
    UiActions::Register<FailScreen>("FailScreen", "ShowNoThank", &FailScreen::ShowNoThank);
    // Lets a layout choose the moment of the refresh itself, with RefreshOnStart left off.
    UiActions::Register<ResultScoreUI>("ResultScoreUI", "Refresh", &ResultScoreUI::Refresh);
    // Arg 1 = success, 0 = failure.
    UiActions::Register("ProgressUI.RefreshResultUI", [](bl::GameObject& go, int arg) {
        // Written by hand because RefreshResultUI takes a bool while an action carries an int. The
        // component is looked up on the object the action is aimed at.
        auto* c = go.GetComponent<ProgressUI>();
        // False tells the caller that the target has no ProgressUI and nothing was refreshed.
        if (!c) return false;
        // Any value other than 0 counts as success: 1 and 2 both show the cleared caption, 0 shows
        // the percentage.
        c->RefreshResultUI(arg != 0);
        return true;
    });
}

} // namespace

// The registry reaches the fields and LoadingProgress but not the actions, which are bound the
// same way whichever registry is passed.
void RegisterScreensComponents(bl::ComponentRegistry& registry) {
    RegisterFields(registry);
    RegisterActions();
    // LoadingProgress keeps its registration in its own class, so a change to its fields belongs
    // there and not in RegisterFields above. Without this call nothing here would register the
    // loading bar.
    LoadingProgress::Register(registry);
}
