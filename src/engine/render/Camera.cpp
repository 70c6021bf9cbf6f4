/*
 * Keeps a list of enabled cameras and turns a camera's transform and lens settings into matrices,
 * render items and screen/world conversions. OnEnable and OnDisable maintain the list that Main
 * searches. The conversions share ViewMatrix and ProjectionMatrix, and measure against the render
 * target if there is one, else the screen size.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/Device.h"

namespace bl {
namespace {
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cams;
    return cams;
}
// Zero means not set; ScreenSize then asks Device.
Vec2 g_screen{0, 0};
} // namespace

// Leaves the list even if still enabled, so no dangling pointer remains in it.
Camera::~Camera() { OnDisable(); }

void Camera::OnEnable() {
    if (m_listed) return;
    Cameras().push_back(this);
    m_listed = true;
}

void Camera::OnDisable() {
    if (!m_listed) return;
    auto& c = Cameras();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    m_listed = false;
}

std::span<Camera* const> Camera::AllCameras() { return Cameras(); }

// The first enabled camera with the tag wins, even one drawing to a target. Otherwise it is the
// lowest Depth among cameras without a target, the earlier enabled on a tie, or null.
Camera* Camera::Main() {
    Camera* best = nullptr;
    for (Camera* c : Cameras())
        if (c->gameObject()->tag == "MainCamera") return c;
    for (Camera* c : Cameras())
        if (!c->m_target && (!best || c->Depth < best->Depth)) best = c;
    return best;
}

void Camera::SetScreenSize(int widthPx, int heightPx) { g_screen = Vec2(float(widthPx), float(heightPx)); }

Vec2 Camera::ScreenSize() {
    if (g_screen.x > 0 && g_screen.y > 0) return g_screen;
    return Vec2(float(Device::ScreenWidth()), float(Device::ScreenHeight()));
}

Vec2 Camera::PixelSize() const {
    const Vec2 full = m_target ? Vec2(float(m_target->Width()), float(m_target->Height())) : ScreenSize();
    // At least one pixel each way, so Aspect does not divide by zero.
    return Vec2(std::max(1.f, full.x * Viewport.z), std::max(1.f, full.y * Viewport.w));
}

float Camera::Aspect() const {
    const Vec2 s = PixelSize();
    return s.x / s.y;
}

Mat4 Camera::ViewMatrix() const {
    const Transform* t = transform();
    const Vec3 p = t->Position();
    return glm::lookAt(p, p + t->Forward(), t->Up());
}

Mat4 Camera::ProjectionMatrix() const {
    // Keeps the planes apart and in front of the camera: clips of 0 and 0 become 0.001 and 0.002.
    const float n = std::max(1e-3f, NearClip), f = std::max(n + 1e-3f, FarClip);
    if (Orthographic) {
        // OrthographicSize is half the view height: 5 shows 10 units from bottom to top.
        const float h = OrthographicSize, w = h * Aspect();
        return glm::ortho(-w, w, -h, h, n, f);
    }
    return glm::perspective(glm::radians(std::clamp(FieldOfView, 1.f, 179.f)), Aspect(), n, f);
}

CameraItem Camera::MakeItem() const {
    CameraItem c;
    c.View = ViewMatrix();
    c.Projection = ProjectionMatrix();
    c.Position = transform()->Position();
    c.Forward = transform()->Forward();
    c.Up = transform()->Up();
    c.Viewport = Viewport;
    c.Clear = ClearFlags;
    c.ClearColor = BackgroundColor;
    c.CullingMask = CullingMask;
    c.Target = m_target.get();
    c.DepthTexture = DepthTexture;
    c.Depth = Depth;
    c.Orthographic = Orthographic;
    c.FarClip = FarClip;
    return c;
}

// The result has its origin top-left with y down, while Viewport counts y from the bottom, hence
// the flip. With a full viewport on 1280x720, a point straight ahead gives (640, 360). z is the
// depth along the view axis, negative behind the camera.
Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec4 clip = ProjectionMatrix() * ViewMatrix() * Vec4(world, 1);
    const Vec3 eye = Vec3(ViewMatrix() * Vec4(world, 1));
    const float w = std::abs(clip.w) > 1e-9f ? clip.w : 1e-9f;
    const Vec2 ndc(clip.x / w, clip.y / w);
    const Vec2 full = m_target ? Vec2(float(m_target->Width()), float(m_target->Height())) : ScreenSize();
    const float x = (Viewport.x + (ndc.x * 0.5f + 0.5f) * Viewport.z) * full.x;
    const float yUp = (Viewport.y + (ndc.y * 0.5f + 0.5f) * Viewport.w) * full.y;
    return Vec3(x, full.y - yUp, -eye.z);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const Ray r = ScreenPointToRay(Vec2(screen));
    // Distance is along the view axis from the camera, as WorldToScreenPoint reports it.
    if (Orthographic) return r.Origin + r.Direction * (screen.z - NearClip);
    // Turns depth into distance along the slanted ray: depth 10 with a cosine of 0.8 means
    // travelling 12.5.
    const float along = glm::dot(r.Direction, transform()->Forward());
    return transform()->Position() + r.Direction * (along > 1e-6f ? screen.z / along : screen.z);
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    const Vec2 full = m_target ? Vec2(float(m_target->Width()), float(m_target->Height())) : ScreenSize();
    const float nx = ((screen.x / full.x) - Viewport.x) / Viewport.z * 2.f - 1.f;
    const float ny = (((full.y - screen.y) / full.y) - Viewport.y) / Viewport.w * 2.f - 1.f;
    const Mat4 inv = glm::inverse(ProjectionMatrix() * ViewMatrix());
    // Unprojects the same pixel on the near and far planes; the ray starts on the near one and
    // points at the other.
    Vec4 a = inv * Vec4(nx, ny, -1, 1), b = inv * Vec4(nx, ny, 1, 1);
    a /= a.w;
    b /= b.w;
    Ray r;
    r.Origin = Vec3(a);
    r.Direction = glm::normalize(Vec3(b) - Vec3(a));
    return r;
}

} // namespace bl
