/*
 * Checks which UI object a pointer press reaches and which events it gets from there until the
 * release. The tests lay out images that carry a recording component, feed in presses, moves and
 * releases, let frames deliver them, and compare one shared log with the expected sequence.
 * Because the log keeps the order across objects, it shows both who was told and when. Tests with
 * several phases clear it in between.
 */
#include "engine/ui/EventSystem.h"

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"

namespace bl::test {
namespace {

// Lives outside the fixture so that probes can write to it without knowing the test. It outlasts
// each test, which is why SetUp empties it.
std::vector<std::string> g_log;

// Records every pointer event it receives as "<object>:<event>".
class Probe : public Component,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IBeginDragHandler,
              public IDragHandler,
              public IEndDragHandler {
public:
    void OnPointerDown(const PointerEventData&) override { Log("down"); }
    void OnPointerUp(const PointerEventData&) override { Log("up"); }
    void OnPointerClick(const PointerEventData&) override { Log("click"); }
    void OnBeginDrag(const PointerEventData&) override { Log("begin"); }
    void OnDrag(const PointerEventData& e) override {
        Log("drag");
        // Keeps the latest delta only; a further drag event overwrites it.
        lastDelta = e.Delta;
    }
    void OnEndDrag(const PointerEventData&) override { Log("end"); }
    Vec2 lastDelta{0};

private:
    // Entries are told apart by object name alone, so targets within one test need different
    // names.
    void Log(const char* what) { g_log.push_back(gameObject()->name + ":" + what); }
};

class EventSystemTest : public UiScene {
protected:
    void SetUp() override {
        UiScene::SetUp();
        g_log.clear();
    }
    // Puts the probe on the same object as the image, so a hit on the image finds its handlers
    // without bubbling. With a parent given, the position counts from the parent's centre, as in
    // {0, 0} for a child in the middle.
    Image* Target(const std::string& name, Vec2 c, Vec2 s, Transform* parent = nullptr) {
        Image* img = AddImage(name, c, s, parent);
        img->gameObject()->AddComponent<Probe>();
        return img;
    }
    using Log = std::vector<std::string>;
};

TEST_F(EventSystemTest, TheTopmostTargetTakesThePress) {
    Target("back", {500, 500}, {200, 200});
    Target("front", {550, 500}, {200, 200}); // later sibling: drawn above
    // The back image spans x 400 to 600 and the front one 450 to 650, so 560 lies on both and the
    // later sibling has to win.
    Tap({560, 500});
    EXPECT_EQ(g_log, (Log{"front:down", "front:up", "front:click"}));
    g_log.clear();
    Tap({420, 500}); // only the back one is there
    EXPECT_EQ(g_log, (Log{"back:down", "back:up", "back:click"}));
}

TEST_F(EventSystemTest, HigherSortingOrderCanvasWinsWhateverTheHierarchy) {
    struct Case {
        int otherOrder;
        const char* expected;
    };
    // The two targets cover the same area and are created in the same order in both cases. Only
    // the sorting order differs, so it alone can explain the change of winner.
    for (Case c : {Case{-1, "main:down"}, Case{1, "overlay:down"}}) {
        g_log.clear();
        GameObject* other = GameObject::Create("OtherCanvas");
        other->AddComponent<RectTransform>();
        other->AddComponent<Canvas>()->SortingOrder = c.otherOrder;
        GameObject* mainGo = Target("main", {500, 500}, {200, 200})->gameObject();
        Target("overlay", {500, 500}, {200, 200}, other->transform());
        Down({500, 500});
        Frame();
        // Stops the test here if nothing was logged, since front() on an empty vector is
        // undefined.
        ASSERT_FALSE(g_log.empty());
        EXPECT_EQ(g_log.front(), c.expected);
        Up({500, 500});
        Frame();
        GameObject::Destroy(other);
        GameObject::Destroy(mainGo);
        // Destroyed objects go away at the end of a frame. Without this one, the targets of the
        // first case would still be there when the second is built.
        Frame();
    }
}

TEST_F(EventSystemTest, RaycastTargetOffLetsThePressThrough) {
    Target("below", {500, 500}, {200, 200});
    Image* above = Target("above", {500, 500}, {200, 200});
    above->RaycastTarget = false;
    Tap({500, 500});
    EXPECT_EQ(g_log, (Log{"below:down", "below:up", "below:click"}));
}

TEST_F(EventSystemTest, GroupThatDoesNotBlockRaycastsIsTransparent) {
    Target("below", {500, 500}, {200, 200});
    RectTransform* panel = AddRect("panel", {500, 500}, {400, 400});
    panel->gameObject()->AddComponent<Image>();
    // The flag has to cover the panel's own image as well as the probe inside it; either of them
    // would otherwise take the press before "below" does.
    panel->gameObject()->AddComponent<CanvasGroup>()->BlocksRaycasts = false;
    Target("inside", {0, 0}, {200, 200}, panel);
    Tap({500, 500});
    EXPECT_EQ(g_log, (Log{"below:down", "below:up", "below:click"}));
}

// Differs from a group that lets raycasts through: the press still stops at this subtree, so
// "below" hears nothing, but neither the probe nor the button inside is told.
TEST_F(EventSystemTest, NonInteractableGroupSwallowsPressesOfItsSubtree) {
    Target("below", {500, 500}, {200, 200});
    RectTransform* panel = AddRect("panel", {500, 500}, {400, 400});
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    group->Interactable = false;
    Image* inside = Target("inside", {0, 0}, {200, 200}, panel);
    auto* button = inside->gameObject()->AddComponent<Button>();
    int clicks = 0;
    auto conn = button->OnClick.Connect([&] { ++clicks; });
    Tap({500, 500});
    // The message is evaluated only when the check fails, and then the log has an entry, so
    // front() is never called on an empty vector.
    EXPECT_TRUE(g_log.empty()) << g_log.front();
    EXPECT_EQ(clicks, 0);
    // The button's own Interactable was not touched; the group above is enough to disable it.
    EXPECT_EQ(button->CurrentState(), SelectionState::Disabled);

    // A nested group that ignores its parents is interactable again.
    auto* own = inside->gameObject()->AddComponent<CanvasGroup>();
    own->IgnoreParentGroups = true;
    Frame();
    EXPECT_TRUE(button->IsInteractable());
    EXPECT_EQ(button->CurrentState(), SelectionState::Normal);
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestAncestorWithAHandler) {
    Image* parent = Target("parent", {500, 500}, {300, 300});
    // The child is hit first, being on top. The press and the release both resolve to the parent,
    // which is why the parent gets the click too.
    AddImage("child", {0, 0}, {100, 100}, parent->transform()); // no handler of its own
    Tap({500, 500});
    EXPECT_EQ(g_log, (Log{"parent:down", "parent:up", "parent:click"}));
}

TEST_F(EventSystemTest, MaskClipsThePointerToo) {
    Target("below", {500, 500}, {400, 400});
    // The window spans x 450 to 550, while the content and "below" both reach from 300 to 700. At
    // x = 640 the content's rect is hit but lies outside the window, so the press must fall to
    // "below".
    RectTransform* window = AddRect("window", {500, 500}, {100, 100});
    window->gameObject()->AddComponent<Mask>();
    Target("content", {0, 0}, {400, 400}, window); // sticks out of the mask
    Tap({500, 500});
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.front(), "content:down");
    g_log.clear();
    Tap({640, 500}); // outside the mask, over the content's clipped part
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.front(), "below:down");
}

TEST_F(EventSystemTest, ClickNeedsTheReleaseOverThePressedObject) {
    Target("a", {300, 500}, {200, 200});
    Target("b", {700, 500}, {200, 200});
    Down({300, 500});
    Frame();
    // The 400 unit move is also far past the drag threshold, which is why the log holds begin,
    // drag and end.
    Move({700, 500});
    Frame();
    Up({700, 500});
    Frame();
    // The press ends on "a", no object is clicked; "b" takes no up either.
    EXPECT_EQ(g_log, (Log{"a:down", "a:begin", "a:drag", "a:up", "a:end"}));
}

TEST_F(EventSystemTest, TapWithinOneFrameStillClicks) {
    Target("a", {300, 500}, {200, 200});
    Down({300, 500});
    // Both are injected before a frame runs. Looking only at the pointer's final state would show
    // no press at all, so the press and the release have to be handled one after the other.
    Up({300, 500});
    Frame();
    EXPECT_EQ(g_log, (Log{"a:down", "a:up", "a:click"}));
}

TEST_F(EventSystemTest, DragStartsPastTheThresholdAndReportsDeltas) {
    Image* img = Target("knob", {500, 500}, {300, 300});
    auto* probe = img->gameObject()->GetComponent<Probe>();
    Down({500, 500});
    Frame();
    Move({505, 500}); // below the 10 px threshold
    Frame();
    EXPECT_EQ(g_log, (Log{"knob:down"}));
    Move({530, 480});
    Frame();
    EXPECT_EQ(g_log, (Log{"knob:down", "knob:begin", "knob:drag"}));
    // The delta counts from the previous pointer position (505, 500), not from the press at (500,
    // 500), which would give 30 in x. The small move that started no drag is therefore not added
    // in.
    EXPECT_EQ(probe->lastDelta, Vec2(25, -20));
    Up({530, 480});
    Frame();
    // Released over the same object: still a click, after the up.
    EXPECT_EQ(g_log, (Log{"knob:down", "knob:begin", "knob:drag", "knob:up", "knob:click", "knob:end"}));
}

// A finger that pressed a control and lifts after the control was hidden (a screen
// change under a held finger) still ends its press there, and a hidden control
// takes no new press. Hidden the control itself or an ancestor, the drag ends too.
TEST_F(EventSystemTest, APressEndsWhereItBeganEvenIfThatWasHiddenMeanwhile) {
    struct Case {
        const char* name;
        bool hideParent;
        bool drag;
        Log expected;
    };
    const Case cases[] = {
        {"hidden itself", false, false, {"pad:down", "pad:up"}},
        {"parent hidden", true, false, {"pad:down", "pad:up"}},
        {"dragging", false, true, {"pad:down", "pad:begin", "pad:drag", "pad:up", "pad:end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        GameObject* screen = AddRect("screen", {960, 540}, {1920, 1080})->gameObject();
        // Centred on the screen's centre: (500, 500) on the canvas.
        GameObject* pad = Target("pad", {-460, -40}, {300, 300}, screen->transform())->gameObject();
        Down({500, 500});
        Frame();
        if (c.drag) {
            Move({560, 500});
            Frame();
        }
        (c.hideParent ? screen : pad)->SetActive(false);
        Frame();
        // The pad spans x 350 to 650, so this point is over it: the click is missing because the
        // pad is hidden, not because the finger left. In the cases without a drag the pointer is
        // now 60 units from the press, and still no drag begins on the hidden pad.
        Up({560, 500});
        Frame();
        EXPECT_EQ(g_log, c.expected) << "the release is not lost, and no click on a hidden object";
        g_log.clear();
        Tap({500, 500});
        EXPECT_TRUE(g_log.empty()) << "hidden, it takes no new press";
        // Takes the pad along as its child; the frame after it completes the removal before the
        // next case builds another "pad" in the same place.
        GameObject::Destroy(screen);
        Frame();
    }
}

// A press whose object was destroyed ends quietly (nothing to tell), and the next
// press works as usual.
TEST_F(EventSystemTest, APressOnADestroyedObjectEndsQuietly) {
    GameObject* pad = Target("pad", {500, 500}, {300, 300})->gameObject();
    Down({500, 500});
    Frame();
    GameObject::Destroy(pad);
    // The destruction completes here, so the release below finds a press whose object is gone.
    Frame();
    Up({500, 500});
    Frame();
    EXPECT_EQ(g_log, (Log{"pad:down"}));
    g_log.clear();
    // Sits where the destroyed pad was, so anything left of the old press would show up in this
    // log.
    Target("next", {500, 500}, {300, 300});
    Tap({500, 500});
    EXPECT_EQ(g_log, (Log{"next:down", "next:up", "next:click"}));
}

TEST_F(EventSystemTest, InactiveObjectsAndEmptySpaceTakeNothing) {
    Image* img = Target("hidden", {500, 500}, {200, 200});
    img->gameObject()->SetActive(false);
    Tap({500, 500});
    Tap({1500, 900});
    EXPECT_TRUE(g_log.empty());
    UiRaycastHit hit;
    // Asks the raycast directly too: an empty log alone could also mean that something was hit but
    // had no handler.
    EXPECT_FALSE(EventSystem::Current().Raycast({500, 500}, hit));
}

TEST_F(EventSystemTest, RoundImagesOnlyTakePressesInsideTheirOutline) {
    Image* img = Target("round", {500, 500}, {200, 200});
    img->Shape = ImageShape::Circle;
    // The circle has radius 100. This point is 90 off in both axes, about 127 from the centre; the
    // next one is 60 off in both, about 85, and so inside.
    Tap({590, 590}); // in the rect's corner, outside the circle
    EXPECT_TRUE(g_log.empty());
    Tap({560, 560});
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.front(), "round:down");
}

} // namespace
} // namespace bl::test
