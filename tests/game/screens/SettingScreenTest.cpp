/*
 * Drives the settings screen with taps on its own layout and compares three things: the stored
 * user settings, the engine's volume and language, and what the screen shows. Open puts the screen
 * under Top, the tests tap its children by path, and GGame::Game::Reset plays the part of a
 * restart, so what is read after it comes from the store. The last two tests do without the screen
 * and check the sound and vibration switches on a bare button, then the toast.
 */
#include "game/screens/SettingScreen.h"
#include "RewardsFixture.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/i18n/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameLanguage.h"
#include "game/screens/SoundButton.h"
#include "game/screens/ToastMessage.h"
#include "game/screens/VibratorButton.h"
#include "services/toast/Toast.h"

namespace screens_test {
namespace {

class SettingScreenTest : public RewardsFixture {
protected:
    // Volume and language are set through static engine calls, not on the fixture's objects, so a
    // test that ends muted or in German would pass that on to the next one. They go back to full
    // volume and English before the base class clears the rest.
    void TearDown() override {
        bl::AudioSystem::SetMasterVolume(1);
        bl::Localization::SetSystemLanguages("");
        bl::Localization::SetLanguage(bl::Localization::kEnglish);
        RewardsFixture::TearDown();
    }
    // Expects exactly one child, so a test that opens the screen twice must close it and run a
    // frame in between. The count is an EXPECT because ASSERT macros cannot be used in a function
    // that returns a value; callers get null for an empty layer and assert on that.
    SettingScreen* Open() {
        manager->ShowSettingScreen();
        Frame();
        EXPECT_EQ(top->ChildCount(), 1) << "created under Top";
        return top->ChildCount() ? top->GetChild(0)->gameObject()->GetComponent<SettingScreen>() : nullptr;
    }
};

TEST_F(SettingScreenTest, SwitchesPersistAndShowTheirState) {
    SettingScreen* s = Open();
    ASSERT_TRUE(s && s->SoundAnim && s->VibratorAnim && s->SoundImage && s->VibratorImage);
    EXPECT_TRUE(s->SoundAnim->IsInState("On"));
    EXPECT_EQ(s->SoundImage->Sprite, s->SoundOnSprite);

    Tap(Child(s->gameObject(), "Safe/Panel/Sound/Switch"));
    Tap(Child(s->gameObject(), "Safe/Panel/Vibration/Switch"));
    EXPECT_EQ(bl::AudioSystem::MasterVolume(), 0);
    EXPECT_TRUE(s->SoundAnim->IsInState("Off"));
    EXPECT_TRUE(s->VibratorAnim->IsInState("Off"));
    EXPECT_EQ(s->SoundImage->Sprite, s->SoundOffSprite);
    EXPECT_EQ(s->VibratorImage->Sprite, s->VibratorOffSprite);
    // State and sprite have changed with the tap already, while the knob's position follows the
    // animation and needs these frames to reach its end.
    Frames(20);
    auto knobX = [&](const char* row) {
        auto* knob = Child(s->gameObject(), std::string("Safe/Panel/") + row + "/Switch/Knob");
        return dynamic_cast<bl::RectTransform*>(knob->transform())->AnchoredPosition().x;
    };
    EXPECT_FLOAT_EQ(knobX("Sound"), -30) << "the knob slid to off";

    GGame::Game::Reset(); // a restart reads the store again
    EXPECT_FALSE(GGame::Game::User().SoundEnable.Value());
    EXPECT_FALSE(GGame::Game::User().VibratorEnable.Value());
    // Stopped by hand, so that the 1 expected below can only come from closing the screen.
    bl::Time::SetTimeScale(0);
    Tap(Child(s->gameObject(), "Safe/Panel/BtnClose"));
    Frame();
    EXPECT_EQ(top->ChildCount(), 0);
    EXPECT_EQ(bl::Time::TimeScale(), 1) << "closing always leaves the time scale at 1";

    // knobX captures s by reference, so from here on it reads the new screen and not the closed
    // one.
    s = Open();
    EXPECT_TRUE(s->SoundAnim->IsInState("Off")) << "reopened at the stored state";
    // A normalized time of 1 is the end of the clip: the reopened switch stands at off at once and
    // does not slide there from on.
    EXPECT_FLOAT_EQ(s->SoundAnim->NormalizedTime(), 1);
    Frame();
    EXPECT_FLOAT_EQ(knobX("Sound"), -30);
}

TEST_F(SettingScreenTest, LanguageButtonChangesTheCaptionsAtOnce) {
    bl::Localization::SetSystemLanguages("fr-FR");
    GameLanguage::Apply();
    SettingScreen* s = Open();
    ASSERT_TRUE(s && s->LanguageText);
    auto text = [&](const char* path) {
        return Child(s->gameObject(), std::string("Safe/Panel/") + path)->GetComponent<bl::Text>()->Content;
    };
    EXPECT_EQ(text("Ribbon/Title"), "PARAMÈTRES") << "the system's language";
    EXPECT_EQ(s->LanguageText->Content, "Système");

    // System, English, العربية, Deutsch: languages by tag, each named in itself.
    for (int i = 0; i < 3; ++i)
        Tap(Child(s->gameObject(), "Safe/Panel/Language/Button"));
    EXPECT_EQ(GameLanguage::Chosen(), "de");
    EXPECT_EQ(text("Ribbon/Title"), "EINSTELLUNGEN");
    EXPECT_EQ(text("Sound/Label"), "Ton");
    EXPECT_EQ(text("Language/Label"), "Sprache");
    EXPECT_EQ(s->LanguageText->Content, "Deutsch");

    GGame::Game::Reset(); // a restart reads the choice from the store
    EXPECT_EQ(GGame::Game::User().Language.Value(), "de");
    // English is forced on the open screen, so the German title can only return if Apply takes the
    // choice that was reloaded from the store.
    bl::Localization::SetLanguage("en");
    GameLanguage::Apply();
    EXPECT_EQ(text("Ribbon/Title"), "EINSTELLUNGEN");

    // Round the cycle (the pseudo-language is not offered) back to the system's.
    int taps = 0;
    // The cycle starts at "de" and ends at the empty tag, which stands for the system's language.
    // The counter stops it after 20 taps, so a cycle that never comes round fails below and does
    // not hang.
    do {
        Tap(Child(s->gameObject(), "Safe/Panel/Language/Button"));
        ASSERT_NE(GameLanguage::Chosen(), "qps");
    } while (!GameLanguage::Chosen().empty() && ++taps < 20);
    EXPECT_EQ(GameLanguage::Chosen(), "");
    EXPECT_EQ(text("Ribbon/Title"), "PARAMÈTRES");
    EXPECT_EQ(s->LanguageText->Content, "Système");
}

TEST_F(SettingScreenTest, SoundToggleOnlyFlipsAFullOrSilentVolume) {
    struct Case {
        float volume;
        bool stored;
        bool storedAfter;
        float volumeAfter;
    };
    // At volume 0 or 1 the toggle flips the setting and the volume follows. In between it keeps
    // the setting and only brings the volume in line: 0.5 with true stored goes to 1, 0.5 with
    // false stored goes to 0.
    const std::vector<Case> cases = {
        {0, false, true, 1}, {1, true, false, 0}, {0.5f, true, true, 1}, {0.5f, false, false, 0}};
    SettingScreen* s = Open();
    for (const Case& c : cases) {
        GGame::Game::User().SoundEnable.SetValue(c.stored);
        bl::AudioSystem::SetMasterVolume(c.volume);
        s->ToggleSound();
        EXPECT_EQ(GGame::Game::User().SoundEnable.Value(), c.storedAfter) << c.volume;
        EXPECT_EQ(bl::AudioSystem::MasterVolume(), c.volumeAfter) << c.volume;
    }
}

TEST_F(SettingScreenTest, StandAloneSwitchesToggleOnTheirButton) {
    bl::GameObject* go = bl::GameObject::Create("Switches", canvas->transform());
    go->AddComponent<bl::RectTransform>();
    auto* button = go->AddComponent<bl::Button>();
    auto* image = go->AddComponent<bl::Image>();
    // Both switches sit on the same button, so one press flips both settings. Only the sound
    // switch is given an image, and its sprites are set before the first frame, after which the
    // image must show the stored state.
    auto* sound = go->AddComponent<SoundButton>();
    auto* vibrate = go->AddComponent<VibratorButton>();
    sound->img = image;
    sound->onSprite = bl::Resources::Load<bl::Texture>("UI/Rewards/sound_on");
    sound->offSprite = bl::Resources::Load<bl::Texture>("UI/Rewards/sound_off");
    Frame();
    EXPECT_EQ(image->Sprite, sound->onSprite);
    button->Press();
    EXPECT_FALSE(GGame::Game::User().SoundEnable.Value());
    EXPECT_FALSE(GGame::Game::User().VibratorEnable.Value());
    EXPECT_EQ(bl::AudioSystem::MasterVolume(), 0);
    EXPECT_EQ(image->Sprite, sound->offSprite);
    button->Press();
    EXPECT_TRUE(GGame::Game::User().SoundEnable.Value());
    EXPECT_TRUE(GGame::Game::User().VibratorEnable.Value());
    (void)vibrate;
}

TEST_F(SettingScreenTest, ToastShowsTheTextOverTheGame) {
    ToastMessage::Instance().Init();
    // No frame runs between this call and the checks, so the toast has to be up when the call
    // returns.
    ToastMessage::Instance().showToastOnUiThread("Not enough coins");
    EXPECT_EQ(ToastMessage::Instance().toastString, "Not enough coins");
    EXPECT_TRUE(bl::svc::Toast::IsShowing());
    EXPECT_EQ(bl::svc::Toast::CurrentText(), "Not enough coins");
}

} // namespace
} // namespace screens_test
