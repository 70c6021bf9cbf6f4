/*
 * Tries four small UI components on a live canvas: a button that tints its whole subtree, a video
 * button that polls for readiness, a layout rule for notched phones and a full-screen touch pad.
 * Each test builds its widget in code or from a template, feeds it input, time or a device
 * setting, and reads the resulting look, offset or hit object. Fades and polling need frames to
 * run, while the forced calls and the layout rule act at once.
 */
#include "ScreensFixture.h"
#include "engine/anim/Animator.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/screens/MultiImageButton.h"
#include "game/screens/TouchPad.h"
#include "game/screens/UIRectLayout.h"
#include "game/screens/VideoButton.h"

namespace screens_test {
namespace {

using bl::GameObject;

class WidgetsTest : public ScreensFixture {
protected:
    // Makes a canvas child with the given anchors, 100 high and with no width beyond its anchors.
    // A widget with both anchors on one point therefore needs a size of its own before it can be
    // pressed.
    bl::RectTransform* Rect(const std::string& name, bl::Vec2 anchorMin, bl::Vec2 anchorMax) {
        auto* rt = GameObject::Create(name, canvas->transform())->AddComponent<bl::RectTransform>();
        rt->SetAnchorMin(anchorMin);
        rt->SetAnchorMax(anchorMax);
        rt->SetSizeDelta({0, 100});
        return rt;
    }
};

// The label and an icon below an inactive object must take the colour too, which shows that the
// tint reaches beyond the button's own image and beyond active children. The multiplier of 2 would
// turn the red of 0.2 into 0.4 if it were applied.
TEST_F(WidgetsTest, MultiImageButtonTintsItsWholeSubtreeWithThePlainStateColour) {
    auto* rt = Rect("Button", {0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetSizeDelta({200, 100});
    GameObject* go = rt->gameObject();
    go->AddComponent<bl::Image>();
    auto* button = go->AddComponent<MultiImageButton>();
    button->Colors.PressedColor = {0.2f, 0.4f, 0.6f, 0.8f};
    button->Colors.ColorMultiplier = 2;
    button->Colors.FadeDuration = 0.25f;
    auto* label = GameObject::Create("Label", go->transform())->AddComponent<bl::Text>();
    GameObject* deep = GameObject::Create("Deep", label->transform());
    auto* icon = deep->AddComponent<bl::Image>();
    deep->SetActive(false);
    Frame();

    // Pressed with game time stopped: the fade runs on unscaled time.
    bl::Time::SetTimeScale(0);
    // The point (640, 360) is the centre of the canvas, where the button is anchored.
    bl::Input::InjectPointerDown(1, 640, 360);
    Frame();
    EXPECT_NE(go->GetComponent<bl::Image>()->CurrentTint(), button->Colors.PressedColor)
        << "fading, not instant";
    // These frames have to outlast the 0.25 s fade.
    Frames(20);
    for (bl::Graphic* g : {static_cast<bl::Graphic*>(go->GetComponent<bl::Image>()),
                           static_cast<bl::Graphic*>(label), static_cast<bl::Graphic*>(icon)}) {
        const bl::Color tint = g->CurrentTint();
        EXPECT_NEAR(tint.r, 0.2f, 1e-4f) << g->gameObject()->name << ": not scaled by the multiplier";
        EXPECT_NEAR(tint.g, 0.4f, 1e-4f);
        EXPECT_NEAR(tint.b, 0.6f, 1e-4f);
        EXPECT_NEAR(tint.a, 0.8f, 1e-4f) << "alpha included";
    }
    bl::Input::InjectPointerUp(1, 640, 360);
    Frame();
    // ForceState skips the fade, so the colour can be compared exactly with no frame in between.
    button->ForceState(bl::SelectionState::Disabled); // instant
    EXPECT_EQ(label->CurrentTint(), button->Colors.DisabledColor);
}

TEST_F(WidgetsTest, VideoButtonFollowsReadinessEveryHalfSecond) {
    GameObject* go = GameObject::Create("Video", canvas->transform());
    go->AddComponent<bl::RectTransform>();
    go->AddComponent<bl::Image>();
    auto* button = go->AddComponent<bl::Button>();
    auto* animator = go->AddComponent<bl::Animator>();
    auto* video = go->AddComponent<VideoButton>();
    video->Button = button;
    video->Shine = GameObject::Create("Shine", go->transform());
    video->Loading = GameObject::Create("Loading", go->transform());
    video->NumText = GameObject::Create("Num", go->transform())->AddComponent<bl::Text>();
    // The two looks differ in five places that must change together: the reported state, the
    // shine, the loading sign, whether the button can be pressed, and the animator.
    auto readyLook = [&](bool ready) {
        EXPECT_EQ(video->IsEnable(), ready);
        EXPECT_EQ(video->Shine->ActiveSelf(), ready);
        EXPECT_EQ(video->Loading->ActiveSelf(), !ready);
        EXPECT_EQ(button->Interactable, ready);
        EXPECT_EQ(animator->Enabled(), ready);
    };
    Frame(); // Start: no ad layer, so no video
    readyLook(false);

    // Shown ready by hand; the next check (more than 0.5 s after the last) puts the truth back.
    const double shownAt = Now();
    video->Enable(false);
    readyLook(true);
    // A Disable and Enable in quick succession must end in the ready look and keep it until the
    // next check.
    video->Disable(false);
    video->Enable(false);
    RunUntil(shownAt + 0.4);
    readyLook(true);
    RunUntil(shownAt + 0.6);
    readyLook(false);

    // Unforced calls leave an unchanged look alone; forced ones apply it again.
    video->Shine->SetActive(true);
    // Shine was switched on behind the widget's back while its own state is already disabled. This
    // call therefore sees no change, and only the forced one below turns Shine off.
    video->Disable(false);
    EXPECT_TRUE(video->Shine->ActiveSelf());
    video->Disable(true);
    EXPECT_FALSE(video->Shine->ActiveSelf());

    video->SetNum(25);
    EXPECT_EQ(video->NumText->Content, "+25");
}

TEST_F(WidgetsTest, NotchLayoutLowersOnlyFullWidthTopsOnTallNotchPhones) {
    struct Case {
        bool notch;
        float anchorMaxX;
        float lowered;
    };
    for (const Case c : {Case{true, 1, 44}, Case{true, 0.5f, 0}, Case{true, 0.999f, 0}, Case{false, 1, 0}}) {
        auto* rt = Rect("Bar", {0, 1}, {c.anchorMaxX, 1});
        rt->SetOffsetMax({-10, -5});
        UIRectLayout::Apply(*rt, c.notch);
        EXPECT_FLOAT_EQ(rt->OffsetMax().y, -5 - c.lowered) << c.notch << " " << c.anchorMaxX;
        EXPECT_FLOAT_EQ(rt->OffsetMax().x, -10);
    }
    // On the notched phone preset the component applies the rule when it is created.
    ASSERT_TRUE(bl::Device::SelectPreset("phone-notch"));
    auto* rt = Rect("TopBar", {0, 1}, {1, 1});
    rt->SetOffsetMax({0, 0});
    rt->gameObject()->AddComponent<UIRectLayout>();
    // The preset is global, so it is put back for the tests that follow. The bar keeps its offset,
    // since the rule was applied when the component was added.
    bl::Device::SelectPreset("desktop");
    EXPECT_FLOAT_EQ(rt->OffsetMax().y, -44);
}

// The pad is created first and the button after it, so the button lies on top in the middle of the
// canvas. The pad must answer near two opposite corners and at a free spot, while the centre goes
// to the button.
TEST_F(WidgetsTest, TouchPadTakesEveryPressNothingElseTakes) {
    GameObject* pad = Instantiate("UI/TouchPad");
    ASSERT_TRUE(pad && pad->GetComponent<TouchPad>());
    auto* button = Rect("Button", {0.5f, 0.5f}, {0.5f, 0.5f});
    button->SetSizeDelta({200, 100});
    button->gameObject()->AddComponent<bl::Image>();
    button->gameObject()->AddComponent<bl::Button>();
    Frame();
    // Transparent, yet hit everywhere: down, up and drag all reach it.
    for (const bl::Vec2& p : {bl::Vec2(5, 5), bl::Vec2(1275, 715), bl::Vec2(200, 500)}) {
        bl::UiRaycastHit hit;
        ASSERT_TRUE(ui->Raycast(p, hit));
        EXPECT_EQ(bl::FindEventHandler<bl::IPointerDownHandler>(hit.Object), pad);
        EXPECT_EQ(bl::FindEventHandler<bl::IPointerUpHandler>(hit.Object), pad);
        EXPECT_EQ(bl::FindEventHandler<bl::IDragHandler>(hit.Object), pad);
    }
    // A widget above it keeps its presses.
    bl::UiRaycastHit hit;
    ASSERT_TRUE(ui->Raycast({640, 360}, hit));
    EXPECT_EQ(hit.Object, button->gameObject());
}

} // namespace
} // namespace screens_test
