/*
 * Checks the arithmetic that turns anchors, pivot, offsets and size into a rectangle, and the way
 * back from a screen point to a rect's own coordinates. Rects are placed on the test canvas or
 * under a parent of known size, and the results are read in two spaces: Rect() relative to the
 * rect's own pivot, LocalPosition() relative to the parent's. Y grows upwards throughout, so the
 * lower-left corner is the minimum.
 */
#include "engine/ui/RectTransform.h"

#include "UiTestScene.h"

namespace bl::test {
namespace {

using RectTransformTest = UiScene;

// X and Y are the lower-left corner as seen from the rect's own pivot, so they are negative unless
// the pivot lies on that edge.
void ExpectRect(const UiRect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.X, x, 1e-3f);
    EXPECT_NEAR(r.Y, y, 1e-3f);
    EXPECT_NEAR(r.Width, w, 1e-3f);
    EXPECT_NEAR(r.Height, h, 1e-3f);
}

// Lower-left corner of a rect in its parent's space (the parent's pivot at its centre).
Vec2 CornerInParent(const RectTransform& rt) {
    // The pivot's place in the parent plus the corner's offset from that pivot. The plain sum
    // holds only for a child that is neither turned nor scaled.
    return Vec2(rt.LocalPosition()) + rt.Rect().Min();
}

TEST_F(RectTransformTest, RectFollowsAnchorsPivotAndOffsets) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
        UiRect expectLocal; // relative to its own pivot
        Vec2 expectCorner;  // lower-left corner relative to the 400x200 parent's centre
    };
    // The size is the anchor span times the parent's size plus sizeDelta: stretched with margins,
    // 400 - 40 = 360 by 200 - 20 = 180. The pivot lies at the anchor plus the anchored position:
    // for the top-right case (200, 100) + (-10, -5) = (190, 95), and taking off the 100x50 size
    // leaves the corner at (90, 45).
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {0, 0},
         {-50, -25, 100, 50},
         {-50, -25}},
        {"lower-left anchor, pivot corner",
         {0, 0},
         {0, 0},
         {0, 0},
         {100, 50},
         {10, 20},
         {0, 0, 100, 50},
         {-190, -80}},
        {"top-right anchor, pivot top-right",
         {1, 1},
         {1, 1},
         {1, 1},
         {100, 50},
         {-10, -5},
         {-100, -50, 100, 50},
         {90, 45}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-40, -20},
         {0, 0},
         {-180, -90, 360, 180},
         {-180, -90}},
        {"horizontal stretch, bottom band",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 30},
         {0, 5},
         {-200, 0, 400, 30},
         {-200, -95}},
    };
    RectTransform* parent = AddRect("parent", {960, 540}, {400, 200});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = GameObject::Create(c.name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchorMin(c.anchorMin);
        rt->SetAnchorMax(c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.anchored);
        const UiRect r = rt->Rect();
        ExpectRect(r, c.expectLocal.X, c.expectLocal.Y, c.expectLocal.Width, c.expectLocal.Height);
        EXPECT_NEAR(CornerInParent(*rt).x, c.expectCorner.x, 1e-3f);
        EXPECT_NEAR(CornerInParent(*rt).y, c.expectCorner.y, 1e-3f);
        // Reading the position back shows that it is still the value given, measured from the
        // anchors, and not the local position worked out from it.
        EXPECT_NEAR(rt->AnchoredPosition().x, c.anchored.x, 1e-3f);
        EXPECT_NEAR(rt->AnchoredPosition().y, c.anchored.y, 1e-3f);
    }
}

TEST_F(RectTransformTest, OffsetsSetEdgesRelativeToAnchors) {
    RectTransform* parent = AddRect("parent", {960, 540}, {400, 200});
    auto* rt = GameObject::Create("child", parent)->AddComponent<RectTransform>();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetPivot({0, 1});
    // With the anchors on the parent's corners, the offsets are the margins themselves: width 400
    // - 10 - 30 = 360, height 200 - 20 - 40 = 140. The pivot is the top-left corner, so the rect
    // runs from y = -140 up to 0.
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    ExpectRect(rt->Rect(), 0, -140, 360, 140);
    EXPECT_EQ(rt->OffsetMin(), Vec2(10, 20));
    EXPECT_EQ(rt->OffsetMax(), Vec2(-30, -40));
    // The parent's lower-left corner is at (-200, -100) from its centre; adding the offset (10,
    // 20) gives this.
    EXPECT_EQ(CornerInParent(*rt), Vec2(-190, -80));
    // The top edge is 40 below the parent's top whatever the pivot.
    EXPECT_NEAR(CornerInParent(*rt).y + rt->Rect().Height, 100 - 40, 1e-3f);
}

TEST_F(RectTransformTest, StretchedChildrenFollowTheirParentsSize) {
    RectTransform* parent = AddRect("parent", {960, 540}, {400, 200});
    auto* band = GameObject::Create("band", parent)->AddComponent<RectTransform>();
    // Anchored along the parent's top edge: the width follows the parent less 20, while the height
    // stays at 40 since both anchors share the same y.
    band->SetAnchorMin({0, 1});
    band->SetAnchorMax({1, 1});
    band->SetPivot({0.5f, 1});
    band->SetSizeDelta({-20, 40});
    band->SetAnchoredPosition({0, -10});
    auto* grandChild = GameObject::Create("dot", band)->AddComponent<RectTransform>();
    grandChild->SetAnchorMin({1, 0.5f});
    grandChild->SetAnchorMax({1, 0.5f});
    grandChild->SetSizeDelta({10, 10});

    // Resized after the children were set up, so their layout has to be worked out anew, down to
    // the grandchild. The band becomes 600 - 20 = 580 wide, and its top pivot lies 10 below the
    // parent's top edge at 150.
    parent->SetSizeDelta({600, 300});
    ExpectRect(band->Rect(), -290, -40, 580, 40);
    EXPECT_EQ(band->AnchoredPosition(), Vec2(0, -10));
    EXPECT_NEAR(band->LocalPosition().y, 150 - 10, 1e-3f);
    // The dot stays on the band's right edge.
    EXPECT_NEAR(grandChild->LocalPosition().x, 290, 1e-3f);

    // Sets the resulting width and leaves the anchors alone, so the size delta has to make up the
    // difference: 100 - 600 = -500.
    band->SetSizeWithCurrentAnchors(RectAxis::Horizontal, 100);
    EXPECT_NEAR(band->Rect().Width, 100, 1e-3f);
    EXPECT_NEAR(band->SizeDelta().x, -500, 1e-3f);
}

// UI code tells a rect from a plain transform without a cast: an object whose
// transform is replaced by a rect is taken for one at once, by its children too.
TEST_F(RectTransformTest, ATransformReplacedByARectIsTakenForOne) {
    GameObject* go = GameObject::Create("plain");
    const Transform* plain = go->transform();
    EXPECT_EQ(RectTransform::Of(plain), nullptr);
    auto* rt = go->AddComponent<RectTransform>();
    // The transform is fetched again from the object, because the pointer in "plain" refers to the
    // one that was replaced.
    EXPECT_EQ(RectTransform::Of(go->transform()), rt);
    rt->SetSizeDelta({200, 100});
    auto* child = GameObject::Create("child", rt)->AddComponent<RectTransform>();
    child->SetAnchorMin({0, 0});
    child->SetAnchorMax({1, 1});
    child->SetSizeDelta({0, 0});
    // Stretched over its parent with nothing added, the child matches the new rect's 200x100,
    // which shows that the parent is used as a rect and not as a plain transform.
    ExpectRect(child->Rect(), -100, -50, 200, 100);
}

TEST_F(RectTransformTest, ScreenPointToLocalPointHonoursPivotScaleAndRotation) {
    struct Case {
        const char* name;
        Vec2 pivot;
        float rotationZ; // degrees
        Vec2 scale;
        Vec2 screen;
        Vec2 expect;
    };
    // A 200x100 rect whose pivot sits at screen (1000, 500) on a 1:1 canvas.
    const Case cases[] = {
        {"at the pivot", {0.5f, 0.5f}, 0, {1, 1}, {1000, 500}, {0, 0}},
        {"right of a centred pivot", {0.5f, 0.5f}, 0, {1, 1}, {1050, 520}, {50, 20}},
        {"pivot at the lower-left", {0, 0}, 0, {1, 1}, {1010, 490}, {10, -10}},
        {"scaled by two", {0.5f, 0.5f}, 0, {2, 2}, {1100, 500}, {50, 0}},
        {"turned 90 degrees anticlockwise", {0.5f, 0.5f}, 90, {1, 1}, {1000, 540}, {40, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* rt = AddRect(c.name, {1000, 500}, {200, 100});
        rt->SetPivot(c.pivot);
        // Set after the pivot, so that the pivot itself, and not the rect's centre, lies at (1000,
        // 500) in each case.
        rt->SetAnchoredPosition({1000, 500});
        rt->SetLocalEulerAngles({0, 0, c.rotationZ});
        rt->SetLocalScale({c.scale, 1});
        Vec2 local;
        ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(*rt, c.screen, local));
        EXPECT_NEAR(local.x, c.expect.x, 1e-2f);
        EXPECT_NEAR(local.y, c.expect.y, 1e-2f);
        rt->gameObject()->SetActive(false);
    }
}

TEST_F(RectTransformTest, ScreenPointConversionOnAScaledCanvas) {
    ui->SetScreenSizeOverride(1280, 720); // scale 2/3 with the width matched
    // Applies the new screen size now; the positions below are read without a frame in between.
    ui->LayoutNow();
    RectTransform* rt = AddRect("wheel", {300, 300}, {330, 330});
    // The rect's centre is at canvas (300, 300) = screen (200, 200).
    const Vec3 centre = rt->Position();
    EXPECT_NEAR(centre.x, 200, 1e-3f);
    EXPECT_NEAR(centre.y, 200, 1e-3f);
    Vec2 local;
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(*rt, {230, 200}, local));
    EXPECT_NEAR(local.x, 45, 1e-3f); // 30 pixels = 45 canvas units
    EXPECT_NEAR(local.y, 0, 1e-3f);
    // In pixels the side is 330 * 2/3 = 220, so the edges lie 110 from the centre.
    const auto corners = rt->WorldCorners();
    EXPECT_NEAR(corners[0].x, 200 - 110, 1e-3f); // bottom-left in screen pixels
    EXPECT_NEAR(corners[2].y, 200 + 110, 1e-3f); // top-right
}

// Turned by 90 degrees about the vertical axis, the rect is seen as a line. One screen point then
// matches a whole row of local points or none, so the conversion has to report failure, even for a
// point right at the rect's position.
TEST_F(RectTransformTest, EdgeOnRectCannotTakeAScreenPoint) {
    RectTransform* rt = AddRect("flipped", {500, 500}, {100, 100});
    rt->SetLocalEulerAngles({0, 90, 0});
    Vec2 local;
    EXPECT_FALSE(RectTransform::ScreenPointToLocalPointInRectangle(*rt, {500, 500}, local));
}

} // namespace
} // namespace bl::test
