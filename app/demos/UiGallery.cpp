/*
 * Builds a scene that shows the UI widgets side by side over a small 3D view, so that drawing,
 * layout, animation and tweens can be checked in one picture. BuildUiGallery makes the 3D part,
 * then a canvas with a safe-area root, and passes that root to one builder per group of widgets.
 * The builders place everything through Rect, directly or by way of Label and Img, and Rect picks
 * its coordinate system by looking at the parent. Most of the content is fixed once built; the
 * draw-call label, the spinner, the countdown ring and the sparks go on changing.
 */
#include "demos/UiGallery.h"

#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiTweens.h"

namespace bl {

namespace {

namespace L = UiGalleryLayout;

// Shows the UI's draw calls; the label is rewritten only when the number changes.
class GalleryStats : public Behaviour {
public:
    Ref<Text> Label;

protected:
    // Without a UI system the count is taken as 0, so the label still gets a text.
    void Update() override {
        auto* ui = Engine::Current().FindSystem<UISystem>();
        const int calls = ui ? ui->LastDrawCalls() : 0;
        // A missing label returns before m_shown is stored, so the number is still written once a
        // label is there.
        if (calls == m_shown || !Label) return;
        m_shown = calls;
        Label->SetText("UI draw calls: " + std::to_string(calls));
    }

private:
    // No real count is -1, so the first update with a label always writes it.
    int m_shown = -1;
};

// Under the safe-area root, `centre` is given in 1920x1080 layout units from the
// lower-left, but widgets hang from the top-left corner, so a wider or shorter
// screen keeps the top rows in view; under any other parent it is relative to the
// parent's centre.
RectTransform* Rect(const std::string& name, Transform* parent, Vec2 centre, Vec2 size) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    // The choice depends on the SafeArea component itself, not on a name, so the parent must
    // already have it when its widgets are made.
    const bool top = parent->gameObject()->GetComponent<SafeArea>() != nullptr;
    rt->SetAnchorMin(top ? Vec2(0, 1) : Vec2(0.5f));
    rt->SetAnchorMax(top ? Vec2(0, 1) : Vec2(0.5f));
    rt->SetSizeDelta(size);
    // Turns a height measured from the bottom of a 1080-unit layout into an offset from the top:
    // centre (1640, 760) becomes (1640, -320), which is 320 units below the top edge.
    rt->SetAnchoredPosition(top ? centre - Vec2(0, 1080) : centre);
    return rt;
}

Text* Label(const std::string& name, Transform* parent, Vec2 centre, Vec2 size, const std::string& text,
            float fontSize, TextAnchor align = TextAnchor::MiddleCenter, Color color = Colors::White) {
    auto* t = Rect(name, parent, centre, size)->gameObject()->AddComponent<Text>();
    t->SetText(text);
    t->FontSize = fontSize;
    t->Alignment = align;
    t->Colour = color;
    // Labels lie on top of buttons and panels; without raycasts they cannot take the pointer from
    // what is beneath them.
    t->RaycastTarget = false;
    return t;
}

Image* Img(const std::string& name, Transform* parent, Vec2 centre, Vec2 size, Color color) {
    auto* img = Rect(name, parent, centre, size)->gameObject()->AddComponent<Image>();
    img->Colour = color;
    return img;
}

// Shows the five button states at once by forcing one on each button. All five get the same colour
// set, so the differences on screen come from the state alone.
void BuildButtons(Transform* root) {
    const char* names[] = {"Normal", "Highlighted", "Pressed", "Selected", "Disabled"};
    for (int i = 0; i < 5; ++i) {
        Image* img =
            Img(std::string("Button") + names[i], root, {L::ButtonX0 + L::ButtonDx * float(i), L::ButtonRowY},
                {L::ButtonW, L::ButtonH}, Colors::White);
        img->Shape = ImageShape::RoundedRectangle;
        img->CornerRadius = 18;
        auto* b = img->gameObject()->AddComponent<Button>();
        b->Colors.NormalColor = Color(0.25f, 0.55f, 0.95f, 1);
        b->Colors.HighlightedColor = Color(1.0f, 0.8f, 0.2f, 1);
        b->Colors.PressedColor = Color(0.9f, 0.3f, 0.2f, 1);
        b->Colors.SelectedColor = Color(0.3f, 0.85f, 0.45f, 1);
        b->Colors.DisabledColor = Color(0.55f, 0.55f, 0.55f, 0.6f);
        // The index is cast straight to the enum, so `names` must stay in the order of
        // SelectionState or the captions will not match the states shown.
        b->ForceState(static_cast<SelectionState>(i));
        Label("Label", img->transform(), {0, 0}, {L::ButtonW, L::ButtonH}, names[i], 28,
              TextAnchor::MiddleCenter, Color(0.05f, 0.05f, 0.1f, 1));
    }
}

// One row of images at a common height, with x positions chosen by hand. The plain sprite, the
// round sprite and the masked picture share one checker texture, which makes cropping and
// stretching easy to see.
void BuildShapes(Transform* root, const TexturePtr& checker) {
    const float y = L::ShapeRowY;
    Label("ShapesCaption", root, {330, y + 95}, {600, 40}, "Shapes and sprites", 28, TextAnchor::MiddleLeft);
    Image* sprite = Img("Sprite", root, {110, y}, {140, 140}, Colors::White);
    sprite->Sprite = checker;
    Image* rounded = Img("Rounded", root, {270, y}, {140, 140}, Color(0.95f, 0.5f, 0.2f, 1));
    rounded->Shape = ImageShape::RoundedRectangle;
    rounded->CornerRadius = 30;
    Image* pill = Img("Pill", root, {460, y}, {200, 90}, Color(0.6f, 0.4f, 0.95f, 1));
    pill->Shape = ImageShape::RoundedRectangle;
    // Sets a corner style and no radius, unlike the box before it, which sets CornerRadius.
    pill->Corners = CornerStyle::Rounded;
    Image* circle = Img("Circle", root, {650, y}, {140, 140}, Color(0.2f, 0.8f, 0.6f, 1));
    circle->Shape = ImageShape::Circle;
    Image* ring = Img("Ring", root, {810, y}, {140, 140}, Color(1, 0.85f, 0.2f, 1));
    ring->Shape = ImageShape::Ring;
    ring->Thickness = 18;
    Image* roundSprite = Img("RoundSprite", root, {970, y}, {140, 140}, Colors::White);
    roundSprite->Sprite = checker;
    roundSprite->Shape = ImageShape::Circle;
    // A masked minimap-like window: a large picture clipped to a small frame.
    Image* frame = Img("MaskFrame", root, {1130, y}, {140, 140}, Color(0.1f, 0.1f, 0.15f, 1));
    frame->gameObject()->AddComponent<Mask>();
    // The picture is 320 square and shifted by (30, -20), so it reaches from -130 to 190 across
    // and from -180 to 140 up. The frame needs only -70 to 70 each way, so it is filled completely
    // and the mask cuts every side.
    Image* big = Img("Masked", frame->transform(), {30, -20}, {320, 320}, Colors::White);
    big->Sprite = checker;
}

// Hands the countdown ring back through `tweened`, because its fill is animated by the caller once
// all widgets exist.
void BuildFills(Transform* root, Image*& tweened) {
    const float y = L::FillRowY;
    Label("FillsCaption", root, {330, y + 95}, {600, 40}, "Fills", 28, TextAnchor::MiddleLeft);
    Image* back = Img("BarBack", root, {190, y + 30}, {300, 36}, Color(1, 1, 1, 0.2f));
    back->Shape = ImageShape::RoundedRectangle;
    back->Corners = CornerStyle::Rounded;
    // Has the same centre and size as the track behind it: at 0.6 the bar covers 180 of the 300
    // units, and the track shows in the other 120.
    Image* bar = Img("BarLeft", root, {190, y + 30}, {300, 36}, Color(0.3f, 0.9f, 0.4f, 1));
    bar->Type = ImageType::Filled;
    bar->Method = FillMethod::Horizontal;
    bar->FillAmount = 0.6f;
    bar->Shape = ImageShape::RoundedRectangle;
    bar->Corners = CornerStyle::Rounded;
    Image* barRight = Img("BarRight", root, {190, y - 30}, {300, 36}, Color(0.95f, 0.4f, 0.3f, 1));
    barRight->Type = ImageType::Filled;
    barRight->Method = FillMethod::Horizontal;
    // Fills from the right edge, so 0.4 covers the right-hand 120 of 300 units.
    barRight->Origin = int(OriginHorizontal::Right);
    barRight->FillAmount = 0.4f;

    struct Radial {
        const char* name;
        float x;
        FillOrigin origin;
        bool clockwise;
        float amount;
        ImageShape shape;
        Color color;
    };
    // Varies start side, direction, amount and shape together. The centres are 160 apart and the
    // images 130 wide, which leaves a gap of 30.
    const Radial radials[] = {
        {"RadialTop", 440, FillOrigin::Top, true, 0.7f, ImageShape::Rectangle, Color(0.3f, 0.6f, 1, 1)},
        {"RadialBottom", 600, FillOrigin::Bottom, false, 0.3f, ImageShape::Circle, Color(1, 0.6f, 0.2f, 1)},
        {"RadialLeft", 760, FillOrigin::Left, true, 0.55f, ImageShape::Circle, Color(0.8f, 0.3f, 0.9f, 1)},
        {"RadialRight", 920, FillOrigin::Right, true, 0.85f, ImageShape::Ring, Color(0.2f, 0.9f, 0.9f, 1)},
    };
    for (const Radial& r : radials) {
        Image* img = Img(r.name, root, {r.x, y}, {130, 130}, r.color);
        img->Type = ImageType::Filled;
        img->Method = FillMethod::Radial360;
        // Origin is a plain int shared by the fill methods: the radial fills store a FillOrigin in
        // it, the horizontal bar an OriginHorizontal, so it has to be read together with Method.
        img->Origin = int(r.origin);
        img->Clockwise = r.clockwise;
        img->FillAmount = r.amount;
        img->Shape = r.shape;
        img->Thickness = 22;
    }
    // The countdown look: a ring emptied by a running tween.
    Image* ringBack = Img("CountdownBack", root, {1080, y}, {130, 130}, Color(1, 1, 1, 0.15f));
    ringBack->Shape = ImageShape::Ring;
    ringBack->Thickness = 14;
    // Lies exactly over the faint ring and uses the same thickness, so the part that the tween
    // empties shows the faint ring instead of nothing.
    tweened = Img("Countdown", root, {1080, y}, {130, 130}, Color(1, 0.9f, 0.3f, 1));
    tweened->Type = ImageType::Filled;
    tweened->Method = FillMethod::Radial360;
    tweened->Origin = int(FillOrigin::Top);
    tweened->Shape = ImageShape::Ring;
    tweened->Thickness = 14;
    Label("CountdownDigit", tweened->transform(), {0, 0}, {130, 130}, "5", 56);
}

void BuildTexts(Transform* root) {
    const float y = L::TextRowY;
    Label("TextsCaption", root, {330, y + 140}, {600, 40}, "Texts", 28, TextAnchor::MiddleLeft);
    const float sizes[] = {18, 28, 40, 60};
    float x = 40;
    for (float s : sizes) {
        Label("Size" + std::to_string(int(s)), root, {x + 90, y + 70}, {220, 80},
              std::to_string(int(s)) + "px", s, TextAnchor::LowerLeft);
        // Larger text gets a wider step: x runs 40, 217, 409, 619 for the sizes 18, 28, 40 and 60.
        // The 220-wide boxes overlap, but the texts are short and start at the left edge of their
        // boxes.
        x += 150 + s * 1.5f;
    }
    Text* bold = Label("Bold", root, {1000, y + 85}, {400, 60}, "LEVEL 12", 48, TextAnchor::MiddleLeft,
                       Color(1, 0.85f, 0.25f, 1));
    bold->Style = FontStyle::Bold;

    // Nine alignments inside one framed box.
    Image* box = Img("AlignBox", root, {240, y - 120}, {420, 210}, Color(1, 1, 1, 0.12f));
    const char* names[] = {"UL", "UC", "UR", "ML", "MC", "MR", "LL", "LC", "LR"};
    for (int a = 0; a < 9; ++a) {
        // All nine labels fill the same 400 by 190 box, so alignment alone keeps them apart. The
        // index is cast to TextAnchor, so `names` must follow the enum's order: upper, middle,
        // lower, each from left to right.
        Text* t = Label(std::string("Align") + names[a], box->transform(), {0, 0}, {400, 190}, names[a], 30,
                        static_cast<TextAnchor>(a));
        t->Colour = Color(0.8f, 0.95f, 1, 1);
    }
    Image* para = Img("ParagraphBox", root, {740, y - 120}, {520, 210}, Color(0, 0, 0, 0.35f));
    Label("Paragraph", para->transform(), {0, 0}, {500, 190},
          "Wrapped text breaks at spaces to stay inside its box; a very long word like "
          "Donaudampfschifffahrt is split between letters when it must.",
          26, TextAnchor::UpperLeft);
    Image* fit = Img("BestFitBox", root, {1150, y - 120}, {260, 110}, Color(0, 0, 0, 0.35f));
    Text* fitText =
        Label("BestFit", fit->transform(), {0, 0}, {240, 100}, "Best fit shrinks this caption to fit", 80,
              TextAnchor::MiddleCenter, Color(0.6f, 1, 0.6f, 1));
    // The asked size of 80 is also the maximum, so the fit can only shrink the text, down to 10 at
    // the least.
    fitText->BestFit = true;
    fitText->MinSize = 10;
    fitText->MaxSize = 80;
}

void BuildAnimator(Transform* root) {
    // A star-like square spun and pulsed by an animator clip.
    Image* spinner = Img("Spinner", root, {1290, L::FillRowY}, {90, 90}, Color(0.95f, 0.35f, 0.6f, 1));
    spinner->Shape = ImageShape::RoundedRectangle;
    spinner->CornerRadius = 16;
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Spin";
    clip->wrap = ClipWrap::Loop;
    // The empty path addresses the object that holds the animator. A full turn of -360 degrees
    // ends in the pose it began with, so the two-second loop has no visible jump; the scale and
    // alpha curves likewise end on their first value.
    clip->AddCurve("", "localEulerAngles.z", {{0, 0}, {2, -360}});
    clip->AddCurve("", "localScale.x", {{0, 1}, {1, 1.25f}, {2, 1}});
    clip->AddCurve("", "localScale.y", {{0, 1}, {1, 1.25f}, {2, 1}});
    clip->AddCurve("", "alpha", {{0, 1}, {1, 0.5f}, {2, 1}});
    // Called after the last AddCurve, so the length takes in every curve; their last keys are all
    // at 2 seconds.
    clip->RecomputeLength();
    auto controller = std::make_shared<AnimatorController>();
    AnimatorLayerDef layer;
    layer.name = "Base";
    // The state's name is the one Play is given below, so the two strings must stay equal.
    layer.states.push_back({"Spin", clip, 1});
    controller->layers.push_back(layer);
    auto* animator = spinner->gameObject()->AddComponent<Animator>();
    animator->SetController(controller);
    animator->Play("Spin", 0, 0);
    Label("SpinnerCaption", root, {1290, L::FillRowY - 80}, {200, 40}, "animator", 22);
}

// Builds what lies behind the widgets: camera, light, ground, a box standing in for the bus, and
// sparks above it. It depends on nothing in the canvas.
void Build3D(Scene& scene) {
    GameObject* cam = GameObject::Create("Main Camera", &scene);
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<Camera>();
    camera->BackgroundColor = Color(0.18f, 0.22f, 0.3f, 1);
    camera->FieldOfView = 50;
    // The camera looks left of and above the bus, so the bus shows in the lower
    // right, where the widgets leave room (screen right is world -X here).
    cam->transform()->SetPosition({1.0f, 5.5f, -9});
    cam->transform()->LookAt({4.2f, 2.6f, 0});

    GameObject* sun = GameObject::Create("Sun", &scene);
    sun->AddComponent<Light>()->ShadowStrength = 0.8f;
    sun->transform()->SetEulerAngles({50, -30, 0});

    GameObject* ground = GameObject::Create("Ground", &scene);
    auto* groundMesh = ground->AddComponent<MeshRenderer>();
    groundMesh->SetPrimitive("Plane");
    groundMesh->SetSize({30, 1, 30});
    groundMesh->SetFileColor(Color(0.45f, 0.5f, 0.45f, 1));

    GameObject* box = GameObject::Create("Bus", &scene);
    auto* boxMesh = box->AddComponent<MeshRenderer>();
    boxMesh->SetPrimitive("RoundedBox");
    boxMesh->SetSize({1.6f, 1.4f, 3.2f});
    boxMesh->SetFileColor(Color(0.95f, 0.75f, 0.15f, 1));
    // Half of the 1.4 height, so the box stands on the ground at y = 0.
    box->transform()->SetPosition({0, 0.7f, 0});
    box->transform()->SetEulerAngles({0, 35, 0});

    GameObject* fx = GameObject::Create("Sparks", &scene);
    // The box ends at 1.4, so the sparks start 0.2 above its roof.
    fx->transform()->SetPosition({0, 1.6f, 0});
    // Turns the local forward axis (+Z) to point straight up.
    fx->transform()->SetEulerAngles({-90, 0, 0});
    auto* ps = fx->AddComponent<ParticleSystem>();
    // Starts from a copy of the current settings, so whatever is not named below keeps its value;
    // the changes reach the system only through SetSettings.
    ParticleSettings s = ps->CopySettings();
    s.EmissionRate = 40;
    s.StartSpeed = {2.5f, 4};
    s.StartSize = {0.15f, 0.3f};
    s.StartLifetime = {0.8f, 1.4f};
    s.GravityModifier = 0.4f;
    s.ConeAngle = 30;
    s.StartColor = Color(1, 0.7f, 0.3f, 1);
    s.EndSizeScale = 0.2f;
    ps->SetSettings(s);
    ps->Play();
}

} // namespace

LoadResult BuildUiGallery(Scene& scene) {
    Build3D(scene);

    GameObject* canvasGo = GameObject::Create("Canvas", &scene);
    canvasGo->AddComponent<RectTransform>();
    auto* canvas = canvasGo->AddComponent<Canvas>();
    // Landscape phones differ mostly in width: keep the height, so rows never overlap.
    canvas->MatchWidthOrHeight = 1;
    GameObject* safe = GameObject::Create("SafeArea", canvasGo->transform());
    safe->AddComponent<RectTransform>();
    // Must be added before any widget is made under this root: Rect looks for it to choose
    // top-left anchoring, and without it would place the widgets relative to the centre.
    safe->AddComponent<SafeArea>();
    Transform* root = safe->transform();

    Label("Title", root, {400, L::TitleY}, {760, 60}, "Busline UI gallery", 44, TextAnchor::MiddleLeft)
        ->Style = FontStyle::Bold;
    // Starts empty; GalleryStats fills it on its first update.
    Text* stats = Label("Stats", root, {1700, L::TitleY}, {400, 50}, "", 24, TextAnchor::MiddleRight,
                        Color(0.8f, 0.8f, 0.8f, 1));
    // The behaviour sits on an object of its own, also called "Stats", and reaches the text
    // through its Label reference, not by name.
    GameObject::Create("Stats", root)->AddComponent<GalleryStats>()->Label = stats;

    const TexturePtr checker =
        Texture::Checker(64, 4, Color(0.95f, 0.95f, 0.95f, 1), Color(0.2f, 0.45f, 0.85f, 1));
    BuildButtons(root);
    BuildShapes(root, checker);
    // Filled in by BuildFills and used without a check further down, so that function has to
    // assign it.
    Image* countdown = nullptr;
    BuildFills(root, countdown);
    BuildTexts(root);
    BuildAnimator(root);

    // A half-transparent group: everything under it is drawn at 50 %.
    Image* groupPanel = Img("GroupPanel", root, {1640, 760}, {420, 160}, Color(0.1f, 0.6f, 0.9f, 1));
    groupPanel->Shape = ImageShape::RoundedRectangle;
    groupPanel->CornerRadius = 24;
    // The group sits on the panel itself, so both the panel and the label made under it are faded.
    groupPanel->gameObject()->AddComponent<CanvasGroup>()->Alpha = 0.5f;
    Label("GroupLabel", groupPanel->transform(), {0, 0}, {400, 150}, "CanvasGroup alpha 0.5", 30);

    // The running tween: the countdown ring empties and refills, on and on.
    countdown->FillAmount = 1;
    // The fill was set to 1 just above, so the tween runs from full to empty in 2.5 seconds. Yoyo
    // plays it backwards on the next loop, which makes a whole cycle 5 seconds, and -1 repeats it
    // without end.
    UiTweens::Fill(countdown, 0, 2.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    return {};
}

// Makes the gallery available under the scene name "UiGallery"; nothing is built until that scene
// is loaded.
void RegisterUiGalleryScene() {
    SceneManager::RegisterBuilder("UiGallery", BuildUiGallery);
}

} // namespace bl
