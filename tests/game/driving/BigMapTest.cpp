// The big map of the shipped HUD over its minimap: what opening changes, what
// closing restores, and the opening tap that must not close it.
#include "game/driving/BigMap.h"
#include "HudTestSupport.h"
#include "engine/minimap/MiniMap.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"

namespace {

class BigMapTest : public hudtest::HudStage {
protected:
    void SetUp() override {
        HudStage::SetUp();
        AddGamePlay();
        hud = LoadHud();
        ASSERT_TRUE(hud);
        map = hud->BigMap.Get();
        ASSERT_TRUE(map);
        mini = Get<bl::MiniMap>("GameScreen/Safe/MiniMap");
        ASSERT_TRUE(mini);
        game->MiniMap = mini;
        Frames(2);
        mini->SetZoom(55);
        mini->SetOrthographicSize(57);
    }
    bool Open() const { return map->gameObject()->ActiveSelf(); }

    GameScreen* hud = nullptr;
    BigMap* map = nullptr;
    bl::MiniMap* mini = nullptr;
};

TEST_F(BigMapTest, OpeningAndClosingSwapTheMapLayout) {
    const bl::Vec2 cornerSize = mini->gameObject()->GetComponent<bl::RectTransform>()->SizeDelta();
    hud->OnOpenBigMap();
    EXPECT_TRUE(Open());
    EXPECT_TRUE(mini->IsFullScreen());
    EXPECT_FLOAT_EQ(mini->Zoom(), 300);
    EXPECT_FLOAT_EQ(mini->OrthographicSize(), 300);
    EXPECT_EQ(mini->CornerStyle(), bl::CornerStyle::Free);
    EXPECT_FLOAT_EQ(map->MiniMapBg->Colour.a, 1);
    EXPECT_FALSE(map->Outline->ActiveSelf());
    for (auto& go : map->ObjectsHide)
        EXPECT_FALSE(go->ActiveSelf());

    map->OnCloseBigMap(); // the same frame as the opening tap
    EXPECT_TRUE(Open());
    EXPECT_TRUE(mini->IsFullScreen());
    hud->OnOpenBigMap(); // already open: the corner map's settings stay saved

    Frames(6); // 0.1 s
    map->OnCloseBigMap();
    EXPECT_FALSE(Open());
    EXPECT_FALSE(mini->IsFullScreen());
    EXPECT_EQ(mini->gameObject()->GetComponent<bl::RectTransform>()->SizeDelta(), cornerSize);
    EXPECT_FLOAT_EQ(mini->Zoom(), 55);
    EXPECT_FLOAT_EQ(mini->OrthographicSize(), 57);
    EXPECT_EQ(mini->CornerStyle(), bl::CornerStyle::Rounded);
    EXPECT_FLOAT_EQ(map->MiniMapBg->Colour.a, 0);
    EXPECT_TRUE(map->Outline->ActiveSelf());
    for (auto& go : map->ObjectsHide)
        EXPECT_TRUE(go->ActiveSelf());
}

TEST_F(BigMapTest, TapTheMapToOpenAndAnywhereToClose) {
    const bl::Vec2 corner = Get<bl::RectTransform>("GameScreen/Safe/MiniMap")->WorldBounds().Center();
    Down(corner);
    Frames(1);
    Up(corner);
    Frames(1);
    ASSERT_TRUE(Open());
    Frames(10);
    // The map itself lets the press through to the panel behind it, which closes.
    Down({W * 0.5f, H * 0.5f});
    Frames(1);
    Up({W * 0.5f, H * 0.5f});
    Frames(1);
    EXPECT_FALSE(Open());
    EXPECT_FALSE(mini->IsFullScreen());
}

} // namespace
