/*
 * Checks generated meshes by their geometry, not by stored reference data. A table of shapes is
 * built one by one, and each mesh goes through the same structural check before its counts and
 * bounds are compared. Further tests cover corner rounding, ribbons along a path, the version and
 * bounds of a hand-made mesh, and the box around a rotated box. Expected numbers follow from the
 * shape arguments, so a change in tessellation must be matched here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/MeshBuilder.h"

using namespace bl;

namespace {

struct MeshCase {
    std::string name;
    std::function<MeshPtr()> make;
    int vertices; // -1 = not pinned
    // Takes -1 in the same way as vertices, for a shape whose index count is left open.
    int indices;
    Vec3 size; // expected bounds size
};

// Every triangle's winding must agree with the stored normals (front faces CCW):
// a flipped face renders inside-out with back-face culling on.
void ExpectWellFormed(const Mesh& m, const std::string& what) {
    ASSERT_FALSE(m.Indices.empty()) << what;
    ASSERT_EQ(m.Indices.size() % 3, 0u) << what;
    for (const Vertex& v : m.Vertices) ASSERT_NEAR(glm::length(v.Normal), 1.f, 1e-4f) << what;
    int bad = 0;
    for (size_t i = 0; i < m.Indices.size(); i += 3) {
        // Indices are checked before they are used below, since a bad one would read past the
        // vertex array.
        for (int k = 0; k < 3; ++k) ASSERT_LT(m.Indices[i + k], m.Vertices.size()) << what;
        const Vertex& a = m.Vertices[m.Indices[i]];
        const Vertex& b = m.Vertices[m.Indices[i + 1]];
        const Vertex& c = m.Vertices[m.Indices[i + 2]];
        // The cross product points to the side from which a, b, c run counter-clockwise, and its
        // length is twice the area, so zero means a collapsed triangle.
        const Vec3 face = glm::cross(b.Position - a.Position, c.Position - a.Position);
        ASSERT_GT(glm::length(face), 0.f) << what << ": degenerate triangle " << i / 3;
        // Summing the three normals lets smooth shading pass, where no single vertex normal equals
        // the face normal.
        if (glm::dot(face, a.Normal + b.Normal + c.Normal) <= 0) ++bad;
    }
    EXPECT_EQ(bad, 0) << what << ": triangles wound against their normals";
}

} // namespace

TEST(MeshBuilder, ShapesAreWellFormedWithExpectedCountsAndBounds) {
    const std::vector<Vec3> path = {{0, 0, 0}, {0, 0, 5}, {5, 0, 10}};
    // Counts are written as sums that show the layout. The sphere has 17 columns by 9 rows, 153
    // vertices, and 6 * 16 * 8 - 6 * 16 = 672 indices, because the cells at the poles are one
    // triangle instead of two.
    const MeshCase cases[] = {
        {"box", [] { return MeshBuilder::Box(Vec3(2, 4, 6)); }, 24, 36, {2, 4, 6}},
        {"rounded box", [] { return MeshBuilder::RoundedBox(Vec3(2, 1, 3), 0.25f, 3); }, 6 * 64, -1, {2, 1, 3}},
        {"cylinder", [] { return MeshBuilder::Cylinder(0.5f, 2.f, 12); }, 2 * 13 + 2 * 14, 6 * 12 + 6 * 12, {1, 2, 1}},
        {"sphere", [] { return MeshBuilder::Sphere(1.f, 16, 8); }, 17 * 9, 6 * 16 * 8 - 6 * 16, {2, 2, 2}},
        {"capsule", [] { return MeshBuilder::Capsule(0.5f, 3.f, 12, 4); }, 13 * 10, 6 * 12 * 9 - 6 * 12, {1, 3, 1}},
        {"plane", [] { return MeshBuilder::Plane(10, 4, 2, 3); }, 12, 36, {10, 0, 4}},
        {"quad", [] { return MeshBuilder::Quad(2, 1); }, 4, 6, {2, 1, 0}},
    };
    for (const MeshCase& c : cases) {
        const MeshPtr m = c.make();
        ExpectWellFormed(*m, c.name);
        if (c.vertices >= 0) {
            EXPECT_EQ(int(m->Vertices.size()), c.vertices) << c.name;
        }
        if (c.indices >= 0) {
            EXPECT_EQ(int(m->Indices.size()), c.indices) << c.name;
        }
        const Vec3 size = m->LocalBounds().Size();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(size[i], c.size[i], 0.02f) << c.name << " axis " << i;
        EXPECT_NEAR(glm::length(m->LocalBounds().Center()), 0.f, 1e-4f) << c.name << " is centred";
    }
}

TEST(MeshBuilder, RoundedBoxCornersAreRoundAndRadiusIsClamped) {
    // Half size 1 less radius 0.5 puts the inner corner at 0.5 on each axis, so the farthest
    // vertex is at 0.866 + 0.5 = 1.366, not 1.732.
    const MeshPtr m = MeshBuilder::RoundedBox(Vec3(2), 0.5f, 4);
    float maxCorner = 0;
    for (const Vertex& v : m->Vertices) maxCorner = std::max(maxCorner, glm::length(v.Position));
    // A sharp corner sits at sqrt(3); a rounded one at inner corner + radius.
    EXPECT_NEAR(maxCorner, glm::length(Vec3(0.5f)) + 0.5f, 1e-3f);
    // A radius of 10 far exceeds half the shortest side, 0.5, yet the box must keep its width of
    // 1.
    const MeshPtr huge = MeshBuilder::RoundedBox(Vec3(1, 2, 3), 10.f, 4);
    ExpectWellFormed(*huge, "clamped rounded box");
    EXPECT_NEAR(huge->LocalBounds().Size().x, 1.f, 1e-3f);
}

TEST(MeshBuilder, RibbonFollowsPathWithWidthAndLengthUVs) {
    const std::vector<Vec3> path = {{0, 0, 0}, {0, 0, 4}, {0, 0, 8}};
    const MeshPtr m = MeshBuilder::Ribbon(path, 2.f, 2.f);
    ExpectWellFormed(*m, "ribbon");
    // Three path points give two vertices each, and the two segments between them give two
    // triangles each.
    ASSERT_EQ(m->Vertices.size(), 6u);
    ASSERT_EQ(m->Indices.size(), 12u);
    EXPECT_NEAR(glm::distance(m->Vertices[0].Position, m->Vertices[1].Position), 2.f, 1e-5f);
    // Vertex 4 is the first of the third pair, at the path's end.
    EXPECT_NEAR(m->Vertices[4].UV.x, 4.f, 1e-5f) << "8 m at 2 m per tile";
    EXPECT_NEAR(m->Vertices[0].UV.y, 0.f, 1e-5f);
    EXPECT_NEAR(m->Vertices[1].UV.y, 1.f, 1e-5f);
    for (const Vertex& v : m->Vertices) EXPECT_NEAR(v.Normal.y, 1.f, 1e-5f);

    // A path with a vertical segment keeps a sideways direction instead of collapsing.
    const std::vector<Vec3> climb = {{0, 0, 0}, {0, 0, 1}, {0, 5, 1}, {0, 5, 2}};
    // The middle segment runs straight up, where a cross product with the up axis is zero and
    // gives no sideways direction.
    const MeshPtr c = MeshBuilder::Ribbon(climb, 1.f);
    for (size_t i = 0; i + 1 < c->Vertices.size(); i += 2)
        EXPECT_NEAR(glm::distance(c->Vertices[i].Position, c->Vertices[i + 1].Position), 1.f, 1e-4f);

    const std::vector<Vec3> single = {{0, 0, 0}};
    // One point makes no segment, so the result is a mesh without triangles, not null.
    EXPECT_TRUE(MeshBuilder::Ribbon(single, 1.f)->Indices.empty());
}

TEST(Mesh, MarkChangedBumpsVersionAndBounds) {
    Mesh m;
    m.Vertices = {{Vec3(1, 2, 3)}, {Vec3(-1, 0, 0)}};
    // Read before MarkChanged, because the test compares the version across that call.
    const uint32_t v = m.Version();
    m.MarkChanged();
    EXPECT_GT(m.Version(), v);
    EXPECT_EQ(m.LocalBounds().Max, Vec3(1, 2, 3));
    EXPECT_EQ(m.LocalBounds().Min, Vec3(-1, 0, 0));
}

TEST(Bounds, TransformedBoxCoversRotatedCorners) {
    const Bounds b{Vec3(-1, -1, -1), Vec3(1, 1, 1)};
    // The rotation applies first, then the move. At 45 degrees about Y a corner reaches sqrt(2)
    // along x or z, while y stays 1.
    const Mat4 m = glm::translate(Mat4(1), Vec3(10, 0, 0)) * glm::rotate(Mat4(1), glm::radians(45.f), Vec3(0, 1, 0));
    const Bounds w = b.Transformed(m);
    EXPECT_NEAR(w.Max.x, 10 + std::sqrt(2.f), 1e-4f);
    EXPECT_NEAR(w.Max.y, 1.f, 1e-4f);
    EXPECT_NEAR(w.Min.z, -std::sqrt(2.f), 1e-4f);
}
