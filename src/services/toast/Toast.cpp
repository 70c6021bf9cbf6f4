#include "services/toast/Toast.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"

namespace bl::svc {
namespace {

// Canvas units on a 1280x720 reference screen.
constexpr float kFontSize = 24;
// Narrow enough to stay between the HUD's corner controls (the map on the right) on
// a 4:3 screen; a longer message wraps, a path after its slashes.
constexpr float kMaxTextWidth = 500;
constexpr float kPadX = 26, kPadY = 12;
// Below the top of the safe area, under the HUD's row of buttons: the bottom is
// where the thumbs and the wheel are.
constexpr float kTopGap = 116;

// Runs the toast's clock and fade. Lives on the toast canvas.
class ToastView : public Behaviour {
public:
    std::string_view TypeName() const override { return "ToastView"; }

    Ref<CanvasGroup> GroupRef;
    Ref<GameObject> PillObject;
    Ref<Image> PillImage;
    Ref<Text> LabelText;
    bool Showing = false;
    float Elapsed = 0;

    void Begin(std::string_view text) {
        Text* label = LabelText.Get();
        auto* pill = PillObject ? dynamic_cast<RectTransform*>(PillObject->transform()) : nullptr;
        if (!label || !pill) return;
        label->SetText(text);
        // Measure at the widest the pill may grow, then shrink the pill around the
        // text so short messages get a short pill.
        pill->SetSizeDelta({kMaxTextWidth + 2 * kPadX, 400});
        // The height is a floor of one line: 26 * 1.2 = 31.2 units, rounded up to 32, plus 28 of
        // padding gives a pill 60 high even for an empty text.
        float width = 0, height = kFontSize * 1.2f;
        if (const TextLayoutResult* laid = label->Layout()) {
            width = laid->Width;
            height = std::max(laid->Height, height);
        } else {
            // Without a layout the width is guessed at 14.3 units a byte: 20 bytes give 286, and
            // from 54 bytes on the 760 limit applies. Characters of several bytes make the guess
            // too wide rather than too narrow.
            width = std::min(kMaxTextWidth, 0.55f * kFontSize * float(text.size()));
        }
        // A unit of slack so the final layout does not wrap the widest line again.
        pill->SetSizeDelta({std::ceil(width) + 1 + 2 * kPadX, std::ceil(height) + 2 * kPadY});
        PillObject->SetActive(true);
        // Restarting the clock and applying it at once puts the alpha at 0 before the next Update,
        // so a toast that replaces another fades in afresh instead of keeping the old alpha.
        Elapsed = 0;
        Showing = true;
        Apply();
    }

    void End() {
        Showing = false;
        Elapsed = 0;
        if (PillObject) PillObject->SetActive(false);
        if (LabelText) LabelText->Content.clear();
        if (GroupRef) GroupRef->Alpha = 0;
    }

protected:
    void Update() override {
        if (!Showing) return;
        Elapsed += Time::UnscaledDeltaTime();
        if (Elapsed >= Toast::Duration) {
            End();
            return;
        }
        Apply();
    }

private:
    // Turns the elapsed time into alpha. At 0.1 s the fade-in gives 0.1 / 0.2 = 0.5, from 0.2 to
    // 1.7 s the alpha is 1, and at 1.85 s the fade-out gives 0.15 / 0.3 = 0.5. Should the
    // durations be changed so that the fades overlap, the lower value wins.
    void Apply() {
        if (!GroupRef) return;
        float a = 1;
        if (Elapsed < Toast::FadeIn) a = Elapsed / Toast::FadeIn;
        const float outStart = Toast::Duration - Toast::FadeOut;
        if (Elapsed > outStart) a = std::min(a, (Toast::Duration - Elapsed) / Toast::FadeOut);
        GroupRef->Alpha = std::clamp(a, 0.f, 1.f);
    }
};

Ref<ToastView> s_view;

RectTransform* AddRect(const char* name, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    return go->AddComponent<RectTransform>();
}

ToastView* Build() {
    GameObject* root = GameObject::Create("ToastCanvas");
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SortingOrder = Toast::SortingOrder;
    canvas->ScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->ReferenceResolution = {1280, 720};
    canvas->MatchWidthOrHeight = 0.5f;
    // Never in the way of a press: the whole tree is transparent to the pointer.
    auto* group = root->AddComponent<CanvasGroup>();
    group->BlocksRaycasts = false;
    group->Interactable = false;
    group->Alpha = 0;
    auto* view = root->AddComponent<ToastView>();

    RectTransform* safe = AddRect("SafeArea", root->transform());
    safe->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    safe->gameObject()->AddComponent<SafeArea>();

    RectTransform* pill = AddRect("Pill", safe);
    pill->SetLayout({0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {200, 60}, {0, -kTopGap});
    auto* image = pill->gameObject()->AddComponent<Image>();
    image->Shape = ImageShape::RoundedRectangle;
    image->Corners = CornerStyle::Rounded;
    image->Colour = Color(0.11f, 0.11f, 0.12f, 0.88f);
    image->RaycastTarget = false;

    RectTransform* labelRect = AddRect("Label", pill);
    labelRect->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {-2 * kPadX, -2 * kPadY}, {0, 0});
    auto* label = labelRect->gameObject()->AddComponent<Text>();
    label->FontSize = kFontSize;
    label->Alignment = TextAnchor::MiddleCenter;
    label->Wrap = true;
    label->Colour = Color(1, 1, 1, 1);
    label->RaycastTarget = false;

    view->GroupRef = group;
    view->PillObject = pill->gameObject();
    view->PillImage = image;
    view->LabelText = label;
    pill->gameObject()->SetActive(false);

    GameObject::DontDestroyOnLoad(root);
    return view;
}

// Looks up the view without building it, so Hide and the queries create nothing before the first
// Show.
ToastView* View() {
    return s_view.Get();
}

} // namespace

void Toast::Show(std::string_view text) {
    // Tested before Build, which creates game objects and needs a running engine for them.
    if (!Engine::HasCurrent()) {
        Log::Warn("Toast::Show without a running engine; message dropped");
        return;
    }
    if (!s_view) s_view = Build();
    s_view->Begin(text);
}

void Toast::Hide() {
    if (ToastView* v = View()) v->End();
}

bool Toast::IsShowing() {
    ToastView* v = View();
    return v && v->Showing;
}

std::string_view Toast::CurrentText() {
    ToastView* v = View();
    if (!v || !v->Showing || !v->LabelText) return {};
    // The result points into the label's own string, which End clears, so a caller that needs the
    // text for longer must copy it.
    return v->LabelText->Content;
}

GameObject* Toast::CanvasObject() {
    ToastView* v = View();
    return v ? v->gameObject() : nullptr;
}
GameObject* Toast::Pill() {
    ToastView* v = View();
    return v ? v->PillObject.Get() : nullptr;
}
Image* Toast::Background() {
    ToastView* v = View();
    return v ? v->PillImage.Get() : nullptr;
}
Text* Toast::Label() {
    ToastView* v = View();
    return v ? v->LabelText.Get() : nullptr;
}
CanvasGroup* Toast::Group() {
    ToastView* v = View();
    return v ? v->GroupRef.Get() : nullptr;
}

} // namespace bl::svc
