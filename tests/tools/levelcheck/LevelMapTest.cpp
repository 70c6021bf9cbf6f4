// A level's map drawn from a small street: each part lands where it stands in the
// world, north up and east right, in the colour that tells it apart.
#include "LevelMap.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/spline/Spline.h"
#include "game/core/FinishPoint.h"
#include "game/core/Level.h"

using namespace bl;

namespace {

// Builds a street scene with known positions, captures it with CaptureLevelMap, adds made-up
// driving data and reads single pixels back from the drawn picture. The fixture leaves a finished
// level in root, and At turns a world point into a pixel through the picture's own view, so the
// checks don't depend on its scale. The same map then goes on to a thumbnail and an index page.
// This layer is given to the ground and the street and passed to the capture, while the other
// boxes keep layer 0.
constexpr int kGround = 8;

GameObject* Box(const std::string& name, const Vec3& pos, const Vec3& size, const char* color, bool collider,
                int layer = 0) {
    auto* go = GameObject::Create(name);
    go->layer = layer;
    go->transform()->SetPosition(pos);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetPrimitive("Box");
    r->SetSize(size);
    // The hex colour comes as bytes and the renderer takes fractions, so #3C4047 has a red of 60 /
    // 255, about 0.24.
    const Rgba c = Rgba::Hex(color);
    r->SetFileColor({c.R / 255.f, c.G / 255.f, c.B / 255.f, 1});
    if (collider) go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
}

class LevelMapTest : public ::testing::Test {
public:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        engine->CreateScene("World");
        engine->System<RenderSystem>().SetScreenSize(1280, 720);
        auto* ground = GameObject::Create("Ground");
        ground->layer = kGround;
        // Two triangles make a flat sheet at y = 0 from x -40 to 40 and z -20 to 120. Their index
        // order gives both an upward normal by the right-hand rule.
        ground->AddComponent<MeshCollider>()->SetTriangles(
            {{-40, 0, -20}, {40, 0, -20}, {40, 0, 120}, {-40, 0, 120}}, {0, 2, 1, 0, 3, 2});
        // Its top is at y = 0.02, just above the ground sheet, so the street is the upper surface
        // where the two overlap.
        Box("MainStreet", {0, -0.08f, 50}, {8, 0.2f, 120}, "#3C4047", true, kGround);
        Box("Shop", {-20, 5, 50}, {10, 10, 10}, "#D9CBB3", true);        // east of the street
        Box("Pond", {20, 0.05f, 30}, {12, 0.06f, 10}, "#4F86B0", false); // west of it
        auto* car = Box("Car", {-2.5f, 0.8f, 80}, {2, 1.5f, 4}, "#C03030", true);
        // The rigidbody marks the car as a moving body, although it has a collider and stands on
        // the street like an obstacle.
        car->AddComponent<Rigidbody>()->SetIsKinematic(true);

        root = GameObject::Create("Level_T");
        auto* level = root->AddComponent<Level>();
        auto* start = GameObject::Create("StartPos", root->transform());
        start->transform()->SetPosition({0, 1.2f, 2});
        auto* route = GameObject::Create("Route", root->transform());
        route->AddComponent<Spline>()->SetPoints({{0, 0.03f, 4}, {0, 0.03f, 50}, {0, 0.03f, 98}});
        auto* end = GameObject::Create("EndPoint", root->transform());
        end->transform()->SetPosition({0, 0, 100});
        auto* trigger = end->AddComponent<BoxCollider>();
        trigger->SetSize({8, 4, 4});
        trigger->SetIsTrigger(true);
        level->StartPos = start->transform();
        level->Spline = route->GetComponent<Spline>();
        level->EndPoints = end->AddComponent<FinishPoint>();
        engine->Step(1.f / 60.f);
    }
    std::unique_ptr<Engine> engine;
    GameObject* root = nullptr;
};

// Reads the pixel under a world point, given as x and z. The offsets are in pixels, with positive
// dy pointing south because north is up; the sum is truncated to a whole pixel.
Rgba At(const MapPicture& pic, Vec2 xz, float dx = 0, float dy = 0) {
    const PixelPoint p = pic.View.ToPixel(xz);
    return pic.Image.At(int(p.X + dx), int(p.Y + dy));
}

TEST_F(LevelMapTest, EachPartIsDrawnWhereItStands) {
    LevelMap map = CaptureLevelMap(root, kGround);
    map.Level = 7;
    // Slow up to z = 60, fast after it; one hit and one fall.
    map.Attempts.emplace_back();
    // Gives 189 points. Steps of 0.5 are exact in floating point, so the last one lands on z = 98.
    for (float z = 4; z <= 98; z += 0.5f)
        map.Attempts.back().push_back({{0, z}, z < 60 ? 5.f : 45.f});
    // The attempts, hits and falls are filled in by hand and must be in place before the map is
    // drawn.
    map.Hits = {{3, 40}};
    map.Falls = {{-30, 10}};
    const MapPicture pic = DrawLevelMap(map, 600);

    // North up, east (-x) right.
    EXPECT_LT(pic.View.ToPixel({0, 90}).Y, pic.View.ToPixel({0, 10}).Y);
    EXPECT_GT(pic.View.ToPixel({-20, 50}).X, pic.View.ToPixel({0, 50}).X);

    EXPECT_EQ(At(pic, {-20, 50}), MapColors::Obstacle);
    EXPECT_EQ(At(pic, {20, 30}), MapColors::Water);
    // Near the street's edge at x = 4, clear of the route band and the driven path along x = 0.
    EXPECT_EQ(At(pic, {3.5f, 20}), MapColors::Road);
    EXPECT_EQ(At(pic, {-2.5f, 80}, 0, 3), MapColors::Road) << "moving bodies are not scenery";
    EXPECT_EQ(At(pic, {30, 100}), MapColors::Ground);
    // The ground ends at x = 40, so this point has nothing under it.
    EXPECT_EQ(At(pic, {47, 60}), MapColors::Void);

    // The route band is lighter than the road it lies on.
    const Rgba band = At(pic, {1.2f, 45});
    // The margin of 20 keeps a barely visible band from passing.
    EXPECT_GT(band.R, MapColors::Road.R + 20);
    // The driven path by speed: slow is blue, fast is red.
    const Rgba slow = At(pic, {0, 30}), fast = At(pic, {0, 85});
    EXPECT_EQ(slow, SpeedColor(5));
    EXPECT_EQ(fast, SpeedColor(45));
    // Matching SpeedColor alone would accept any colour scale, so the hues are checked as well.
    EXPECT_GT(slow.B, slow.R);
    EXPECT_GT(fast.R, fast.B);

    EXPECT_EQ(At(pic, {0, 2}), MapColors::Start);
    int black = 0, white = 0;
    // Takes 15 samples across the finish. The colours must match exactly, so a blended pixel at
    // the edge of a square counts as neither.
    for (float x = -3.5f; x <= 3.5f; x += 0.5f) {
        const Rgba c = At(pic, {x, 100.5f});
        black += c == Rgba{20, 20, 20, 255};
        white += c == Rgba{250, 250, 250, 255};
    }
    EXPECT_GT(black, 2) << "the finish is chequered";
    EXPECT_GT(white, 2);
    // Read six pixels right of the hit's centre, so the mark has to reach at least that far.
    EXPECT_EQ(At(pic, {3, 40}, 6), MapColors::Hit);
    EXPECT_EQ(At(pic, {-30, 10}), MapColors::Fall);

    // A thumbnail shows the same street, and the index frames it by the outcome.
    const MapImage thumb = DrawLevelThumbnail(map, 120);
    EXPECT_EQ(thumb.Width(), 120);
    EXPECT_EQ(thumb.Height(), 120);
    // Both entries use the same thumbnail, so the frame colours can differ only through the flag
    // or the level number.
    const MapImage index = DrawMapIndex({{7, true, thumb}, {8, false, thumb}}, 6);
    // Two cells of 120 plus a gap of 10, after a left margin of 10, make 270. The width follows
    // the two entries and not the 6 passed in.
    EXPECT_EQ(index.Width(), 10 + 2 * (120 + 10));
    // The thumbnails start at x = 10 and 140, so x = 8 and 138 fall two pixels outside them, on
    // the frames. The 60 is half a thumbnail's height.
    const Rgba okFrame = index.At(10 - 2, 52 + 60), failFrame = index.At(10 + 130 - 2, 52 + 60);
    EXPECT_GT(okFrame.G, okFrame.R);
    EXPECT_GT(failFrame.R, failFrame.G);
}

} // namespace
