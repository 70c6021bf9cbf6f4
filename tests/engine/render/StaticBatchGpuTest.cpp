// Static batches through the GL renderer: once uploaded a batch gives up its CPU
// copy (the member's shared mesh keeps its own) and still draws; a new renderer,
// which has none of the old GPU copies, gets the batches made again rather than an
// empty upload; and uploading a released mesh is reported.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "support/OffscreenGl.h"

namespace bl {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class StaticBatchGpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.CreateScene("Test");
        if (!gl.Open(160, 120)) GTEST_SKIP() << gl.error;
        render = &engine.System<RenderSystem>();
        GameObject* cam = GameObject::Create("Camera");
        cam->transform()->SetPosition(Vec3(0, 3, -12));
        cam->transform()->LookAt(Vec3(0));
        cam->AddComponent<Camera>()->BackgroundColor = Color(0, 0, 1, 1);
        // One world cell, so one batch; the nearest box covers the centre of the view.
        for (float z : {0.f, 4.f, 8.f}) {
            GameObject* go = GameObject::Create("Box");
            go->transform()->SetPosition(Vec3(1, 0, z));
            auto* mr = go->AddComponent<MeshRenderer>();
            mr->SetPrimitive("Box");
            mr->SetSize(Vec3(4, 4, 2));
            mr->SetFileColor(Color(1, 0, 0, 1));
            mr->IsStatic = true;
            member = mr;
        }
    }
    void TearDown() override {
        if (render) render->SetRenderer(nullptr);
    }
    const Mesh* BatchMesh() const {
        for (const DrawItem& item : render->LastFrame().Items)
            if (item.MaterialRef && item.MaterialRef->Name == "StaticBatch") return item.MeshRef;
        return nullptr;
    }
    // The centre pixel, where the boxes stand in front of a blue clear.
    bool CentreIsRed() {
        std::vector<uint8_t> img;
        int w = 0, h = 0;
        EXPECT_TRUE(gl.renderer->ReadPixels(img, w, h));
        if (img.empty()) return false;
        const size_t i = (size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4;
        const bool red = img[i] > 2 * img[i + 1] && img[i] > 2 * img[i + 2];
        EXPECT_TRUE(red) << "centre " << int(img[i]) << "," << int(img[i + 1]) << "," << int(img[i + 2]);
        return red;
    }

    Engine engine;
    test::OffscreenGl gl;
    RenderSystem* render = nullptr;
    MeshRenderer* member = nullptr;
};

TEST_F(StaticBatchGpuTest, AnUploadedBatchGivesUpItsCpuCopyAndStillDraws) {
    engine.Run(3, kDt);
    const Mesh* batch = BatchMesh();
    ASSERT_TRUE(batch);
    EXPECT_EQ(render->Batcher().BatchCount(), 1u);
    EXPECT_TRUE(batch->CpuCopyReleased());
    EXPECT_TRUE(batch->Vertices.empty() && batch->Indices.empty());
    EXPECT_EQ(batch->IndexCount(), 3 * int(member->Mesh()->Indices.size())) << "the GPU copy's count stays";
    EXPECT_FALSE(member->Mesh()->CpuCopyReleased()) << "a member's shared mesh keeps its arrays";
    EXPECT_FALSE(member->Mesh()->Vertices.empty());
    EXPECT_TRUE(CentreIsRed());
}

TEST_F(StaticBatchGpuTest, ANewRendererGetsTheBatchesMadeAgain) {
    engine.Run(3, kDt);
    ASSERT_TRUE(BatchMesh() && BatchMesh()->CpuCopyReleased());
    const int builds = render->Batcher().Builds();
    // A new renderer has none of the old one's GPU objects, as after a lost context.
    render->SetRenderer(nullptr);
    std::string error;
    gl.renderer = CreateGlesRenderer({}, &error);
    ASSERT_TRUE(gl.renderer) << error;
    render->SetRenderer(gl.renderer.get());
    LogCapture logs;
    engine.Run(3, kDt);
    EXPECT_EQ(render->Batcher().Builds(), builds + 1);
    EXPECT_FALSE(logs.Contains("cannot be uploaded again"));
    EXPECT_TRUE(CentreIsRed());
}

TEST_F(StaticBatchGpuTest, UploadingAReleasedMeshIsReported) {
    engine.Run(3, kDt);
    // A mesh whose owner released it, drawn by a renderer that never had it.
    auto stray = std::make_shared<Mesh>("Stray");
    stray->Vertices = member->Mesh()->Vertices;
    stray->Indices = member->Mesh()->Indices;
    stray->MarkChanged();
    stray->ReleaseCpuCopy();
    member->SetMesh(stray);
    member->IsStatic = false;
    LogCapture logs;
    engine.Run(1, kDt);
    bool drawn = false;
    for (const DrawItem& item : render->LastFrame().Items)
        drawn |= item.MeshRef == stray.get();
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(logs.Contains("Mesh 'Stray': its CPU copy was released after upload"));
}

} // namespace
} // namespace bl
