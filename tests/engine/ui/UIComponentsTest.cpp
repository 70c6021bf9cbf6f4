/*
 * Checks that UI components can be built from scene JSON, that button actions named in the data
 * reach component methods, and that both survive copying. The suite registers the component types
 * and the callable methods once; each test then builds a scene from text or creates objects
 * directly and reads the resulting components back. Errors in the data come back in the load
 * result with the path to the faulty entry, while an action that cannot be carried out fails when
 * it is invoked and writes to the log.
 */
#include "engine/ui/UIComponents.h"

#include "UiTestScene.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace bl::test {
namespace {

// Target for the button actions: its count shows which methods ran and with what argument.
class Counter : public Component {
public:
    void Bump() { ++count; }
    void Add(int n) { count += n; }
    int count = 0;
};

class UIComponentsTest : public UiScene {
protected:
    static void SetUpTestSuite() {
        RegisterUIComponents(ComponentRegistry::Get());
        ComponentRegistry::Get().Register<Counter>("Counter");
        // Data files name an action as "Counter.Bump", so the component and the method are
        // registered under separate names that are joined by a dot there.
        UiActions::Register<Counter>("Counter", "Bump", &Counter::Bump);
        UiActions::Register<Counter>("Counter", "Add", &Counter::Add);
    }
    // Parses the text and builds it into a new scene. Faults in the components are returned in the
    // result, so a test has to check it before using the objects.
    LoadResult Build(const char* text) {
        scene = engine.CreateScene("ui-json");
        return SceneFormat::BuildScene(Json::parse(text), "ui.json", *scene);
    }
    Scene* scene = nullptr;
};

TEST_F(UIComponentsTest, ScreensBuildFromSceneFiles) {
    const LoadResult r = Build(R"({"objects": [
      {"name": "Root", "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 3,
                                       "matchWidthOrHeight": 1}],
       "children": [
         {"name": "Logic", "components": [{"type": "Counter"}]},
         {"name": "Panel",
          "components": [{"type": "RectTransform", "pivot": [0, 1], "anchorMin": [0, 0], "anchorMax": [1, 1],
                          "offsetMin": [10, 20], "offsetMax": [-30, -40]},
                         {"type": "Image", "color": "#FF000080"}],
          "children": [
            {"name": "Bar", "components": [
               {"type": "RectTransform", "sizeDelta": [300, 40], "anchoredPosition": [5, 6]},
               {"type": "Image", "imageType": 1, "fillMethod": 0, "fillOrigin": 1, "fillAmount": 0.25,
                "shape": 1, "cornerStyle": 1}]},
            {"name": "Go", "components": [
               {"type": "RectTransform"}, {"type": "Image"},
               {"type": "Button", "colors": {"pressed": "#336699", "fade": 0.3},
                "onClick": [{"target": "Root/Logic", "method": "Counter.Bump"},
                            {"target": "Root/Logic", "method": "Counter.Add", "arg": 10}]}],
             "children": [{"name": "Label", "components": [
               {"type": "RectTransform"}, {"type": "Text", "text": "GO", "fontSize": 44, "alignment": 4,
                "fontStyle": 1}]}]}
          ]}
       ]}]})");
    ASSERT_TRUE(r.Ok()) << r.ToString();

    GameObject* root = GameObject::Find("Root");
    ASSERT_TRUE(root);
    auto* c = root->GetComponent<Canvas>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->SortingOrder, 3);
    // The canvas gets its size in a frame, and the stretched panel's width is derived from that.
    Frame();
    auto* panel = dynamic_cast<RectTransform*>(GameObject::Find("Root/Panel")->transform());
    ASSERT_TRUE(panel);
    // Offsets are applied after the pivot and anchors whatever the key order.
    EXPECT_EQ(panel->OffsetMin(), Vec2(10, 20));
    EXPECT_EQ(panel->OffsetMax(), Vec2(-30, -40));
    EXPECT_NEAR(panel->Rect().Width, 1920 - 40, 1e-3f);
    // The last two hex digits are the alpha: 0x80 is 128, so about half opaque.
    EXPECT_NEAR(panel->GetComponent<Image>()->Colour.a, 128.f / 255.f, 1e-3f);

    auto* bar = GameObject::Find("Root/Panel/Bar");
    auto* barRt = dynamic_cast<RectTransform*>(bar->transform());
    EXPECT_EQ(barRt->AnchoredPosition(), Vec2(5, 6));
    auto* img = bar->GetComponent<Image>();
    EXPECT_EQ(img->Type, ImageType::Filled);
    EXPECT_EQ(img->Method, FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(img->FillAmount, 0.25f);
    // The radius is half the bar's height of 40, its shorter side.
    EXPECT_FLOAT_EQ(img->EffectiveCornerRadius(), 20);

    auto* button = GameObject::Find("Root/Panel/Go")->GetComponent<Button>();
    ASSERT_TRUE(button);
    EXPECT_FLOAT_EQ(button->Colors.FadeDuration, 0.3f);
    EXPECT_NEAR(button->Colors.PressedColor.b, 0x99 / 255.f, 1e-3f);
    button->Press();
    // Both actions must have run: Bump adds 1 and Add passes on its argument 10.
    EXPECT_EQ(GameObject::Find("Root/Logic")->GetComponent<Counter>()->count, 11);

    auto* label = GameObject::Find("Root/Panel/Go/Label")->GetComponent<Text>();
    EXPECT_EQ(label->Content, "GO");
    EXPECT_EQ(label->Style, FontStyle::Bold);
    EXPECT_EQ(label->Alignment, TextAnchor::MiddleCenter);
}

TEST_F(UIComponentsTest, BadActionsAreReportedWithTheirPath) {
    const LoadResult r = Build(R"({"objects": [{"name": "B", "components": [
        {"type": "RectTransform"}, {"type": "Button", "onClick": [{"method": "NoDot"}],
         "colors": {"hover": "#fff"}}]}]})");
    // One error for the method without a dot and one for the unknown colour key, so loading goes
    // on after the first fault and reports both.
    ASSERT_EQ(r.errors.size(), 2u) << r.ToString();
    EXPECT_NE(r.ToString().find("onClick/0/method"), std::string::npos) << r.ToString();
    EXPECT_NE(r.ToString().find("colors/hover"), std::string::npos) << r.ToString();
}

TEST_F(UIComponentsTest, UnknownMethodIsLoggedWhenInvoked) {
    LogCapture log;
    GameObject* go = GameObject::Create("Lonely", canvasRect);
    // This name was not registered, so the lookup fails before the target's components matter.
    UiAction a{go, "Counter.Nope", 0};
    EXPECT_FALSE(a.Invoke());
    EXPECT_TRUE(log.Contains("Counter.Nope"));
    UiAction b{go, "Counter.Bump", 0}; // registered, but the object has no Counter
    EXPECT_FALSE(b.Invoke());
    EXPECT_TRUE(log.Contains("no component"));
}

TEST_F(UIComponentsTest, InstantiateCopiesTheRectLayout) {
    RectTransform* rt = AddRect("card", {400, 300}, {120, 80});
    rt->SetPivot({0, 1});
    rt->gameObject()->AddComponent<Image>()->FillAmount = 0.5f;
    GameObject* copy = GameObject::Instantiate(rt->gameObject(), canvasRect);
    auto* crt = dynamic_cast<RectTransform*>(copy->transform());
    ASSERT_TRUE(crt);
    EXPECT_EQ(crt->Pivot(), Vec2(0, 1));
    EXPECT_EQ(crt->SizeDelta(), Vec2(120, 80));
    // Compared with the source, not with a literal, since what counts is that the copy matches its
    // original after the pivot change.
    EXPECT_EQ(crt->AnchoredPosition(), rt->AnchoredPosition());
    EXPECT_FLOAT_EQ(copy->GetComponent<Image>()->FillAmount, 0.5f);
}

TEST_F(UIComponentsTest, CopiedButtonsCallIntoTheCopy) {
    const LoadResult r = Build(R"({"objects": [{"name": "Card", "components": [{"type": "RectTransform"},
        {"type": "Counter"}, {"type": "Image"},
        {"type": "Button", "targetGraphic": ".", "onClick": [{"target": ".", "method": "Counter.Bump"}]}]}]})");
    ASSERT_TRUE(r.Ok()) << r.ToString();
    GameObject* original = GameObject::Find("Card");
    // The "." in the data means the button's own object. In the copy, the action and the target
    // graphic must therefore point at the copy's components; if they still held the original's,
    // pressing the copy would raise the wrong counter.
    GameObject* copy = GameObject::Instantiate(original);
    copy->GetComponent<Button>()->Press();
    EXPECT_EQ(copy->GetComponent<Counter>()->count, 1);
    // Checked as well as the copy's count, because an action that reached both objects would pass
    // the line above.
    EXPECT_EQ(original->GetComponent<Counter>()->count, 0);
    EXPECT_EQ(copy->GetComponent<Button>()->TargetGraphic.Get(), copy->GetComponent<Image>());
}

} // namespace
} // namespace bl::test
