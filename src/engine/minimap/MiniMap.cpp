#include "engine/minimap/MiniMap.h"
#include "engine/minimap/MapMarker.h"
#include "engine/minimap/MapPath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace bl {

MiniMap::~MiniMap() = default;

RectTransform* MiniMap::Rect() const {
    return RectTransform::Of(gameObject()->transform());
}

void MiniMap::EnsureParts() {
    GameObject& go = *gameObject();
    if (!m_mask) {
        Image* img = go.GetComponent<Image>();
        if (!img) {
            img = go.AddComponent<Image>();
            img->Shape = ImageShape::RoundedRectangle;
            img->Corners = bl::CornerStyle::Rounded;
            img->CornerRadius = 24;
            img->Thickness = 0; // filled: a thickness would draw only the outline
        }
        // The map is not a button: presses go through to whatever lies below.
        img->RaycastTarget = false;
        if (m_cornersSet) img->Corners = m_corners;
        m_mask = img;
    }
    if (!go.GetComponent<Mask>()) go.AddComponent<Mask>();
    if (!m_camera) {
        GameObject* camGo = GameObject::Create(go.name + "Camera", go.scene());
        Camera* cam = camGo->AddComponent<Camera>();
        cam->Orthographic = true;
        cam->NearClip = 1.f;
        cam->Depth = -10; // render-texture cameras are drawn first anyway; keep it off Camera::Main
        m_cameraObject = camGo;
        m_camera = cam;
    }
    m_camera->OrthographicSize = m_zoom;
    m_camera->CullingMask = CullingMask;
    m_camera->BackgroundColor = BackgroundColor;
    m_camera->FarClip = CameraHeight + 200.f;
    UpdateTexture();
}

void MiniMap::Start() {
    Refresh();
}

void MiniMap::OnEnable() {
    m_redrawNow = true;
    if (m_camera) m_camera->SetEnabled(true);
}

void MiniMap::OnDisable() {
    // A hidden map costs nothing: its camera stops rendering with it.
    if (m_camera) m_camera->SetEnabled(false);
}

void MiniMap::OnDestroy() {
    if (m_cameraObject) GameObject::Destroy(m_cameraObject.Get());
}

void MiniMap::SetZoom(float metres) {
    if (!std::isfinite(metres) || metres <= 0) {
        Log::Warn("MiniMap: zoom must be a positive number of metres; kept " + std::to_string(m_zoom));
        return;
    }
    m_zoom = metres;
    m_redrawNow = true;
    if (m_camera) m_camera->OrthographicSize = metres;
}

float MiniMap::OrthographicSize() const {
    return m_camera ? m_camera->OrthographicSize : m_zoom;
}

void MiniMap::SetOrthographicSize(float metres) {
    if (!std::isfinite(metres) || metres <= 0) return;
    if (!m_camera) EnsureParts();
    m_redrawNow = true;
    if (m_camera) m_camera->OrthographicSize = metres;
}

bl::CornerStyle MiniMap::CornerStyle() const {
    if (Image* img = m_mask.Get()) return img->Corners;
    if (Image* img = gameObject()->GetComponent<Image>()) return img->Corners;
    return bl::CornerStyle::Rounded;
}

void MiniMap::SetCornerStyle(bl::CornerStyle style) {
    m_corners = style;
    m_cornersSet = true;
    if (Image* img = m_mask.Get()) img->Corners = style;
}

void MiniMap::ToggleFullScreen() {
    RectTransform* rt = Rect();
    if (!rt) {
        Log::Warn("MiniMap '" + gameObject()->name +
                  "': full screen needs a RectTransform (put the map under a Canvas)");
        return;
    }
    if (!m_fullScreen) {
        m_saved = {rt->AnchorMin(), rt->AnchorMax(), rt->Pivot(), rt->SizeDelta(), rt->AnchoredPosition()};
        m_fullScreen = true;
        ApplyLayout();
    } else {
        m_fullScreen = false;
        rt->SetLayout(m_saved.anchorMin, m_saved.anchorMax, m_saved.pivot, m_saved.sizeDelta,
                      m_saved.anchoredPosition);
        // The corner map follows the target at its own zoom again.
        if (m_hasBounds && m_camera) m_camera->OrthographicSize = m_zoom;
        m_viewHalfHeight = 0;
    }
    m_redrawNow = true;
    UpdateTexture();
}

void MiniMap::ApplyLayout() {
    RectTransform* rt = Rect();
    if (!rt || !m_fullScreen) return;
    auto* parent = RectTransform::Of(rt->Parent());
    if (RectTransform* frame = FullScreenFrame.Get(); frame && parent) {
        // The frame's corners in the parent's space; the map is centred on them.
        m_appliedFrame = frame->WorldBounds();
        Vec2 lo(INFINITY), hi(-INFINITY);
        for (const Vec3& corner : frame->WorldCorners()) {
            const Vec3 p = parent->InverseTransformPoint(corner);
            lo = glm::min(lo, Vec2(p));
            hi = glm::max(hi, Vec2(p));
        }
        const UiRect pr = parent->Rect();
        rt->SetLayout(Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), hi - lo, (lo + hi) * 0.5f - pr.Center());
        return;
    }
    rt->SetLayout(Vec2(0, 1), Vec2(0, 1), Vec2(0.5f, 0.5f), m_fullSize, Vec2(m_fullPos.x, m_fullPos.y));
}

void MiniMap::SetFullScreenBounds(const Vec3& min, const Vec3& max, float marginFraction) {
    m_boundsMin = glm::min(min, max);
    m_boundsMax = glm::max(min, max);
    m_boundsMargin = std::max(0.f, marginFraction);
    m_hasBounds = true;
    m_redrawNow = true;
}

void MiniMap::ClearFullScreenBounds() {
    if (!m_hasBounds) return;
    m_hasBounds = false;
    m_viewHalfHeight = 0;
    m_redrawNow = true;
    if (m_camera) m_camera->OrthographicSize = m_zoom;
}

MiniMap::View MiniMap::CurrentView() const {
    View v;
    if (m_fullScreen && m_hasBounds) {
        // North up, the whole box in view: the tighter of its two sides decides.
        const UiRect r = Rect() ? Rect()->Rect() : UiRect{0, 0, 1, 1};
        const float aspect = r.Height > 0 ? std::max(1e-3f, r.Width / r.Height) : 1.f;
        const Vec3 size = m_boundsMax - m_boundsMin;
        v.Centre = (m_boundsMin + m_boundsMax) * 0.5f;
        v.HalfHeight = std::max({size.z * 0.5f, size.x * 0.5f / aspect, 10.f}) * (1.f + m_boundsMargin);
        return v;
    }
    v.Centre = m_camera ? m_camera->transform()->Position() - Vec3(0, CameraHeight, 0) : Vec3(0);
    if (Transform* t = Target.Get()) {
        v.Centre = t->Position();
        if (RotateWithTarget) {
            const Vec3 f = t->Forward();
            if (f.x * f.x + f.z * f.z > 1e-8f) v.Heading = glm::degrees(std::atan2(f.x, f.z));
        }
    }
    v.HalfHeight = m_camera ? m_camera->OrthographicSize : m_zoom;
    return v;
}

MiniMap::Projection MiniMap::MapProjection() const {
    const View v = CurrentView();
    const RectTransform* rt = Rect();
    Projection p;
    p.Centre = v.Centre;
    p.UnitsPerMetre = rt && v.HalfHeight > 0 ? rt->Rect().Height * 0.5f / v.HalfHeight : 0.f;
    // The map camera's axes as its view matrix has them: up is the heading, the
    // picture's right is forward x up (the view is a right-handed look-at).
    const Quat q = EulerToQuat(Vec3(90.f, v.Heading, 0.f));
    p.Up = q * Vec3(0, 1, 0);
    p.Right = glm::cross(q * Vec3(0, 0, 1), p.Up);
    return p;
}

bool MiniMap::UpdateTexture() {
    // The texture matches the map's size on screen so the map is neither blurred
    // nor wasteful; capped so a full-screen map on a big monitor stays cheap.
    int w = 256, h = 256;
    if (RectTransform* rt = Rect()) {
        const UiRect r = rt->Rect();
        const Vec3 s = rt->LossyScale();
        w = int(std::lround(std::abs(r.Width * s.x)));
        h = int(std::lround(std::abs(r.Height * s.y)));
    }
    // Capped as a whole: a texture squeezed on one axis only would draw the world
    // stretched, and markers placed by WorldToMapPoint would miss what they mark.
    const int cap = std::max(16, MaxTextureSize);
    if (w > cap || h > cap) {
        const double f = double(cap) / double(std::max(w, h));
        w = int(std::lround(w * f));
        h = int(std::lround(h * f));
    }
    w = std::clamp(w, 16, cap);
    h = std::clamp(h, 16, cap);
    const bool remade = !m_texture || m_texture->Width() != w || m_texture->Height() != h;
    if (remade) {
        // Sizes change only with the layout (full screen on/off), so a fresh target
        // is cheap; the old one is released with its last user.
        m_texture = Texture::CreateRenderTarget(w, h);
        m_texture->Name = gameObject()->name + " map";
        m_texture->SetWrap(TextureWrap::Clamp);
    }
    if (m_camera && m_camera->TargetTexture() != m_texture) m_camera->SetTargetTexture(m_texture);
    if (m_mask && m_mask->Sprite != m_texture) m_mask->Sprite = m_texture;
    return remade;
}

void MiniMap::UpdateCamera() {
    if (!m_camera) return;
    const View v = CurrentView();
    if (m_fullScreen && m_hasBounds) {
        // Every time: EnsureParts puts the zoom back on the camera.
        m_camera->OrthographicSize = v.HalfHeight;
        if (v.HalfHeight != m_viewHalfHeight) m_redrawNow = true;
        m_viewHalfHeight = v.HalfHeight;
    }
    // Pitch 90 turns the camera's +Z straight down and its up to the heading.
    Transform* cam = m_camera->transform();
    cam->SetPosition(v.Centre + Vec3(0, CameraHeight, 0));
    cam->SetRotation(EulerToQuat(Vec3(90.f, v.Heading, 0.f)));
}

void MiniMap::Refresh() {
    EnsureParts();
    ApplyLayout();
    UpdateTexture();
    UpdateCamera();
}

void MiniMap::LateUpdate() {
    // The camera lives in a scene of its own choosing; if that scene went (the map
    // was moved to a surviving scene), make a new one rather than show a frozen map.
    if (!m_camera) EnsureParts();
    // A frame that moved (a banner strip came, the window was resized) takes the map along.
    if (m_fullScreen && FullScreenFrame && FullScreenFrame->WorldBounds() != m_appliedFrame) {
        ApplyLayout();
        m_redrawNow = true;
    }
    if (UpdateTexture()) m_redrawNow = true;
    UpdateCamera();
    ScheduleRedraw();
}

void MiniMap::ScheduleRedraw() {
    if (!m_camera) return;
    // Between redraws the camera skips its draw and its texture keeps the last map; it
    // stays on, so what the map shows stays visible (switched off, everything only the
    // map sees went out of view and back on alternate frames).
    const bool draw = m_redrawNow || m_framesSinceDraw + 1 >= std::max(1, RefreshInterval);
    m_redrawNow = false;
    m_framesSinceDraw = draw ? 0 : m_framesSinceDraw + 1;
    m_camera->SkipDraw = !draw;
}

void RegisterMiniMapComponents(ComponentRegistry& r) {
    r.Register<MiniMap>("MiniMap", [](FieldSet<MiniMap>& f) {
        f.Field("target", &MiniMap::Target)
            .Field("rotateWithTarget", &MiniMap::RotateWithTarget)
            .Field("cameraHeight", &MiniMap::CameraHeight)
            .Field("cullingMask", &MiniMap::CullingMask)
            .Field("backgroundColor", &MiniMap::BackgroundColor)
            .Field("maxTextureSize", &MiniMap::MaxTextureSize)
            .Field("refreshInterval", &MiniMap::RefreshInterval)
            .Field("fullScreenFrame", &MiniMap::FullScreenFrame);
        f.Property<float>("zoom", &MiniMap::Zoom, &MiniMap::SetZoom);
        f.Property<Vec2>("fullScreenMapSize", &MiniMap::FullScreenMapSize, &MiniMap::SetFullScreenMapSize);
        f.Property<Vec3>("fullScreenMapPosition", &MiniMap::FullScreenMapPosition,
                         &MiniMap::SetFullScreenMapPosition);
        f.Property<bl::CornerStyle>("cornerStyle", &MiniMap::CornerStyle, &MiniMap::SetCornerStyle);
    });
    r.Register<MapMarker>("MapMarker", [](FieldSet<MapMarker>& f) {
        f.Field("target", &MapMarker::Target).Field("rotateWithTarget", &MapMarker::RotateWithTarget);
    });
    r.Register<MapPath>("MapPath", [](FieldSet<MapPath>& f) {
        f.Field("color", static_cast<Color MapPath::*>(&MapPath::Colour)).Field("width", &MapPath::Width);
    });
}

} // namespace bl
