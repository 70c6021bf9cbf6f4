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
//
// Full screen, the map can fill a frame rect of the interface (kept up to date as
// that rect moves: a banner strip, a resized window) and show a fixed world area
// north-up (the whole route) instead of following the target. MapMarker and MapPath
// children place things on the map with WorldToMapPoint.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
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
    // When set, the full-screen map fills this rect (any rect of the interface, kept
    // up to date as it moves) instead of FullScreenMapSize/Position.
    Ref<RectTransform> FullScreenFrame;
    // While full screen, show this world box (its x and z; y is ignored) north-up,
    // whole, with `marginFraction` of its size around it, instead of following the
    // target. Cleared by ClearFullScreenBounds (the map follows the target again).
    void SetFullScreenBounds(const Vec3& min, const Vec3& max, float marginFraction = 0.1f);
    void ClearFullScreenBounds();
    bool HasFullScreenBounds() const { return m_hasBounds; }
    // Switches between the corner map and the full-screen map; the corner layout is
    // remembered when going full screen and restored when coming back.
    void ToggleFullScreen();

    // Corner style of the mask image (Free: its corner radius; Rounded: pill ends).
    bl::CornerStyle CornerStyle() const;
    void SetCornerStyle(bl::CornerStyle style);
    Image* MaskImage() const { return m_mask.Get(); }

    // The view the map shows this frame as a projection of world points onto the map:
    // canvas units of the map's rect, from its centre (x right, y up). Taken once for
    // many points (a route), as the view is the same for all of them.
    struct Projection {
        Vec3 Centre{0};
        Vec3 Right{1, 0, 0};
        Vec3 Up{0, 0, 1};
        float UnitsPerMetre = 0;
        Vec2 operator()(const Vec3& world) const {
            const Vec3 d = world - Centre;
            return Vec2(glm::dot(d, Right), glm::dot(d, Up)) * UnitsPerMetre;
        }
    };
    Projection MapProjection() const;
    // Where a world point is drawn on the map (MapProjection() of one point).
    Vec2 WorldToMapPoint(const Vec3& world) const { return MapProjection()(world); }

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
    // What the map shows: the world point at its centre, the heading pointing up
    // (degrees about +Y) and half the metres across its height.
    struct View {
        Vec3 Centre{0};
        float Heading = 0;
        float HalfHeight = 1;
    };
    View CurrentView() const;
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
    bool m_hasBounds = false;
    Vec3 m_boundsMin{0}, m_boundsMax{0};
    float m_boundsMargin = 0.1f;
    float m_viewHalfHeight = 0; // the bounds' camera size last applied (redraw on change)
    UiRect m_appliedFrame{-1, -1, -1, -1};
};

void RegisterMiniMapComponents(ComponentRegistry& registry);

} // namespace bl
