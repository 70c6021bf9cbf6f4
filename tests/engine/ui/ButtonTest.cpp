/*
 * Drives a 200x80 button centred at canvas (500, 500) and checks the state it reports, the tint it
 * puts on its image and the clicks it raises. The fixture builds the button on a test canvas; the
 * tests then change its settings, inject pointer input and let frames pass. Interactability is
 * asked for directly, while fades are read from the image after frames of known length.
 */
#include "engine/ui/Button.h"

#include <functional>
#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"

namespace bl::test {
namespace {

class ButtonTest : public UiScene {
protected:
    void SetUp() override {
        UiScene::SetUp();
        image = AddImage("button", {500, 500}, {200, 80});
        button = image->gameObject()->AddComponent<Button>();
        button->Colors.NormalColor = Color(1, 1, 1, 1);
        button->Colors.PressedColor = Color(0.2f, 0.4f, 0.6f, 1);
        button->Colors.DisabledColor = Color(0.5f, 0.5f, 0.5f, 0.5f);
        // Pairs with the 0.1 s frames of the press test: one such frame is half a fade, two are a
        // whole one.
        button->Colors.FadeDuration = 0.2f;
        Frame();
    }
    Image* image = nullptr;
    Button* button = nullptr;
};

// Compares with a tolerance because a tint in mid-fade is interpolated in floats.
void ExpectColor(const Color& c, const Color& e) {
    EXPECT_NEAR(c.r, e.r, 1e-3f);
    EXPECT_NEAR(c.g, e.g, 1e-3f);
    EXPECT_NEAR(c.b, e.b, 1e-3f);
    EXPECT_NEAR(c.a, e.a, 1e-3f);
}

TEST_F(ButtonTest, PressFadesToThePressedColourOnUnscaledTime) {
    Time::SetTimeScale(0); // a paused game still animates its buttons
    Down({500, 500});
    // 0.1 s of a 0.2 s fade from white: red goes from 1 towards 0.2 and stands at 0.6, green at
    // 0.7, blue at 0.8.
    Frame(0.1f);
    EXPECT_EQ(button->CurrentState(), SelectionState::Pressed);
    ExpectColor(image->CurrentTint(), Color(0.6f, 0.7f, 0.8f, 1)); // halfway
    Frame(0.1f);
    ExpectColor(image->CurrentTint(), Color(0.2f, 0.4f, 0.6f, 1));
    Up({500, 500});
    Frame(0.1f);
    // Released: the button is now the selected one (white by default here).
    EXPECT_EQ(button->CurrentState(), SelectionState::Selected);
    // The scale is set through a static call and does not belong to this fixture, so it is put
    // back for whatever runs next.
    Time::SetTimeScale(1);
}

TEST_F(ButtonTest, MultiplierScalesTheStateColour) {
    button->Colors.ColorMultiplier = 2;
    // Without a fade the tint reaches its target in the single frame below.
    button->Colors.FadeDuration = 0;
    button->Interactable = false;
    Frame();
    EXPECT_EQ(button->CurrentState(), SelectionState::Disabled);
    ExpectColor(image->CurrentTint(), Color(1, 1, 1, 1)); // 0.5 * 2
    // What is drawn is the image colour times the tint.
    image->Colour = Color(1, 0, 0, 1);
    // The argument scales the alpha: 1 * 1 * 0.5. The white tint leaves the red as it is.
    ExpectColor(image->DrawColor(0.5f), Color(1, 0, 0, 0.5f));
}

// A button keeps the groups above it between frames; every change of a group's
// fields, of which groups exist, or of the parents in between must show at once,
// the button asked before each change so that it holds what it found.
TEST_F(ButtonTest, InteractableFollowsEveryChangeOfTheGroupsAbove) {
    RectTransform* panel = AddRect("panel", {500, 500}, {400, 400});
    RectTransform* mid = AddRect("mid", {0, 0}, {300, 300}, panel);
    GameObject* go = button->gameObject();
    go->transform()->SetParent(mid, false);
    auto* outer = panel->gameObject()->AddComponent<CanvasGroup>();
    CanvasGroup* inner = nullptr;
    struct Step {
        std::string what;
        std::function<void()> change;
        bool interactable;
    };
    // The steps build on each other, so their order matters: switching the outer group on again
    // gives false because the second step left its Interactable off.
    const std::vector<Step> steps = {
        {"an interactable group above", [] {}, true},
        {"the outer group stops being interactable", [&] { outer->Interactable = false; }, false},
        {"the outer group switched off", [&] { outer->SetEnabled(false); }, true},
        {"and on again", [&] { outer->SetEnabled(true); }, false},
        {"a group between that ignores its parents",
         [&] {
             inner = mid->gameObject()->AddComponent<CanvasGroup>();
             inner->IgnoreParentGroups = true;
         },
         true},
        {"the group between heeds its parents again", [&] { inner->IgnoreParentGroups = false; }, false},
        {"the outer group marked for destruction", [&] { GameObject::Destroy(outer); }, true},
        {"and gone at the end of the frame", [&] { Frame(); }, true},
        {"the group between stops being interactable", [&] { inner->Interactable = false; }, false},
        {"the button moved out from under it", [&] { go->transform()->SetParent(panel, false); }, true},
        {"and back", [&] { go->transform()->SetParent(mid, false); }, false},
        {"a group of its own that ignores its parents",
         [&] { go->AddComponent<CanvasGroup>()->IgnoreParentGroups = true; }, true},
    };
    for (const Step& s : steps) {
        // No frame runs between a change and the checks unless the step runs one itself, so an
        // answer that is refreshed only once per frame would fail here.
        s.change();
        // Asks the button, which may answer from the groups it kept, and then the static walk up
        // the parents. Both must agree with the table after each step.
        EXPECT_EQ(button->IsInteractable(), s.interactable) << s.what;
        EXPECT_EQ(CanvasGroup::AllowsInteraction(*go), s.interactable) << s.what << " (walked)";
    }
}

TEST_F(ButtonTest, ClickRaisesOnClickOnlyWhenInteractable) {
    int clicks = 0;
    auto conn = button->OnClick.Connect([&] { ++clicks; });
    Tap({500, 500});
    EXPECT_EQ(clicks, 1);
    button->Interactable = false;
    Tap({500, 500});
    EXPECT_EQ(clicks, 1);
    // Press() does not come from the pointer, so this shows that it heeds Interactable as well.
    button->Press();
    EXPECT_EQ(clicks, 1);
}

// The label covers the middle of the button and lies under the pointer, yet the hover has to reach
// the button, its parent.
TEST_F(ButtonTest, MouseHoverHighlightsThroughTheLabel) {
    button->Colors.HighlightedColor = Color(1, 1, 0, 1);
    button->Colors.FadeDuration = 0;
    auto* label = AddImage("label", {0, 0}, {100, 40}, image->transform()); // a child over the button
    (void)label;
    // Injected moves take pointer coordinates, not UI screen coordinates, hence the conversion.
    const Vec2 over = UiScreenToPointer({500, 500});
    Input::InjectPointerMove(Input::MouseId, over.x, over.y);
    Frame();
    EXPECT_EQ(button->CurrentState(), SelectionState::Highlighted);
    const Vec2 away = UiScreenToPointer({1500, 900});
    Input::InjectPointerMove(Input::MouseId, away.x, away.y);
    Frame();
    EXPECT_EQ(button->CurrentState(), SelectionState::Normal);
}

TEST_F(ButtonTest, ForcedStateShowsAtOnce) {
    button->ForceState(SelectionState::Pressed);
    // No frame has run since ForceState, so the full pressed colour shows that forcing skips the
    // 0.2 s fade.
    ExpectColor(image->CurrentTint(), Color(0.2f, 0.4f, 0.6f, 1));
    Tap({1500, 900}); // pointer elsewhere changes nothing
    EXPECT_EQ(button->CurrentState(), SelectionState::Pressed);
    button->ClearForcedState();
    // Clearing falls back to the button's real state at once, again without a frame.
    EXPECT_EQ(button->CurrentState(), SelectionState::Normal);
}

} // namespace
} // namespace bl::test
