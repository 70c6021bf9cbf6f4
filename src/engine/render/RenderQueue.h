#pragma once
// Culling and ordering shared by the GL and the null renderer, so both count the
// same draws and the null renderer's statistics mean something.
#include <cstdint>
#include <vector>

#include "engine/render/Frustum.h"
#include "engine/render/RenderFrame.h"

namespace bl {

struct CameraQueue {
    std::vector<uint32_t> Opaque;      // indices into RenderFrame::Items, front to back
    std::vector<uint32_t> Transparent; // back to front
    std::vector<uint32_t> Billboards;  // indices into RenderFrame::Billboards
    void Clear() {
        Opaque.clear();
        Transparent.clear();
        Billboards.clear();
    }
};

inline bool LayerInMask(int layer, uint32_t mask) { return layer >= 0 && layer < 32 && (mask >> layer) & 1u; }

// Visible items of `camera`, ordered for drawing. When `camera` is one of the
// frame's cameras and the frame carries per-item camera visibility, that is used
// instead of testing the frustum again.
void BuildCameraQueue(const RenderFrame& frame, const CameraItem& camera, CameraQueue& out);

// What BuildCameraQueue would give for frame.Cameras[cameraIndex], counted without
// ordering (the null renderer only reports statistics).
struct CameraQueueCounts {
    int Items = 0;      // opaque and transparent
    int Billboards = 0;
    int Triangles = 0;
};
CameraQueueCounts CountCameraQueue(const RenderFrame& frame, uint32_t cameraIndex);
// Camera drawing order: render-texture cameras first (their images are sampled
// later in the frame), then by Depth; stable otherwise.
void SortCameras(std::span<const CameraItem> cameras, std::vector<uint32_t>& order);

// The sun's shadow map projection, fitted around the main (first screen) camera.
struct ShadowSetup {
    bool Enabled = false;
    Mat4 LightViewProjection{1};
    Frustum LightFrustum;
};
ShadowSetup ComputeShadowSetup(const RenderFrame& frame, int mapSize);
void CollectShadowCasters(const RenderFrame& frame, const ShadowSetup& setup, std::vector<uint32_t>& out);

} // namespace bl
