#pragma once
// A minimap: an orthographic camera high above the target renders the world into a
// texture, shown by this object's Image (the map's mask: a procedural rounded
// rectangle whose corner style is Free or Rounded). The map centres on `Target` and
// turns with it (or stays north-up), and can be switched to a full-screen size and
// position (the big map) and back.
//
// Put it on a UI object under a Canvas. It adds what is missing on Awake: the Image
// (mask shape), a Mask (so markers placed under it are clipped to the map) and the
// map camera, which lives on its own root object "<name>Camera" in the same scene
// (a camera under a canvas would inherit the canvas's pixel scale).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiTypes.h"

namespace bl {

class Camera;
class ComponentRegistry;
class Image;
class RectTransform;

class MiniMap : public Behaviour {
public:
    std::string_view TypeName() const override { return "MiniMap"; }
    ~MiniMap() override;

    // What the map centres on; none = stays where it is.
    Ref<Transform> Target;
    // True: the map turns so the target's heading points up. False: north (+Z) up.
    bool RotateWithTarget = true;
    // Camera height above the target, metres (must clear the tallest building).
    float CameraHeight = 150.f;
    // Layers the map camera draws.
    uint32_t CullingMask = 0xFFFFFFFFu;
    Color BackgroundColor{0.32f, 0.42f, 0.3f, 1};
    // Largest side of the render texture, pixels (the texture follows the rect's size).
    int MaxTextureSize = 1024;
    // The map is redrawn once every this many frames (1 = every frame) and kept in its
    // texture in between: it moves slowly, while markers over it are UI drawn every
    // frame. A new texture size, zoom, full-screen switch or re-enable redraws at once.
    int RefreshInterval = 2;

    // Zoom: half of the metres shown across the map's height; setting it also sets the
    // map camera's orthographic size (the big map sets both, then restores both).
    float Zoom() const { return m_zoom; }
    void SetZoom(float metres);
    float OrthographicSize() const;
    void SetOrthographicSize(float metres);

    // Full-screen map: canvas units, anchored at the canvas's top-left corner with the
    // map's centre as pivot (the game uses size (h, h) at (w/2, -h/2)).
    Vec2 FullScreenMapSize() const { return m_fullSize; }
    void SetFullScreenMapSize(const Vec2& size) {
        m_fullSize = size;
        if (m_fullScreen) ApplyLayout();
    }
    Vec3 FullScreenMapPosition() const { return m_fullPos; }
    void SetFullScreenMapPosition(const Vec3& pos) {
        m_fullPos = pos;
        if (m_fullScreen) ApplyLayout();
    }
    bool IsFullScreen() const { return m_fullScreen; }
    // Switches between the corner map and the full-screen map; the corner layout is
    // remembered when going full screen and restored when coming back.
    void ToggleFullScreen();

    // Corner style of the mask image (Free: its corner radius; Rounded: pill ends).
    bl::CornerStyle CornerStyle() const;
    void SetCornerStyle(bl::CornerStyle style);
    Image* MaskImage() const { return m_mask.Get(); }

    Camera* MapCamera() const { return m_camera.Get(); }
    const TexturePtr& MapTexture() const { return m_texture; }
    // Re-applies layout, texture size and camera pose now (after a layout change).
    void Refresh();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    void EnsureParts();
    void ApplyLayout();
    // True when the texture was made anew (its old content is gone).
    bool UpdateTexture();
    void UpdateCamera();
    void ScheduleRedraw();
    RectTransform* Rect() const;

    float m_zoom = 60.f;
    Vec2 m_fullSize{1080, 1080};
    Vec3 m_fullPos{960, -540, 0};
    bool m_fullScreen = false;
    bool m_redrawNow = true;
    int m_framesSinceDraw = 0;
    struct SavedLayout {
        Vec2 anchorMin{0}, anchorMax{0}, pivot{0}, sizeDelta{0}, anchoredPosition{0};
    } m_saved;
    Ref<Image> m_mask;
    Ref<Camera> m_camera;
    Ref<GameObject> m_cameraObject;
    TexturePtr m_texture;
    bl::CornerStyle m_corners = bl::CornerStyle::Rounded;
    bool m_cornersSet = false; // set through SetCornerStyle before the mask existed
};

void RegisterMiniMapComponents(ComponentRegistry& registry);

} // namespace bl
