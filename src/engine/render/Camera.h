#pragma once
// A camera: looks along its transform's +Z (Y up), perspective or orthographic,
// draws into a normalised viewport of the screen or of a render texture (minimap),
// clears to a colour, and sees the layers of its culling mask.
// Screen points are pixels with the origin at the top-left (like pointer input).
#include <span>

#include "engine/core/Component.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Texture.h"

namespace bl {

struct Ray {
    Vec3 Origin{0};
    Vec3 Direction{0, 0, 1};
};

class Camera : public Component {
public:
    Camera() = default;
    ~Camera() override;
    std::string_view TypeName() const override { return "Camera"; }

    // The enabled camera tagged "MainCamera"; failing that, the enabled screen camera
    // of lowest depth; null when there is none.
    static Camera* Main();
    static std::span<Camera* const> AllCameras();

    float FieldOfView = 60.f; // vertical, degrees
    float NearClip = 0.3f;
    float FarClip = 1000.f;
    bool Orthographic = false;
    float OrthographicSize = 5.f; // half the view height, metres
    Vec4 Viewport{0, 0, 1, 1};    // normalised x, y (from bottom-left), width, height
    CameraClear ClearFlags = CameraClear::SolidColor;
    Color BackgroundColor{0.62f, 0.75f, 0.88f, 1};
    uint32_t CullingMask = 0xFFFFFFFFu;
    float Depth = 0;
    bool DepthTexture = false;
    // This frame the camera keeps what it last drew into its target texture instead of
    // drawing again (a map redrawn every few frames). It still sees what it shows, so
    // visibility, and whatever wakes on it, does not flicker with its redraws.
    bool SkipDraw = false;

    const TexturePtr& TargetTexture() const { return m_target; }
    void SetTargetTexture(TexturePtr t) { m_target = std::move(t); }

    // Size of what the camera draws into, in pixels (viewport applied).
    Vec2 PixelSize() const;
    float Aspect() const;
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;
    CameraItem MakeItem() const;

    // World point -> screen pixels (top-left origin); z = distance in front of the
    // camera (negative behind it).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // Screen pixels (top-left origin) + distance in front -> world point.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Ray ScreenPointToRay(const Vec2& screen) const;

    // Screen size used when no target texture is set (the render system keeps it
    // up to date; defaults to Device::ScreenWidth/Height).
    static void SetScreenSize(int widthPx, int heightPx);
    static Vec2 ScreenSize();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    TexturePtr m_target;
    bool m_listed = false;
};

} // namespace bl
