/*
 * Checks a UI widget that shows a 3D model through a camera of its own, which draws into a texture
 * that the UI then displays as an image. The fixture writes two small model files into a temporary
 * asset folder, puts a view on the test canvas and runs one layout and one engine step, so the
 * tests start from a view that already has its stage, camera and texture. From there they look at
 * the camera setup, at models being shown and replaced, and at how long a stage lives.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Paths.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/ui/ModelView.h"

using namespace bl;
namespace fs = std::filesystem;

namespace {

// The part of a vehicle that simulates; a model shown in the UI must not have it.
class Engineering : public Behaviour {};

class ModelViewTest : public test::UiScene {
protected:
    static void SetUpTestSuite() {
        auto& r = ComponentRegistry::Get();
        RegisterRenderComponents(r);
        RegisterModelViewComponents(r);
        // Engineering has to be a known type because the model files name it; its absence from the
        // shown copy then comes from the view, not from a failed lookup.
        r.Register<Engineering>("Engineering");
    }
    void SetUp() override {
        UiScene::SetUp();
        dir = fs::temp_directory_path() / ("busline_modelview_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "cars");
        Paths::SetAssetRoot(dir);
        // Each test writes the same two model paths, so models cached by an earlier test are
        // dropped first.
        Resources::ClearCache();
        for (const char* name : {"Red", "Blue"})
            std::ofstream(dir / "cars" / (std::string(name) + ".json"))
                << R"({"name": ")" << name << R"(", "components": [ {"type": "Engineering"} ],
                   "children": [ {"name": "Body", "components": [ {"type": "MeshRenderer", "primitive": "Box"} ]} ]})";
        view = AddRect("Showroom", {960, 700}, {400, 300})->gameObject()->AddComponent<ModelView>();
        // The layout comes before the step so that the view's 400x300 size is settled when its
        // texture is sized.
        ui->LayoutNow();
        engine.Step(1.f / 60.f);
    }
    void TearDown() override {
        Paths::SetAssetRoot({});
        fs::remove_all(dir);
        UiScene::TearDown();
    }

    fs::path dir;
    ModelView* view = nullptr;
};

TEST_F(ModelViewTest, ItsOwnCameraDrawsOnlyTheStageLayerIntoTheImage) {
    Camera* cam = view->ViewCamera();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->CullingMask, 1u << 5);
    EXPECT_EQ(cam->transform()->Root()->Parent(), nullptr);
    EXPECT_EQ(cam->transform()->Root()->gameObject()->GetComponent<RectTransform>(), nullptr)
        << "the stage must not sit under the canvas, whose pixel scale it would inherit";
    EXPECT_LT(cam->transform()->Position().y, -1000.f) << "far from the world's cameras";
    ASSERT_TRUE(view->ViewTexture());
    EXPECT_TRUE(view->ViewTexture()->IsRenderTarget());
    EXPECT_EQ(cam->TargetTexture(), view->ViewTexture());
    EXPECT_EQ(view->ViewImage()->Sprite, view->ViewTexture());
    EXPECT_EQ(view->ViewTexture()->Width(), 800) << "twice the view's size on screen";
    EXPECT_EQ(view->ViewTexture()->Height(), 600);
    EXPECT_NE(Camera::Main(), cam);
}

TEST_F(ModelViewTest, ShowsADisplayCopyOnTheLayerAndReplacesIt) {
    GameObject* red = view->ShowModel("cars/Red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->transform()->Parent(), view->ModelRoot());
    EXPECT_EQ(red->GetComponent<Engineering>(), nullptr);
    GameObject* body = red->transform()->Find("Body")->gameObject();
    EXPECT_NE(body->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(body->layer, 5);

    GameObject* blue = view->ShowModel("cars/Blue");
    ASSERT_NE(blue, nullptr);
    // Removal of the red model may wait for the engine's next step, so the children are counted
    // only after one.
    engine.Step(1.f / 60.f);
    ASSERT_EQ(view->ModelRoot()->Children().size(), 1u) << "the earlier model is gone";
    EXPECT_EQ(view->ModelRoot()->Children()[0]->gameObject()->name, "Blue");
    EXPECT_EQ(view->ShowModel("cars/Missing"), nullptr);
}

TEST_F(ModelViewTest, TwoViewsHaveSeparateStagesAndAViewTakesItsStageAlong) {
    ModelView* other = AddRect("Reward", {500, 300}, {200, 200})->gameObject()->AddComponent<ModelView>();
    engine.Step(1.f / 60.f);
    const float apart = glm::length(other->ModelRoot()->Position() - view->ModelRoot()->Position());
    // Each camera sees at most FarClip far, so stages two such distances apart stay out of each
    // other's pictures.
    EXPECT_GE(apart, 2 * other->ViewCamera()->FarClip) << "neither camera reaches the other's model";

    view->gameObject()->SetActive(false);
    EXPECT_FALSE(view->ViewCamera()->Enabled()) << "a hidden view does not render";
    view->gameObject()->SetActive(true);
    EXPECT_TRUE(view->ViewCamera()->Enabled());

    // The reference is taken while the view still exists; it reads as false once the stage object
    // has been destroyed.
    Ref<GameObject> stage = view->ModelRoot()->Parent()->gameObject();
    GameObject::Destroy(view->gameObject());
    engine.Step(1.f / 60.f);
    engine.Step(1.f / 60.f);
    EXPECT_FALSE(stage);
}

} // namespace
