#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/spline/PathMesh.h"
#include "engine/spline/Spline.h"

using namespace bl;

namespace {

struct Extent {
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, maxU = 0;
};
Extent Measure(const Mesh& m) {
    Extent e;
    for (const auto& v : m.Vertices) {
        e.minX = std::min(e.minX, v.Position.x);
        e.maxX = std::max(e.maxX, v.Position.x);
        e.minZ = std::min(e.minZ, v.Position.z);
        e.maxZ = std::max(e.maxZ, v.Position.z);
        e.maxU = std::max(e.maxU, v.UV.x);
    }
    return e;
}

TEST(PathMesh, RibbonFollowsTheSplineWithWidthAndTilingAndRebuildsOnEdit) {
    Engine engine;
    GameObject* route = GameObject::Create("Route");
    auto* spline = route->AddComponent<Spline>();
    spline->SetPoints({{0, 0, 0}, {0, 0, 20}});
    auto* renderer = route->AddComponent<MeshRenderer>();
    auto* ribbon = route->AddComponent<PathMesh>();
    ribbon->width = 3;
    ribbon->uvTile = 5;
    engine.Step(1.f / 60.f);

    ASSERT_NE(ribbon->Mesh(), nullptr);
    EXPECT_EQ(renderer->Mesh(), ribbon->Mesh()) << "the renderer draws the ribbon";
    Extent e = Measure(*ribbon->Mesh());
    EXPECT_NEAR(e.maxX - e.minX, 3.f, 0.01f);
    EXPECT_NEAR(e.maxZ - e.minZ, 20.f, 0.05f);
    EXPECT_NEAR(e.maxU, 4.f, 0.05f) << "20 m at one repeat per 5 m";
    const uint32_t before = ribbon->Mesh()->Version();

    // Moving a route point (the level's SetPathPos) redraws the ribbon next frame.
    spline->SetPointPosition(1, {0, 0, 30});
    engine.Step(1.f / 60.f);
    EXPECT_NE(ribbon->Mesh()->Version(), before);
    e = Measure(*ribbon->Mesh());
    EXPECT_NEAR(e.maxZ - e.minZ, 30.f, 0.05f);

    // The ribbon is in the route object's space: moving the object keeps it on the points.
    route->transform()->SetPosition({100, 0, 0});
    spline->SetPoints({{0, 0, 0}, {0, 0, 10}}, Space::World);
    engine.Step(1.f / 60.f);
    e = Measure(*ribbon->Mesh());
    EXPECT_NEAR((e.minX + e.maxX) * 0.5f, -100.f, 0.05f);

    // A steady route rebuilds nothing.
    const uint32_t steady = ribbon->Mesh()->Version();
    engine.Run(5);
    EXPECT_EQ(ribbon->Mesh()->Version(), steady);
}

// A route of ten thousand kilometres used to cost gigabytes of ribbon; it is now
// drawn with at most MaxSamples cross-sections, and a non-finite one with none.
TEST(PathMesh, AbsurdRoutesAreBoundedInSamples) {
    Engine engine;
    GameObject* route = GameObject::Create("Route");
    auto* spline = route->AddComponent<Spline>();
    spline->SetPoints({{0, 0, 0}, {0, 0, 1e7f}});
    auto* ribbon = route->AddComponent<PathMesh>();
    engine.Step(1.f / 60.f);
    ASSERT_NE(ribbon->Mesh(), nullptr);
    EXPECT_LE(ribbon->Mesh()->Vertices.size(), size_t(4 * (PathMesh::MaxSamples + 1)));
    EXPECT_GT(ribbon->Mesh()->Vertices.size(), 100u);

    spline->SetPoints({{0, 0, 0}, {0, 0, 3e38f}, {0, 0, -3e38f}});
    engine.Step(1.f / 60.f);
    EXPECT_FALSE(std::isfinite(spline->Length()));
    EXPECT_TRUE(ribbon->Mesh()->Vertices.empty());
    EXPECT_EQ(spline->NearestDistance({0, 0, 5}), 0.f);
}

} // namespace
