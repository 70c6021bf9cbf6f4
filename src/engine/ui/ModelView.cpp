#include "engine/ui/ModelView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFormat.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace bl {

namespace {
// Stages of views alive at once sit this far apart (metres), well beyond the
// cameras' far clip, so no view sees another's model.
constexpr float kStageSpacing = 500.f;
constexpr float kCameraFarClip = 200.f;
int s_stagesMade = 0;
} // namespace

ModelView::~ModelView() = default;

RectTransform* ModelView::Rect() const {
    return RectTransform::Of(gameObject()->transform());
}

Image* ModelView::ViewImage() const {
    return m_image.Get();
}

void ModelView::Awake() {
    EnsureParts();
}

void ModelView::EnsureParts() {
    GameObject& go = *gameObject();
    if (!m_image) {
        Image* img = go.GetComponent<Image>();
        if (!img) img = go.AddComponent<Image>();
        img->RaycastTarget = false;
        m_image = img;
    }
    if (!m_stage) {
        GameObject* stage = GameObject::Create(go.name + "Stage", go.scene());
        const int slot = s_stagesMade++ % 64;
        stage->transform()->SetPosition(StagePosition + Vec3(kStageSpacing * float(slot), 0, 0));
        stage->layer = Layer;
        GameObject* camGo = GameObject::Create("Camera", stage->transform());
        camGo->layer = Layer;
        Camera* cam = camGo->AddComponent<Camera>();
        cam->CullingMask = 1u << std::clamp(Layer, 0, 31);
        cam->FarClip = kCameraFarClip;
        cam->Depth = -10; // render-texture cameras draw first anyway; keep it off Camera::Main
        GameObject* models = GameObject::Create("Models", stage->transform());
        models->layer = Layer;
        models->transform()->SetLocalRotation(EulerToQuat(ModelRotation));
        // The pose is set once: screens animate the camera afterwards (a slide).
        camGo->transform()->SetLocalPosition(CameraPosition);
        camGo->transform()->SetLocalRotation(EulerToQuat(CameraRotation));
        m_stage = stage;
        m_camera = cam;
        m_models = models->transform();
        if (!IsActiveAndEnabled()) cam->SetEnabled(false);
    }
    m_camera->FieldOfView = FieldOfView;
    m_camera->BackgroundColor = BackgroundColor;
    UpdateTexture();
}

Transform* ModelView::CameraTransform() {
    EnsureParts();
    return m_camera ? m_camera->transform() : nullptr;
}

Transform* ModelView::ModelRoot() {
    EnsureParts();
    return m_models.Get();
}

Camera* ModelView::ViewCamera() {
    EnsureParts();
    return m_camera.Get();
}

void ModelView::Clear() {
    Transform* root = ModelRoot();
    if (!root) return;
    for (Transform* child : root->Children())
        GameObject::Destroy(child->gameObject());
}

GameObject* ModelView::ShowModel(std::string_view templatePath) {
    Clear();
    GameObject* model = InstantiateForDisplay(templatePath, ModelRoot(), Layer);
    if (!model) Log::Warnf("ModelView '{}': cannot show the model '{}'", gameObject()->name, templatePath);
    return model;
}

GameObject* ModelView::ShowModel(const Template& t) {
    Clear();
    SceneFormat::InstantiateOptions options;
    options.DisplayOnly = true;
    options.Layer = Layer;
    GameObject* model = SceneFormat::Instantiate(t, ModelRoot(), options);
    if (!model) Log::Warnf("ModelView '{}': cannot show the model '{}'", gameObject()->name, t.path);
    return model;
}

void ModelView::UpdateTexture() {
    // The texture follows the view's size on screen (times SuperSample), so the
    // model stays sharp without wasting pixels; capped for big monitors.
    int w = 256, h = 256;
    if (RectTransform* rt = Rect()) {
        const UiRect r = rt->Rect();
        const Vec3 s = rt->LossyScale();
        const float ss = std::clamp(SuperSample, 0.25f, 4.f);
        w = int(std::lround(std::abs(r.Width * s.x) * ss));
        h = int(std::lround(std::abs(r.Height * s.y) * ss));
    }
    const int cap = std::max(16, MaxTextureSize);
    if (w > cap || h > cap) { // keep the aspect when capping
        const float k = float(cap) / float(std::max(w, h));
        w = int(float(w) * k);
        h = int(float(h) * k);
    }
    w = std::max(w, 16);
    h = std::max(h, 16);
    if (!m_texture || m_texture->Width() != w || m_texture->Height() != h) {
        // Sizes change only with the layout, so a fresh target is cheap; the old one
        // is released with its last user.
        m_texture = Texture::CreateRenderTarget(w, h);
        m_texture->Name = gameObject()->name + " model view";
        m_texture->SetWrap(TextureWrap::Clamp);
    }
    if (m_camera && m_camera->TargetTexture() != m_texture) m_camera->SetTargetTexture(m_texture);
    if (m_image && m_image->Sprite != m_texture) m_image->Sprite = m_texture;
}

void ModelView::OnEnable() {
    if (m_camera) m_camera->SetEnabled(true);
}

void ModelView::OnDisable() {
    // A hidden view costs nothing: its camera stops rendering with it.
    if (m_camera) m_camera->SetEnabled(false);
}

void ModelView::OnDestroy() {
    if (m_stage) GameObject::Destroy(m_stage.Get());
}

void ModelView::LateUpdate() {
    // The stage lives in the scene the view was made in; if it went, make a new one
    // rather than show a frozen picture.
    if (!m_stage) EnsureParts();
    UpdateTexture();
}

void RegisterModelViewComponents(ComponentRegistry& r) {
    r.Register<ModelView>("ModelView", [](FieldSet<ModelView>& f) {
        f.Field("layer", &ModelView::Layer)
            .Field("stagePosition", &ModelView::StagePosition)
            .Field("cameraPosition", &ModelView::CameraPosition)
            .Field("cameraRotation", &ModelView::CameraRotation)
            .Field("modelRotation", &ModelView::ModelRotation)
            .Field("fieldOfView", &ModelView::FieldOfView)
            .Field("backgroundColor", &ModelView::BackgroundColor)
            .Field("superSample", &ModelView::SuperSample)
            .Field("maxTextureSize", &ModelView::MaxTextureSize);
    });
}

} // namespace bl
