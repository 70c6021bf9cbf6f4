#pragma once
// What one frame draws, in plain data: the component layer (RenderSystem) fills it
// from the scenes; renderers only read it. Spans point into the caller's reused
// arrays, so building a frame allocates nothing once warm.
#include <cstdint>
#include <span>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSimulation.h"

namespace bl {

struct DrawItem {
    const Mesh* MeshRef = nullptr;
    const Material* MaterialRef = nullptr;
    const PropertyBlock* Block = nullptr; // per-object overrides, may be null
    Mat4 Model{1};
    Bounds WorldBounds;
    int Layer = 0; // 0..31, tested against a camera's culling mask
    bool CastShadows = true;
    int SortingOrder = 0; // ties among transparent items of one queue
    // Bit i: camera i of the frame passes this item's layer and frustum tests. Only
    // meaningful when RenderFrame::CameraVisibilityKnown (the render system fills it
    // while computing visibility, so renderers need not test again).
    uint32_t VisibleCameras = 0;
};

// A particle system's live particles, drawn as camera-facing quads.
struct BillboardItem {
    std::span<const Particle> Particles;
    const Material* MaterialRef = nullptr; // unlit, usually alpha or additive
    Mat4 Model{1}; // applied when the particles are in the emitter's local space
    bool WorldSpace = true;
    Bounds WorldBounds;
    int Layer = 0;
};

enum class CameraClear : uint8_t { SolidColor, DepthOnly, Nothing };

struct CameraItem {
    Mat4 View{1};
    Mat4 Projection{1};
    Vec3 Position{0};
    Vec3 Forward{0, 0, 1};
    Vec3 Up{0, 1, 0};
    // Normalised rect of the target: x, y from the bottom-left, width, height.
    Vec4 Viewport{0, 0, 1, 1};
    CameraClear Clear = CameraClear::SolidColor;
    Color ClearColor{0.5f, 0.7f, 0.9f, 1};
    uint32_t CullingMask = 0xFFFFFFFFu;
    Texture* Target = nullptr; // null = the screen
    bool DepthTexture = false;
    float Depth = 0;           // lower renders first
    bool Orthographic = false;
    float FarClip = 1000;
    Mat4 ViewProjection() const { return Projection * View; }
};

struct SunLight {
    Vec3 Direction{-0.4f, -0.8f, 0.45f}; // the way the light travels (normalised by renderers)
    Color LightColor{1, 0.96f, 0.9f, 1};
    float Intensity = 1.f;
    bool Shadows = true;
    float ShadowStrength = 0.75f; // 0 = no darkening, 1 = full
    float ShadowDistance = 60.f;  // metres from the main camera covered by the map
    float ShadowBias = 0.0015f;
};

struct Environment {
    Color AmbientSky{0.55f, 0.6f, 0.7f, 1};
    Color AmbientGround{0.3f, 0.28f, 0.25f, 1};
    bool FogEnabled = true;
    Color FogColor{0.62f, 0.75f, 0.88f, 1};
    float FogStart = 60.f; // metres
    float FogEnd = 250.f;
};

struct RenderFrame {
    std::span<const CameraItem> Cameras;
    std::span<const DrawItem> Items;
    std::span<const BillboardItem> Billboards;
    bool CameraVisibilityKnown = false; // DrawItem::VisibleCameras is filled (at most 32 cameras)
    bool HasSun = false;
    SunLight Sun;
    Environment Env;
};

struct RenderStats {
    int DrawCalls = 0;        // scene draws (items and billboard batches), all cameras
    int ShadowDrawCalls = 0;
    int OverlayDrawCalls = 0;
    int Triangles = 0;
    int CamerasRendered = 0;
    int VisibleItems = 0;     // item-camera pairs that passed culling
    int CulledItems = 0;
    // GPU objects this frame made and filled: a frame that re-creates what it had
    // (a restart rebuilding its world's batches) shows here.
    int MeshesCreated = 0;   // vertex arrays with their two buffers
    int MeshUploads = 0;     // vertex and index data sent (new meshes and changed ones)
    int TexturesCreated = 0; // sampled textures (render targets not counted)
    int TextureUploads = 0;
    uint64_t Frame = 0;
};

} // namespace bl
