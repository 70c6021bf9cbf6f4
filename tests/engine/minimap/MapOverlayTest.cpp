// What the big map needs from the minimap: world points placed where the map camera
// draws them (markers and the route line land on what they mark), a full-screen map
// that fills a frame rect and follows it, a fixed world box shown whole and north-up,
// and a capped texture that keeps the map's proportions.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/minimap/MapMarker.h"
#include "engine/minimap/MapPath.h"
#include "engine/minimap/MiniMap.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

using namespace bl;

namespace {

// A 1920x1080 canvas (scale 1), a 300x400 corner map and a frame rect for full screen.
class MapOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui = &engine.System<UISystem>();
        ui->SetScreenSizeOverride(1920, 1080);
        GameObject* canvasGo = GameObject::Create("Canvas");
        canvasRect = canvasGo->AddComponent<RectTransform>();
        canvasGo->AddComponent<Canvas>();
        GameObject* go = GameObject::Create("MiniMap", canvasGo->transform());
        rect = go->AddComponent<RectTransform>();
        rect->SetLayout({1, 1}, {1, 1}, {1, 1}, {300, 400}, {-20, -20});
        map = go->AddComponent<MiniMap>();
        map->SetZoom(50);
        target = GameObject::Create("Bus")->transform();
        target->SetPosition({10, 1, 20});
        target->SetRotation(EulerToQuat({0, 30, 0}));
        map->Target = target;
        frame = GameObject::Create("Frame", canvasGo->transform())->AddComponent<RectTransform>();
        frame->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        frame->SetOffsetMin({40, 120});
        frame->SetOffsetMax({-40, -160});
        ui->LayoutNow();
        Step();
    }
    void Step() { engine.Step(1.f / 60.f); }
    // Where the map camera draws `world`, in the map rect's units from its centre.
    Vec2 Drawn(const Vec3& world) const {
        const Camera* cam = map->MapCamera();
        const Vec3 px = cam->WorldToScreenPoint(world);
        const Vec2 size = cam->PixelSize();
        const UiRect r = rect->Rect();
        return {(px.x / size.x - 0.5f) * r.Width, (0.5f - px.y / size.y) * r.Height};
    }

    Engine engine;
    UISystem* ui = nullptr;
    RectTransform* canvasRect = nullptr;
    RectTransform* rect = nullptr;
    RectTransform* frame = nullptr;
    MiniMap* map = nullptr;
    Transform* target = nullptr;
};

TEST_F(MapOverlayTest, WorldPointsLandWhereTheMapCameraDrawsThem) {
    const Vec3 points[] = {{10, 0, 20}, {30, 0, 20}, {10, 5, 45}, {-12, 0, 3}, {40, 0, 60}};
    auto expectAll = [&](const char* view) {
        for (const Vec3& p : points) {
            const Vec2 placed = map->WorldToMapPoint(p), drawn = Drawn(p);
            EXPECT_NEAR(placed.x, drawn.x, 0.05f) << view << " " << p.x << "," << p.z;
            EXPECT_NEAR(placed.y, drawn.y, 0.05f) << view << " " << p.x << "," << p.z;
        }
    };
    expectAll("turning with the bus");
    EXPECT_NEAR(glm::length(map->WorldToMapPoint(target->Position())), 0, 1e-3f) << "the bus is the centre";
    const Vec2 ahead = map->WorldToMapPoint(target->Position() + target->Forward() * 10.f);
    EXPECT_NEAR(ahead.x, 0, 1e-3f);
    EXPECT_NEAR(ahead.y, 10 * 200.f / 50.f, 1e-3f) << "straight up the map, 200 units per 50 m";
    map->RotateWithTarget = false;
    Step();
    expectAll("north up");
    map->ToggleFullScreen();
    map->SetFullScreenBounds({-100, 0, -50}, {100, 0, 300});
    Step();
    expectAll("full screen on a fixed box");
}

TEST_F(MapOverlayTest, FullScreenFillsItsFrameFollowsItAndShowsTheBoxWholeNorthUp) {
    map->FullScreenFrame = frame;
    map->ToggleFullScreen();
    Step();
    UiRect r = rect->WorldBounds(), f = frame->WorldBounds();
    EXPECT_NEAR(r.X, f.X, 0.5f);
    EXPECT_NEAR(r.Y, f.Y, 0.5f);
    EXPECT_NEAR(r.Width, f.Width, 0.5f);
    EXPECT_NEAR(r.Height, f.Height, 0.5f);

    // The frame moves (a banner strip arrives under it): the map goes with it.
    frame->SetOffsetMin({40, 220});
    Step();
    r = rect->WorldBounds();
    f = frame->WorldBounds();
    EXPECT_NEAR(r.Y, 220, 0.5f);
    EXPECT_NEAR(r.Height, f.Height, 0.5f);

    // A tall box in a wide frame: its height decides, with the margin around it.
    const Vec3 lo{-100, 0, -50}, hi{100, 0, 300};
    map->SetFullScreenBounds(lo, hi, 0.2f);
    Step();
    const Camera* cam = map->MapCamera();
    EXPECT_NEAR(cam->OrthographicSize, 175 * 1.2f, 1e-3f);
    EXPECT_NEAR(cam->transform()->Position().x, 0, 1e-3f);
    EXPECT_NEAR(cam->transform()->Position().z, 125, 1e-3f);
    EXPECT_NEAR(glm::dot(cam->transform()->Up(), Vec3(0, 0, 1)), 1, 1e-4f) << "north up";
    const UiRect local = rect->Rect();
    for (const Vec3& corner : {lo, hi, Vec3(lo.x, 0, hi.z), Vec3(hi.x, 0, lo.z)}) {
        const Vec2 p = map->WorldToMapPoint(corner);
        EXPECT_LE(std::abs(p.x), local.Width * 0.5f);
        EXPECT_NEAR(std::abs(p.y), local.Height * 0.5f / 1.2f, 0.5f);
    }

    // Back in the corner the map follows the bus at its own zoom again.
    map->ToggleFullScreen();
    Step();
    EXPECT_NEAR(cam->OrthographicSize, 50, 1e-3f);
    EXPECT_NEAR(cam->transform()->Position().x, 10, 1e-3f);
    EXPECT_NEAR(rect->WorldBounds().Width, 300, 0.5f);
}

TEST_F(MapOverlayTest, ACappedTextureKeepsTheMapsProportions) {
    frame->SetOffsetMin({0, 0});
    frame->SetOffsetMax({0, -400}); // 1920 x 680
    map->FullScreenFrame = frame;
    map->MaxTextureSize = 1024;
    map->ToggleFullScreen();
    Step();
    const TexturePtr& tex = map->MapTexture();
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->Width(), 1024);
    EXPECT_NEAR(float(tex->Width()) / float(tex->Height()), 1920.f / 680.f, 0.01f);
}

TEST_F(MapOverlayTest, MarkersAndPathsSitOnThePointsTheyShow) {
    GameObject* layer = GameObject::Create("Overlay", rect);
    auto* layerRect = layer->AddComponent<RectTransform>();
    layerRect->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    layerRect->SetOffsetMin({30, 10}); // a nested, off-centre parent
    Transform* finish = GameObject::Create("Finish")->transform();
    finish->SetPosition({25, 0, 40});
    GameObject* flag = GameObject::Create("Flag", layerRect);
    flag->AddComponent<RectTransform>()->SetSizeDelta({20, 20});
    auto* marker = flag->AddComponent<MapMarker>();
    marker->Target = finish;
    GameObject* dot = GameObject::Create("Dot", rect);
    dot->AddComponent<RectTransform>()->SetSizeDelta({10, 10});
    auto* busMarker = dot->AddComponent<MapMarker>();
    busMarker->RotateWithTarget = true;
    auto* path = GameObject::Create("Route", rect)->AddComponent<MapPath>();
    path->SetPoints({{10, 0, 20}, {25, 0, 40}});
    Step();
    auto onScreen = [&](const Vec3& world) {
        const Vec2 p = map->WorldToMapPoint(world) + rect->Rect().Center();
        return Vec2(rect->LocalToWorldMatrix() * Vec4(p, 0, 1));
    };
    const Vec2 flagAt = static_cast<RectTransform*>(flag->transform())->WorldBounds().Center();
    EXPECT_NEAR(flagAt.x, onScreen(finish->Position()).x, 0.05f);
    EXPECT_NEAR(flagAt.y, onScreen(finish->Position()).y, 0.05f);
    const Vec2 busAt = static_cast<RectTransform*>(dot->transform())->WorldBounds().Center();
    EXPECT_NEAR(glm::distance(busAt, onScreen(target->Position())), 0, 0.05f) << "no target: the map's own";
    EXPECT_NEAR(glm::dot(dot->transform()->Up(), Vec3(0, 1, 0)), 1, 1e-4f)
        << "the bus heads up its own map, so its marker points up";
    std::vector<Vec2> pts;
    path->MapPoints(pts);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_NEAR(glm::distance(pts[1], map->WorldToMapPoint(finish->Position())), 0, 1e-4f);

    // North up, the marker turns to the bus's heading: 30 degrees off the map's up.
    map->RotateWithTarget = false;
    Step();
    const Vec3 up = dot->transform()->Up();
    EXPECT_NEAR(std::abs(glm::degrees(std::atan2(up.x, up.y))), 30, 0.1f);
    const Vec2 flagNow = static_cast<RectTransform*>(flag->transform())->WorldBounds().Center();
    EXPECT_NEAR(glm::distance(flagNow, onScreen(finish->Position())), 0, 0.05f) << "markers follow the view";
}

} // namespace
