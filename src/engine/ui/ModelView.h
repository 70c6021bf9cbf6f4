#pragma once
// Shows 3D models inside the UI (a showroom, a reward's prize): a camera of its own
// renders a small stage into a texture that this object's Image shows, as the
// minimap does with the world. Models are display-only copies of their templates
// (SceneFormat::InstantiateForDisplay): no physics body, no vehicle simulation, no
// behaviours, all on `Layer`, which only this view's camera draws.
//
// Put it on a UI object under a Canvas. The stage is a root object "<name>Stage" of
// the same scene, far below the world so no world camera sees it and the world's
// shadows and fog stay off it; it holds "Camera" (the view camera) and "Models"
// (the parent of what is shown). Each live view gets a stage of its own.
#include <memory>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace bl {

class Camera;
class ComponentRegistry;
class Image;
class RectTransform;
struct Template;

class ModelView : public Behaviour {
public:
    std::string_view TypeName() const override { return "ModelView"; }
    ~ModelView() override;

    // Render layer of the stage and its models (5: the UI layer).
    int Layer = 5;
    // World position of the first view's stage, metres; later views sit beside it.
    Vec3 StagePosition{0, -5000, 0};
    // The camera relative to the stage: position (metres) and Euler angles (degrees).
    Vec3 CameraPosition{0, 2.2f, -15};
    Vec3 CameraRotation{6, 0, 0};
    // Turn of the models' parent, Euler degrees (a three-quarter view of what is shown).
    Vec3 ModelRotation{0, 0, 0};
    float FieldOfView = 32; // vertical, degrees
    // Cleared to this first; a transparent colour lets the UI behind show through.
    Color BackgroundColor{0, 0, 0, 0};
    // Texture pixels per screen pixel: 2 smooths the model's edges.
    float SuperSample = 2;
    // Largest side of the render texture, pixels.
    int MaxTextureSize = 1024;

    // The stage's parts (created on first use).
    Transform* CameraTransform();
    Transform* ModelRoot();
    Camera* ViewCamera();
    const TexturePtr& ViewTexture() const { return m_texture; }
    Image* ViewImage() const;

    // Destroys what ModelRoot holds and shows a display-only copy of the template
    // (a resource path such as "cars/Bus_03"); null, logged, when it cannot be built.
    GameObject* ShowModel(std::string_view templatePath);
    GameObject* ShowModel(const Template& model);
    // Destroys every model under ModelRoot.
    void Clear();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    void EnsureParts();
    void UpdateTexture();
    RectTransform* Rect() const;

    Ref<GameObject> m_stage;
    Ref<Transform> m_models;
    Ref<Camera> m_camera;
    Ref<Image> m_image;
    TexturePtr m_texture;
};

void RegisterModelViewComponents(ComponentRegistry& registry);

} // namespace bl
