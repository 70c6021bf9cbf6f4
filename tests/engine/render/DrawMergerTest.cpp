/*
 * Builds small scenes by hand and checks how DrawMerger groups their items into runs and what
 * geometry it writes for them. A scene supplies items and a draw order; MergeSurfaces or
 * MergeDepth takes both and leaves the result in the merger, to be read through Runs, Vertices and
 * Indices before the next merge replaces it. Surface merging compares materials closely, while
 * depth merging here splits only on DoubleSided.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/DrawMerger.h"
#include "engine/render/MeshBuilder.h"

using namespace bl;

namespace {

struct Scene {
    std::vector<DrawItem> items;
    std::vector<uint32_t> order;
    RenderFrame frame;

    // Items hold raw pointers, so the caller's mesh and material must outlive the scene. The order
    // entry is the size before the push, giving 0, 1, 2 as items are added.
    void Add(const MeshPtr& mesh, const MaterialPtr& mat, const Mat4& model = Mat4(1)) {
        DrawItem& it = items.emplace_back();
        it.MeshRef = mesh.get();
        it.MaterialRef = mat.get();
        it.Model = model;
        it.WorldBounds = mesh->LocalBounds().Transformed(model);
        order.push_back(uint32_t(order.size()));
    }
    // Items are assigned again at each call, so later additions and edits, such as a Block set by
    // hand, take part.
    const RenderFrame& Frame() {
        frame.Items = items;
        return frame;
    }
};

} // namespace

// Which neighbours share a draw: the same surface in another colour and pose does;
// another texture, culling, lighting or queue, a see-through, blended or large item
// does not. Merged groups are drawn where their first member was.
TEST(DrawMergerTest, OnlyDrawsDifferingInPoseAndColourShareARun) {
    auto box = MeshBuilder::Box(Vec3(1));
    auto big = MeshBuilder::Sphere(1.f, 48, 32);
    // Guards the fixture: a sphere within the limit could join group A, and the size rule would go
    // untested.
    ASSERT_GT(big->Vertices.size(), DrawMerger::kMaxVertices);
    auto red = Material::Create(Color(1, 0, 0, 1));
    auto blue = Material::Create(Color(0, 0, 1, 1));
    auto textured = Material::Create(Color(1, 1, 1, 1));
    textured->MainTexture = Texture::White();
    auto doubleSided = Material::Create(Color(1, 1, 0, 1));
    doubleSided->DoubleSided = true;
    auto unlit = Material::Create(Color(0, 1, 0, 1));
    unlit->Lit = false;
    auto later = Material::Create(Color(1, 0, 1, 1));
    later->RenderQueue = 2100;
    auto seeThrough = Material::Create(Color(1, 1, 1, 1));
    seeThrough->SetDither(true);
    auto blended = Material::Create(Color(1, 1, 1, 0.5f), BlendMode::AlphaBlend);
    blended->RenderQueue = 2000;

    Scene s;
    s.Add(box, red);                                          // 0: group A
    s.Add(box, textured);                                     // 1: own (another texture)
    s.Add(box, blue, glm::translate(Mat4(1), Vec3(3, 0, 0))); // 2: joins A
    s.Add(box, doubleSided);                                  // 3: own
    s.Add(box, unlit);                                        // 4: own
    s.Add(box, later);                                        // 5: own
    s.Add(box, seeThrough);                                   // 6: own, never merged
    s.Add(box, blended);                                      // 7: own, never merged
    s.Add(big, red);                                          // 8: own, too large
    s.Add(box, red, glm::scale(Mat4(1), Vec3(2)));            // 9: joins A
    s.Add(box, textured);                                     // 10: joins 1

    DrawMerger m;
    m.MergeSurfaces(s.Frame(), s.order);
    struct Expect {
        uint32_t item;
        bool merged;
        uint32_t members;
    };
    // Items 0, 2 and 9 form the first run and 1 and 10 the second, though others lie between them.
    // The remaining six stand alone, which makes 8 runs for 11 items.
    const Expect expected[] = {{0, true, 3},  {1, true, 2},  {3, false, 1}, {4, false, 1},
                               {5, false, 1}, {6, false, 1}, {7, false, 1}, {8, false, 1}};
    const auto runs = m.Runs();
    ASSERT_EQ(runs.size(), std::size(expected));
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].Item, expected[i].item) << "run " << i;
        EXPECT_EQ(runs[i].Merged, expected[i].merged) << "run " << i;
        EXPECT_EQ(runs[i].Members, expected[i].members) << "run " << i;
    }
    EXPECT_EQ(runs[0].IndexCount, 3 * box->Indices.size());
    EXPECT_EQ(runs[0].Triangles, 3 * box->TriangleCount());
    // No other item uses these two materials, so a run of one does not prove that merging is
    // barred. Asking about the item by itself does.
    EXPECT_FALSE(DrawMerger::CanMergeSurface(s.items[6]));
    EXPECT_FALSE(DrawMerger::CanMergeSurface(s.items[7]));

    // Off: one run per item, in order.
    m.SetEnabled(false);
    // The same merger is used again, so its 8 earlier runs must be replaced, not added to.
    m.MergeSurfaces(s.Frame(), s.order);
    ASSERT_EQ(m.Runs().size(), s.items.size());
    for (size_t i = 0; i < s.items.size(); ++i)
        EXPECT_FALSE(m.Runs()[i].Merged);
}

// The merged vertices are what the shader would compute from each member's model
// matrix, normal matrix and colour; the indices point at each member's own copy.
TEST(DrawMergerTest, MergedVerticesAreTheMembersInWorldSpaceWithTheirColours) {
    auto box = MeshBuilder::Box(Vec3(1, 2, 3));
    // One tinted vertex shows that the colour is multiplied in, not written over: red times this
    // tint is (0.5, 0, 0, 1).
    box->Vertices[0].Tint = Color(0.5f, 1, 1, 1);
    auto red = Material::Create(Color(1, 0, 0, 1));
    auto grey = Material::Create(Color(0.5f, 0.5f, 0.5f, 1));
    PropertyBlock greenBlock;
    greenBlock.SetVector(ShaderProperty::Color(), Color(0, 1, 0, 1));
    const Mat4 a = glm::translate(Mat4(1), Vec3(5, 0, 0));
    // The rotation acts first, then the stretch along y. Uneven scale sets the normal matrix apart
    // from the model matrix: a normal (0, 1, 0) becomes (0, 1/3, 0), not (0, 3, 0).
    const Mat4 b = glm::rotate(glm::scale(Mat4(1), Vec3(1, 3, 1)), 0.7f, Vec3(0, 1, 0));
    Scene s;
    s.Add(box, red, a);
    s.Add(box, grey, b);
    s.items[1].Block = &greenBlock; // the block's colour wins over the material's
    DrawMerger m;
    m.MergeSurfaces(s.Frame(), s.order);
    ASSERT_EQ(m.Runs().size(), 1u);
    ASSERT_TRUE(m.Runs()[0].Merged);
    const size_t n = box->Vertices.size();
    ASSERT_EQ(m.Vertices().size(), 2 * n);
    const Mat4 models[] = {a, b};
    const Color colors[] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1)};
    for (int k = 0; k < 2; ++k) {
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(models[k])));
        for (size_t v = 0; v < n; ++v) {
            const Vertex& in = box->Vertices[v];
            const Vertex& out = m.Vertices()[k * n + v];
            EXPECT_LT(glm::distance(out.Position, Vec3(models[k] * Vec4(in.Position, 1))), 1e-5f);
            // The expected normal is not normalised, so the merged one must keep the length the
            // normal matrix gives it.
            EXPECT_LT(glm::distance(out.Normal, nm * in.Normal), 1e-5f);
            EXPECT_EQ(out.Tint, colors[k] * in.Tint);
            EXPECT_EQ(out.UV, in.UV);
        }
    }
    for (size_t i = 0; i < box->Indices.size(); ++i) {
        EXPECT_EQ(m.Indices()[i], box->Indices[i]);
        // The second member's vertices follow the first's, so its indices shift by n. Without the
        // shift both halves would draw the first box.
        EXPECT_EQ(m.Indices()[box->Indices.size() + i], box->Indices[i] + n);
    }
}

// The shadow map only needs positions: any two small casters share a draw unless
// one of them is double-sided.
TEST(DrawMergerTest, DepthPassesMergeAcrossMaterialsButNotCulling) {
    auto box = MeshBuilder::Box(Vec3(1));
    auto red = Material::Create(Color(1, 0, 0, 1));
    auto textured = Material::Create(Color(1, 1, 1, 1));
    textured->MainTexture = Texture::White();
    auto doubleSided = Material::Create(Color(1, 1, 0, 1));
    doubleSided->DoubleSided = true;
    Scene s;
    s.Add(box, red);
    s.Add(box, doubleSided);
    s.Add(box, textured, glm::translate(Mat4(1), Vec3(0, 4, 0)));
    s.Add(box, doubleSided);
    DrawMerger m;
    m.MergeDepth(s.Frame(), s.order);
    // Double-sided casters do share a draw with each other: items 0 and 2 form one run, 1 and 3
    // the other.
    ASSERT_EQ(m.Runs().size(), 2u);
    EXPECT_EQ(m.Runs()[0].Item, 0u);
    EXPECT_EQ(m.Runs()[0].Members, 2u);
    EXPECT_EQ(m.Runs()[1].Item, 1u);
    EXPECT_EQ(m.Runs()[1].Members, 2u);
    // Item 2 follows item 0 directly, raised by 4, because a run's members are stored together
    // whatever lay between them in the order.
    EXPECT_EQ(m.Vertices()[box->Vertices.size()].Position,
              Vec3(s.items[2].Model * Vec4(box->Vertices[0].Position, 1)));
}
