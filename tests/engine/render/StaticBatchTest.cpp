// Static batching on a drawing renderer: batched renderers keep their own
// visibility callbacks, a changed member rebuilds its batch, steady frames
// allocate nothing, and the null renderer never batches.
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/IRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "support/AllocationCounter.h"

namespace bl {
namespace {

// Counts the visibility callbacks its own object receives; the constructor opts in to them. The
// counts are never reset, so the numbers expected below are totals since the box was made.
struct VisibilityProbe : Behaviour {
    VisibilityProbe() { SetListensForVisibility(true); }
    int visible = 0;
    int invisible = 0;
    void OnBecameVisible() override { ++visible; }
    void OnBecameInvisible() override { ++invisible; }
};

// Stands in for the GL renderer: draws nothing, but is not the null one, so the
// render system batches for it. The frame is read from the render system.
class DrawingRenderer final : public IRenderer {
public:
    bool IsNull() const override { return false; }
    const char* Name() const override { return "test"; }
    void BeginFrame(int w, int h) override { m_screenW = w, m_screenH = h; }
    void Render(const RenderFrame&) override {}
    void RenderOverlay(const OverlayBatch&) override {}
    void EndFrame() override {}
    bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
};

class StaticBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.CreateScene("Test");
        render = &engine.System<RenderSystem>();
        render->SetScreenSize(1280, 720);
        render->SetRenderer(&drawing);
        camera = GameObject::Create("Camera");
        camera->AddComponent<Camera>()->FarClip = 100;
    }
    // The render system is given a bare pointer to `drawing`, and as a later member `drawing` is
    // destroyed before `engine`. Detaching it here keeps the engine's teardown from reaching a
    // dead renderer.
    void TearDown() override { render->SetRenderer(nullptr); }
    // Makes a box one unit wide with its own probe. The probe sits beside the renderer on the same
    // object, so it still hears callbacks when only the renderer is switched off.
    MeshRenderer* MakeBox(const char* name, const Vec3& pos, const Color& color, bool isStatic = true) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->SetPrimitive("Box");
        mr->SetFileColor(color);
        mr->IsStatic = isStatic;
        go->AddComponent<VisibilityProbe>();
        return mr;
    }
    static VisibilityProbe& Probe(MeshRenderer* mr) { return *mr->gameObject()->GetComponent<VisibilityProbe>(); }
    // Frame items drawn by a batch (identity model, several members' vertices).
    std::vector<const DrawItem*> BatchItems() const {
        // Batches are told apart by their material's name. The result points into the last frame's
        // item list, so ask again after each Run instead of keeping it.
        std::vector<const DrawItem*> out;
        for (const DrawItem& item : render->LastFrame().Items)
            if (item.MaterialRef && item.MaterialRef->Name == "StaticBatch") out.push_back(&item);
        return out;
    }
    // Vertices of a single box, the unit for counting members: a batch with twice as many holds
    // two.
    static size_t BoxVertices() { return PrimitiveMesh("Box", Vec3(1))->Vertices.size(); }

    Engine engine;
    DrawingRenderer drawing;
    RenderSystem* render = nullptr;
    GameObject* camera = nullptr;
};

TEST_F(StaticBatchTest, MembersDrawAsOneItemAndKeepTheirOwnVisibility) {
    // Both in one 40 m cell: `seen` ahead of the camera, `unseen` far off to the side.
    MeshRenderer* seen = MakeBox("Seen", Vec3(1, 0, 10), Color(1, 0, 0, 1));
    MeshRenderer* unseen = MakeBox("Unseen", Vec3(30, 0, 2), Color(0, 0, 1, 1));
    MeshRenderer* blocked = MakeBox("WithBlock", Vec3(-1, 0, 10), Color(0, 1, 0, 1));
    PropertyBlock block;
    block.SetVector("_Offset", Vec4(0.5f, 0, 0, 0));
    blocked->SetPropertyBlock(block);
    MakeBox("Moving", Vec3(0, 1, 10), Color(1, 1, 0, 1), /*isStatic=*/false);

    engine.Run(1);
    const auto batches = BatchItems();
    ASSERT_EQ(batches.size(), 1u);
    const DrawItem& b = *batches[0];
    EXPECT_EQ(render->LastFrame().Items.size(), 3u) << "the batch, the renderer with a block, the moving one";
    ASSERT_EQ(b.MeshRef->Vertices.size(), 2 * BoxVertices());
    EXPECT_EQ(b.VisibleCameras, 1u) << "drawn by the camera that sees one member";
    EXPECT_EQ(b.MaterialRef->Color(), Colors::White) << "colours live in the vertices";
    // World-space vertices carrying each member's colour.
    bool redAtSeen = false, blueAtUnseen = false;
    // A unit box's corners lie sqrt(3) / 2 = 0.87 from its centre, so a limit of 1 takes in the
    // whole box. Vertices left in local space would sit near the origin and fail.
    for (const Vertex& v : b.MeshRef->Vertices) {
        redAtSeen |= v.Tint == Color(1, 0, 0, 1) && glm::distance(v.Position, Vec3(1, 0, 10)) < 1.f;
        blueAtUnseen |= v.Tint == Color(0, 0, 1, 1) && glm::distance(v.Position, Vec3(30, 0, 2)) < 1.f;
    }
    EXPECT_TRUE(redAtSeen && blueAtUnseen);

    EXPECT_EQ(Probe(seen).visible, 1);
    EXPECT_TRUE(seen->IsVisible());
    EXPECT_EQ(Probe(unseen).visible, 0);
    EXPECT_FALSE(unseen->IsVisible());

    // Turn the camera to the other member: callbacks follow each renderer, not the batch.
    camera->transform()->SetPosition(Vec3(30, 0, -8));
    // `unseen` is now 10 m straight ahead, while `seen` is 29 m to the side and only 18 m ahead,
    // out of view.
    engine.Run(1);
    EXPECT_EQ(Probe(unseen).visible, 1);
    EXPECT_EQ(Probe(seen).invisible, 1);
    EXPECT_EQ(BatchItems().at(0)->VisibleCameras, 1u);
    EXPECT_EQ(render->Batcher().Builds(), 1) << "a moving camera does not rebuild";

    camera->SetActive(false);
    engine.Run(1);
    EXPECT_EQ(Probe(unseen).invisible, 1);
    // `at(0)` throws on an empty list, so this also checks that the batch is still in the frame.
    EXPECT_EQ(BatchItems().at(0)->VisibleCameras, 0u) << "no camera draws it, it still casts shadows";
}

TEST_F(StaticBatchTest, MovingOrRemovingAMemberRebuildsItsBatch) {
    MeshRenderer* a = MakeBox("A", Vec3(1, 0, 10), Color(1, 0, 0, 1));
    MeshRenderer* b = MakeBox("B", Vec3(2, 0, 14), Color(0, 0, 1, 1)); // same 40 m cell
    engine.Run(5);
    // Builds() is a running total: five unchanged frames still cost one build.
    EXPECT_EQ(render->Batcher().Builds(), 1);
    EXPECT_EQ(Probe(a).visible, 1);

    a->transform()->SetPosition(Vec3(3, 0, 10));
    engine.Run(3);
    EXPECT_EQ(render->Batcher().Builds(), 2) << "once for the move, not every frame after";
    ASSERT_EQ(BatchItems().size(), 1u);
    // The batch has an identity model, so its local bounds are world bounds: A's centre 3 plus
    // half a box is 3.5. A batch not rebuilt would end at B's edge, 2 + 0.5 = 2.5.
    EXPECT_NEAR(BatchItems()[0]->MeshRef->LocalBounds().Max.x, 3.5f, 1e-4f) << "drawn where it is now";

    b->SetFileColor(Color(0, 1, 0, 1));
    engine.Run(1);
    EXPECT_EQ(render->Batcher().Builds(), 3) << "a changed colour rebuilds";

    a->SetEnabled(false);
    engine.Run(1);
    EXPECT_EQ(Probe(a).invisible, 1);
    ASSERT_EQ(BatchItems().size(), 1u);
    EXPECT_EQ(BatchItems()[0]->MeshRef->Vertices.size(), BoxVertices()) << "a disabled member leaves its batch";
    // What is left is B in the green set above; its first blue or any of A's red would mean old
    // vertices were kept.
    for (const Vertex& v : BatchItems()[0]->MeshRef->Vertices) EXPECT_EQ(v.Tint, Color(0, 1, 0, 1));
}

TEST_F(StaticBatchTest, SteadyBatchedFramesDoNotAllocate) {
    for (int i = 0; i < 40; ++i) MakeBox("Prop", Vec3(float(i % 8) * 6 - 20, 0, float(i / 8) * 6 + 5), Color(1, 0, 0, 1));
    engine.Run(10);
    ASSERT_FALSE(BatchItems().empty());
    // Ten frames have already passed, so the first build and early buffer growth are not counted.
    // BatchItems returns a new vector, so it must be called before the counter starts.
    bl::test::AllocationCounter allocs;
    engine.Run(100);
    EXPECT_EQ(allocs.Stop(), 0);
}

TEST_F(StaticBatchTest, TheNullRendererNeverBatches) {
    render->SetRenderer(nullptr);
    MakeBox("A", Vec3(1, 0, 10), Color(1, 0, 0, 1));
    MakeBox("B", Vec3(-1, 0, 12), Color(0, 0, 1, 1));
    engine.Run(1);
    // Two batches of one member each would also give two items, so the checks that follow are
    // needed to show that nothing was batched.
    EXPECT_EQ(render->LastFrame().Items.size(), 2u);
    EXPECT_TRUE(BatchItems().empty());
    EXPECT_EQ(render->Batcher().BatchCount(), 0u);
}

} // namespace
} // namespace bl
