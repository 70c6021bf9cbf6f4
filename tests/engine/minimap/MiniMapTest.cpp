/*
 * Checks a MiniMap from outside by moving its target or changing its settings, running engine
 * steps and reading the result from the camera, the mask image and the render texture that those
 * two share. The fixture leaves the map laid out and stepped once, so a test can read the camera
 * and texture straight away. Rect changes show after a layout, while the texture's size and the
 * camera's pose are read after a step. The redraw tests look into the render system's last frame
 * to learn whether the map was drawn on that step. The scene file test stands apart, with its own
 * engine and a map built from JSON.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/minimap/MiniMap.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFormat.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

using namespace bl;

namespace {

// A 1920x1080 canvas (scale 1) with a 300x300 map anchored at the top-right.
class MiniMapTest : public ::testing::Test {
protected:
    // Ends with a layout and one full step, so the rect has its 300 units and the camera and
    // texture exist before a test body starts.
    void SetUp() override {
        ui = &engine.System<UISystem>();
        ui->SetScreenSizeOverride(1920, 1080);
        GameObject* canvasGo = GameObject::Create("Canvas");
        canvasGo->AddComponent<RectTransform>();
        canvasGo->AddComponent<Canvas>();
        GameObject* go = GameObject::Create("MiniMap", canvasGo->transform());
        rect = go->AddComponent<RectTransform>();
        // Anchors and pivot all sit at the canvas's top-right corner, so the offset of -20 puts
        // the map's right edge at x = 1900 and its left edge at 1600.
        rect->SetLayout({1, 1}, {1, 1}, {1, 1}, {300, 300}, {-20, -20});
        map = go->AddComponent<MiniMap>();
        target = GameObject::Create("Bus")->transform();
        // The height of 1, not 0, lets the camera test tell a height measured from the target from
        // one measured from the world's origin.
        target->SetPosition({10, 1, 20});
        map->Target = target;
        ui->LayoutNow();
        engine.Step(1.f / 60.f);
    }

    Engine engine;
    UISystem* ui = nullptr;
    RectTransform* rect = nullptr;
    MiniMap* map = nullptr;
    Transform* target = nullptr;
};

TEST_F(MiniMapTest, OrthographicCameraAboveTargetRendersIntoTheMaskImage) {
    Camera* cam = map->MapCamera();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->Orthographic);
    EXPECT_NE(cam->gameObject(), map->gameObject()) << "the camera must not sit under the canvas";
    const Vec3 p = cam->transform()->Position();
    EXPECT_NEAR(p.x, 10, 1e-3f);
    EXPECT_NEAR(p.z, 20, 1e-3f);
    EXPECT_NEAR(p.y, 1 + map->CameraHeight, 1e-3f);
    // Both vectors have length one, so a dot product of 1 means they point the same way.
    EXPECT_NEAR(glm::dot(cam->transform()->Forward(), Vec3(0, -1, 0)), 1.f, 1e-4f) << "looks straight down";

    Image* mask = map->MaskImage();
    ASSERT_NE(mask, nullptr);
    ASSERT_TRUE(map->MapTexture());
    // This check and the next belong together: the image shows what the camera draws only while
    // both hold the same texture.
    EXPECT_EQ(mask->Sprite, map->MapTexture());
    EXPECT_EQ(cam->TargetTexture(), map->MapTexture());
    EXPECT_TRUE(map->MapTexture()->IsRenderTarget());
    // At canvas scale 1 the 300 units of the rect are 300 pixels.
    EXPECT_EQ(map->MapTexture()->Width(), 300) << "the texture follows the map's size on screen";
    EXPECT_NE(map->gameObject()->GetComponent<Mask>(), nullptr);
    EXPECT_FALSE(mask->RaycastTarget) << "the map must not swallow presses meant for the HUD below";
}

TEST_F(MiniMapTest, TurnsWithTheTargetOrStaysNorthUp) {
    target->SetRotation(EulerToQuat({0, 90, 0})); // facing +X
    engine.Step(1.f / 60.f);
    Transform* cam = map->MapCamera()->transform();
    EXPECT_NEAR(glm::dot(cam->Up(), Vec3(1, 0, 0)), 1.f, 1e-4f) << "the target's heading points up the map";

    map->RotateWithTarget = false;
    engine.Step(1.f / 60.f);
    // The target still faces +X here, so an up of +Z shows that its heading is no longer used.
    EXPECT_NEAR(glm::dot(cam->Up(), Vec3(0, 0, 1)), 1.f, 1e-4f) << "north (+Z) up";

    // With turning switched off the camera must still follow the target's position.
    target->SetPosition({-40, 0, 5});
    engine.Step(1.f / 60.f);
    EXPECT_NEAR(cam->Position().x, -40, 1e-3f);
    EXPECT_NEAR(cam->Position().z, 5, 1e-3f);
}

TEST_F(MiniMapTest, FullScreenUsesItsSizeAndPositionAndRestoresTheCornerLayout) {
    // Taken before the switch, as the reference for the way back.
    const UiRect corner = rect->WorldBounds();
    map->SetFullScreenMapSize({1080, 1080});
    // The position counts from the canvas's top-left corner with y upwards, so -540 on a canvas
    // 1080 high gives a centre at y = 1080 - 540 = 540.
    map->SetFullScreenMapPosition({960, -540, 0}); // the game's (w/2, -h/2): centred
    map->ToggleFullScreen();
    EXPECT_TRUE(map->IsFullScreen());
    ui->LayoutNow();
    const UiRect full = rect->WorldBounds();
    EXPECT_NEAR(full.Width, 1080, 0.5f);
    EXPECT_NEAR(full.Center().x, 960, 0.5f);
    EXPECT_NEAR(full.Center().y, 540, 0.5f);
    engine.Step(1.f / 60.f);
    // The rect is 1080 wide, so the texture gets the smaller of 1080 and 1024.
    EXPECT_EQ(map->MapTexture()->Width(), 1024) << "capped at MaxTextureSize";

    map->ToggleFullScreen();
    EXPECT_FALSE(map->IsFullScreen());
    ui->LayoutNow();
    const UiRect back = rect->WorldBounds();
    EXPECT_NEAR(back.X, corner.X, 0.5f);
    EXPECT_NEAR(back.Y, corner.Y, 0.5f);
    EXPECT_NEAR(back.Width, corner.Width, 0.5f);
    engine.Step(1.f / 60.f);
    // The texture has to shrink again with the rect, not stay at the larger size.
    EXPECT_EQ(map->MapTexture()->Width(), 300);
}

TEST_F(MiniMapTest, ZoomSetsCameraSizeAndBadValuesAreRefused) {
    // No step follows, so the new zoom must reach the camera within the call.
    map->SetZoom(300);
    EXPECT_FLOAT_EQ(map->Zoom(), 300);
    EXPECT_FLOAT_EQ(map->MapCamera()->OrthographicSize, 300);
    // The big map saves both, changes both and puts both back.
    map->SetOrthographicSize(120);
    // Setting the orthographic size leaves the stored zoom at 300, which is what lets a caller
    // change the two apart and restore each.
    EXPECT_FLOAT_EQ(map->OrthographicSize(), 120);
    EXPECT_FLOAT_EQ(map->Zoom(), 300);
    LogCapture logs;
    // NAN compares false with everything, so a test for values of zero or less does not catch it,
    // and INFINITY passes such a test too. Each needs a check for finite values.
    for (float bad : {0.f, -5.f, NAN, INFINITY})
        map->SetZoom(bad);
    EXPECT_FLOAT_EQ(map->Zoom(), 300);
    EXPECT_FLOAT_EQ(map->OrthographicSize(), 120);
}

TEST_F(MiniMapTest, CornerStyleSwitchesTheMaskShape) {
    map->SetCornerStyle(CornerStyle::Free);
    EXPECT_EQ(map->MaskImage()->Corners, CornerStyle::Free);
    EXPECT_EQ(map->CornerStyle(), CornerStyle::Free);
    // On the 300x300 map half the shorter side is 150, which makes the rounded mask a full circle.
    map->SetCornerStyle(CornerStyle::Rounded);
    EXPECT_EQ(map->MaskImage()->Corners, CornerStyle::Rounded);
    // Rounded: pill ends (half the shorter side); Free: the image's own radius.
    EXPECT_NEAR(map->MaskImage()->EffectiveCornerRadius(), 150, 1e-3f);
}

TEST_F(MiniMapTest, HiddenMapStopsItsCameraAndDestroyedMapTakesItAlong) {
    Camera* cam = map->MapCamera();
    // The camera's state is read without a step in between, so it has to follow the map's
    // activation at once.
    map->gameObject()->SetActive(false);
    EXPECT_FALSE(cam->Enabled());
    map->gameObject()->SetActive(true);
    EXPECT_TRUE(cam->Enabled());
    // A Ref turns false once its object is gone, so it can still be asked after the destruction,
    // when the raw camera pointer must not be used.
    Ref<GameObject> camGo = cam->gameObject();
    GameObject::Destroy(map->gameObject());
    // The camera lives outside the canvas, so the map has to take it along itself. Two steps allow
    // its object to go one step later than the map's.
    engine.Step(1.f / 60.f);
    engine.Step(1.f / 60.f);
    EXPECT_FALSE(camGo);
}

// Whether the last step's frame had the map camera in it (drawn into the map texture).
bool MapDrawn(Engine& engine, const MiniMap& map) {
    // The null check comes first because a camera without a target texture would otherwise match a
    // map that has no texture yet.
    for (const CameraItem& c : engine.System<RenderSystem>().LastFrame().Cameras)
        if (c.Target && c.Target == map.MapTexture().get()) return true;
    return false;
}

TEST_F(MiniMapTest, MapIsRedrawnOnItsCadenceAndAtOnceWhenItsViewChanges) {
    struct Case {
        int interval;
        const char* expected; // per step: 1 = drawn
    };
    // An interval of n draws one step and then skips n - 1, so 3 gives steps 1 and 4 out of six.
    // An interval of 0 behaves like 1 and draws on each step.
    for (const Case& c : {Case{1, "111111"}, Case{2, "101010"}, Case{3, "100100"}, Case{0, "111111"}}) {
        map->RefreshInterval = c.interval;
        map->SetZoom(60); // restarts the cadence with a redraw
        std::string seen;
        for (int i = 0; i < 6; ++i) {
            engine.Step(1.f / 60.f);
            seen += MapDrawn(engine, *map) ? '1' : '0';
        }
        EXPECT_EQ(seen, c.expected) << "interval " << c.interval;
    }

    // At an interval of 4 the cadence alone would draw on steps 1 and 5. The draw on step 3 can
    // therefore come only from the full-screen switch.
    map->RefreshInterval = 4;
    map->SetZoom(80);
    engine.Step(1.f / 60.f);
    ASSERT_TRUE(MapDrawn(engine, *map));
    engine.Step(1.f / 60.f);
    ASSERT_FALSE(MapDrawn(engine, *map));
    map->ToggleFullScreen(); // new texture size: the old image is gone
    engine.Step(1.f / 60.f);
    EXPECT_TRUE(MapDrawn(engine, *map)) << "a full-screen switch must not show an empty texture";
    engine.Step(1.f / 60.f);
    EXPECT_FALSE(MapDrawn(engine, *map));
    // No step runs while the map is off, so the redraw has to be requested by the activation
    // itself.
    map->gameObject()->SetActive(false);
    map->gameObject()->SetActive(true);
    engine.Step(1.f / 60.f);
    EXPECT_TRUE(MapDrawn(engine, *map)) << "a map shown again is redrawn at once";
}

// Counts the visibility calls of the object it sits on.
struct VisibilityCount : Behaviour {
    // Asks for the calls in the constructor, so the request stands before the first frame that
    // could show the object.
    VisibilityCount() { SetListensForVisibility(true); }
    int Shown = 0, Hidden = 0;
    void OnBecameVisible() override { ++Shown; }
    void OnBecameInvisible() override { ++Hidden; }
};

// Something only the map shows must not go out of view on the frames the map keeps its
// last image (whatever wakes on being seen, a walker, would run at a fraction of its
// rate), and goes out of view once the map itself goes.
TEST_F(MiniMapTest, WhatOnlyTheMapShowsStaysVisibleBetweenRedraws) {
    for (const int interval : {2, 3}) {
        SCOPED_TRACE(interval);
        map->RefreshInterval = interval;
        // The pass before this one ended with the map switched off.
        map->gameObject()->SetActive(true);
        GameObject* near = GameObject::Create("Near");
        // The test adds no camera of its own, so being seen here means being seen by the map: 5
        // units away is inside its view, 900 units is outside.
        near->transform()->SetPosition(target->Position() + Vec3(5, 0, 5));
        near->AddComponent<MeshRenderer>()->SetPrimitive("Box");
        auto* nearCount = near->AddComponent<VisibilityCount>();
        GameObject* far = GameObject::Create("Far");
        far->transform()->SetPosition(target->Position() + Vec3(900, 0, 0));
        far->AddComponent<MeshRenderer>()->SetPrimitive("Box");
        auto* farCount = far->AddComponent<VisibilityCount>();
        std::string drawn;
        for (int i = 0; i < 12; ++i) {
            engine.Step(1.f / 60.f);
            drawn += MapDrawn(engine, *map) ? '1' : '0';
        }
        // Without a skipped redraw the counts below would prove nothing.
        EXPECT_NE(drawn.find('0'), std::string::npos) << "the map must have skipped redraws: " << drawn;
        EXPECT_NE(drawn.find('1'), std::string::npos) << drawn;
        // An object that dropped out of view on each skipped frame would be shown again at each
        // redraw, about four times in 12 steps at an interval of 3.
        EXPECT_EQ(nearCount->Shown, 1);
        EXPECT_EQ(nearCount->Hidden, 0);
        EXPECT_EQ(farCount->Shown, 0);
        map->gameObject()->SetActive(false);
        engine.Step(1.f / 60.f);
        EXPECT_EQ(nearCount->Hidden, 1) << "with the map gone nothing sees it";
        // The step after these calls clears both boxes away before the next pass creates its own.
        GameObject::Destroy(near);
        GameObject::Destroy(far);
        engine.Step(1.f / 60.f);
    }
}

TEST(MiniMapFile, FieldsLoadFromSceneFiles) {
    Engine engine;
    auto& reg = ComponentRegistry::Get();
    // The component types must be registered before the scene is built, as the file refers to them
    // by name.
    RegisterCoreComponents(reg);
    RegisterMiniMapComponents(reg);
    Scene* scene = engine.CreateScene("MapFile");
    const auto doc = nlohmann::json::parse(R"({ "objects": [ { "name": "Bus" },
        { "name": "Map", "components": [ { "type": "MiniMap", "target": "Bus", "zoom": 80,
          "rotateWithTarget": false, "fullScreenMapSize": [900, 900], "cornerStyle": 0,
          "refreshInterval": 3 } ] } ] })");
    // The file gives the target as an object's name, which the load turns into that object's
    // Transform.
    LoadResult r = SceneFormat::BuildScene(doc, "map.json", *scene);
    ASSERT_TRUE(r.Ok()) << r.ToString();
    auto* map = GameObject::FindObjectOfType<MiniMap>();
    ASSERT_NE(map, nullptr);
    EXPECT_FLOAT_EQ(map->Zoom(), 80);
    EXPECT_FALSE(map->RotateWithTarget);
    EXPECT_EQ(map->FullScreenMapSize(), Vec2(900, 900));
    EXPECT_EQ(map->RefreshInterval, 3);
    ASSERT_TRUE(map->Target);
    EXPECT_EQ(map->Target->gameObject()->name, "Bus");
    engine.Step(1.f / 60.f);
    // Read after a step, so the map's own start-up has had its chance to overwrite the loaded
    // style. The value 0 in the file stands for Free.
    EXPECT_EQ(map->CornerStyle(), CornerStyle::Free);
}

} // namespace
