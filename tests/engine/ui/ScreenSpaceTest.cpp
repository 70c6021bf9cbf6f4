#include "engine/ui/ScreenSpace.h"

#include "UiTestScene.h"

namespace bl::test {
namespace {

class ScreenSpaceTest : public UiScene {
protected:
    void SetUp() override {
        UiScene::SetUp();
        // The window reports another size than the UI lays out for: the conversion
        // must use the UI's height, or presses land off the widgets.
        Input::InjectResize(1280, 720);
    }
};

TEST_F(ScreenSpaceTest, CornerPixelsMapToTheUiCornersAndBack) {
    struct Case {
        Vec2 pointerPx, ui;
    };
    const Case cases[] = {
        {{0, 0}, {0, float(H)}},               // top-left pixel: the top of UI space
        {{0, float(H)}, {0, 0}},               // bottom-left
        {{float(W), 0}, {float(W), float(H)}}, // top-right
        {{300, 200}, {300, float(H) - 200}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointerToUiScreen(c.pointerPx), c.ui) << c.pointerPx.x << "," << c.pointerPx.y;
        EXPECT_EQ(UiScreenToPointer(c.ui), c.pointerPx) << c.ui.x << "," << c.ui.y;
        EXPECT_EQ(UiScreenToPointer(PointerToUiScreen(c.pointerPx)), c.pointerPx);
    }
}

TEST_F(ScreenSpaceTest, AListedPointerReadsInUiSpace) {
    Vec2 ui(-1);
    EXPECT_FALSE(PointerUiPosition(3, ui)) << "no such pointer yet";
    EXPECT_EQ(ui, Vec2(-1)) << "left untouched when the pointer is not listed";

    Input::InjectPointerDown(3, 0, 0);
    Frame();
    ASSERT_TRUE(PointerUiPosition(3, ui));
    EXPECT_EQ(ui, Vec2(0, float(H)));

    Input::InjectPointerUp(3, 0, 0);
    Frame();
    EXPECT_TRUE(PointerUiPosition(3, ui)) << "still listed in the frame it was released";
    Frame();
    EXPECT_FALSE(PointerUiPosition(3, ui));
}

TEST_F(ScreenSpaceTest, ADragUpAndRightOnScreenIsUpAndRightInUiSpace) {
    // Finger moves right and towards the top of the screen: pointer x grows, y shrinks.
    Input::InjectPointerDown(1, 900, 600);
    Frame();
    Vec2 start, end;
    ASSERT_TRUE(PointerUiPosition(1, start));
    Input::InjectPointerMove(1, 960, 520);
    Frame();
    ASSERT_TRUE(PointerUiPosition(1, end));
    EXPECT_EQ(end - start, Vec2(60, 80));

    // The other way: a UI drag right and up is pointer pixels right and with y falling.
    const Vec2 a = UiScreenToPointer({100, 100}), b = UiScreenToPointer({150, 130});
    EXPECT_EQ(b - a, Vec2(50, -30));
}

// The event system's drag deltas are in UI space too: the raw pixels go in here,
// not through the helpers that convert, so a flip on both sides cannot hide.
class DragProbe : public Component, public IDragHandler, public IBeginDragHandler {
public:
    void OnBeginDrag(const PointerEventData&) override {}
    void OnDrag(const PointerEventData& e) override {
        total += e.Delta;
        position = e.Position;
    }
    Vec2 total{0}, position{0};
};

TEST_F(ScreenSpaceTest, EventSystemDragsFollowTheSameConversion) {
    Image* knob = AddImage("knob", {500, 500}, {200, 200});
    auto* probe = knob->gameObject()->AddComponent<DragProbe>();
    Input::InjectPointerDown(1, 500, float(H) - 500);
    Frame();
    Input::InjectPointerMove(1, 540, float(H) - 530); // right and up on screen
    Frame();
    EXPECT_EQ(probe->total, Vec2(40, 30));
    EXPECT_EQ(probe->position, PointerToUiScreen({540, float(H) - 530}));
    EXPECT_EQ(EventSystem::Current().ToScreenPoint({540, 10}), PointerToUiScreen({540, 10}));
    Input::InjectPointerUp(1, 540, float(H) - 530);
    Frame();
}

} // namespace
} // namespace bl::test
