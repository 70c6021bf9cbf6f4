/*
 * Makes the wallet, reward, settings and skip components available by name. RegisterFields ties
 * type names to classes and field names to members, in the registry handed in. RegisterActions
 * ties component and method names to member functions through bl::UiActions, which is given no
 * registry. The strings are what scene data refers to, so a C++ member can be renamed while its
 * string has to stay. SuccScreen is here for a single action; its fields and its other actions are
 * registered in ScreensComponents.cpp.
 */
#include "game/screens/RewardsComponents.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModelView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UiAction.h"
#include "game/screens/CoinFly.h"
#include "game/screens/CoinReward.h"
#include "game/screens/CoinUI.h"
#include "game/screens/SettingScreen.h"
#include "game/screens/SkinReward.h"
#include "game/screens/SkipButton.h"
#include "game/screens/SoundButton.h"
#include "game/screens/SuccScreen.h"
#include "game/screens/VibratorButton.h"
#include "game/screens/VideoButton.h"

namespace {

// Each call pairs a type name with a lambda that lists the fields of that type. The lambdas
// capture nothing, so they stay valid after this function has returned. A new member gets no name
// here until it is added to its list.
void RegisterFields(bl::ComponentRegistry& r) {
    r.Register<CoinUI>("CoinUI", [](bl::FieldSet<CoinUI>& f) {
        f.Field("Icon", &CoinUI::Icon).Field("Num", &CoinUI::Num).Field("CoinNum", &CoinUI::CoinNum);
    });
    // The key is CoinUi here but CoinUI in CoinReward below. They are separate names, and using
    // one spelling for the other would not match.
    r.Register<CoinFly>("CoinFly", [](bl::FieldSet<CoinFly>& f) {
        f.Field("CreateCoinUi", &CoinFly::CreateCoinUi)
            .Field("FlyCoinsAnim", &CoinFly::FlyCoinsAnim)
            .Field("CoinUi", &CoinFly::CoinUi)
            .Field("onCoinFlyEnd", &CoinFly::onCoinFlyEnd);
    });
    // CoinUI, CoinFly and VideoButton are members that share their names with component classes;
    // &CoinReward::CoinUI points to the member. The VideoButton class itself is registered in
    // ScreensComponents.cpp, so a layout that uses that component as well needs both registration
    // functions.
    r.Register<CoinReward>("CoinReward", [](bl::FieldSet<CoinReward>& f) {
        f.Field("LevelText", &CoinReward::LevelText)
            .Field("CoinText", &CoinReward::CoinText)
            .Field("BtnNoThank", &CoinReward::BtnNoThank)
            .Field("ScreenAnim", &CoinReward::ScreenAnim)
            .Field("Anim", &CoinReward::Anim)
            .Field("TouchMask", &CoinReward::TouchMask)
            .Field("CoinUI", &CoinReward::CoinUI)
            .Field("CoinFly", &CoinReward::CoinFly)
            .Field("VideoButton", &CoinReward::VideoButton);
    });
    r.Register<SkinReward>("SkinReward", [](bl::FieldSet<SkinReward>& f) {
        f.Field("BtnNoThank", &SkinReward::BtnNoThank)
            .Field("CarSkinParent", &SkinReward::CarSkinParent)
            .Field("TouchMask", &SkinReward::TouchMask)
            .Field("VideoButton", &SkinReward::VideoButton)
            .Field("ModelView", &SkinReward::ModelView)
            .Field("Icon", &SkinReward::Icon);
    });
    // SettingScreen tests each animator, image and text reference before using it, so a layout may
    // leave any of them unset. The sprites are shared textures that it assigns to the two images
    // as the settings change.
    r.Register<SettingScreen>("SettingScreen", [](bl::FieldSet<SettingScreen>& f) {
        f.Field("VibratorAnim", &SettingScreen::VibratorAnim)
            .Field("SoundAnim", &SettingScreen::SoundAnim)
            .Field("VibratorImage", &SettingScreen::VibratorImage)
            .Field("VibratorOnSprite", &SettingScreen::VibratorOnSprite)
            .Field("VibratorOffSprite", &SettingScreen::VibratorOffSprite)
            .Field("SoundImage", &SettingScreen::SoundImage)
            .Field("SoundOnSprite", &SettingScreen::SoundOnSprite)
            .Field("SoundOffSprite", &SettingScreen::SoundOffSprite)
            .Field("LanguageText", &SettingScreen::LanguageText);
    });
    // SettingScreen has its own image and sprites and calls SoundButton only through static
    // functions, so it does not need a SoundButton component beside it. The same holds for
    // VibratorButton.
    r.Register<SoundButton>("SoundButton", [](bl::FieldSet<SoundButton>& f) {
        f.Field("img", &SoundButton::img)
            .Field("onSprite", &SoundButton::onSprite)
            .Field("offSprite", &SoundButton::offSprite);
    });
    r.Register<VibratorButton>("VibratorButton", [](bl::FieldSet<VibratorButton>& f) {
        f.Field("img", &VibratorButton::img)
            .Field("onSprite", &VibratorButton::onSprite)
            .Field("offSprite", &VibratorButton::offSprite);
    });
    r.Register<SkipButton>("SkipButton", [](bl::FieldSet<SkipButton>& f) {
        f.Field("Button", &SkipButton::Button)
            .Field("EnableSkip", &SkipButton::EnableSkip)
            .Field("StartShowLevel", &SkipButton::StartShowLevel);
    });
}

// The first string repeats the type name used in RegisterFields and the second names the method;
// the two have to be kept in step with the scene data just like the field keys.
void RegisterActions() {
    using bl::UiActions;
    UiActions::Register<CoinUI>("CoinUI", "PlayNumAnim", &CoinUI::PlayNumAnim);
    UiActions::Register<CoinUI>("CoinUI", "StopNumAnim", &CoinUI::StopNumAnim);
    UiActions::Register<CoinFly>("CoinFly", "OnCoinFlyAnimEnd", &CoinFly::OnCoinFlyAnimEnd);
    UiActions::Register<CoinFly>("CoinFly", "Dismiss", &CoinFly::Dismiss);
    UiActions::Register<CoinReward>("CoinReward", "OnClickGet", &CoinReward::OnClickGet);
    UiActions::Register<CoinReward>("CoinReward", "OnClickNoThank", &CoinReward::OnClickNoThank);
    UiActions::Register<CoinReward>("CoinReward", "ShowNoThank", &CoinReward::ShowNoThank);
    UiActions::Register<CoinReward>("CoinReward", "OnOpenAnimFinish", &CoinReward::OnOpenAnimFinish);
    UiActions::Register<CoinReward>("CoinReward", "CoinFlyEnd", &CoinReward::CoinFlyEnd);
    UiActions::Register<SkinReward>("SkinReward", "OnClickGet", &SkinReward::OnClickGet);
    UiActions::Register<SkinReward>("SkinReward", "OnClickNoThank", &SkinReward::OnClickNoThank);
    UiActions::Register<SkinReward>("SkinReward", "ShowNoThank", &SkinReward::ShowNoThank);
    UiActions::Register<SkinReward>("SkinReward", "OnOpenAnimFinish", &SkinReward::OnOpenAnimFinish);
    // The click handlers are exposed rather than ToggleSound and ToggleVibrator, because they also
    // play the button sound and start the switch animation from its beginning. A button bound to a
    // bare toggle would change the setting without either.
    UiActions::Register<SettingScreen>("SettingScreen", "OnClickSoundButton",
                                       &SettingScreen::OnClickSoundButton);
    UiActions::Register<SettingScreen>("SettingScreen", "OnClickVibratorButton",
                                       &SettingScreen::OnClickVibratorButton);
    UiActions::Register<SettingScreen>("SettingScreen", "OnClickClose", &SettingScreen::OnClickClose);
    UiActions::Register<SettingScreen>("SettingScreen", "OnClickLanguageButton",
                                       &SettingScreen::OnClickLanguageButton);
    UiActions::Register<SkipButton>("SkipButton", "OnClickSkip", &SkipButton::OnClickSkip);
    UiActions::Register<SkipButton>("SkipButton", "Hide", &SkipButton::Hide);
    UiActions::Register<SuccScreen>("SuccScreen", "ClickCollect", &SuccScreen::ClickCollect);
}

} // namespace

// Only the fields depend on the registry passed in. A call with a second registry would register
// the same actions through bl::UiActions again.
void RegisterRewardsComponents(bl::ComponentRegistry& registry) {
    RegisterFields(registry);
    RegisterActions();
}
