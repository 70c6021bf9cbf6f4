/*
 * Turns one RenderFrame into index lists: what a camera draws and in which order, the order of the
 * cameras, and which items go into the sun's shadow map. BuildCameraQueue and CountCameraQueue
 * both decide visibility through CameraTest. Shadows take two steps: ComputeShadowSetup fits the
 * light's projection, then CollectShadowCasters culls with the frustum it set. Results index the
 * frame's spans, so they go stale once those arrays are refilled.
 */
#include "engine/render/RenderQueue.h"

#include <algorithm>
#include <cmath>

namespace bl {

namespace {

// The one place deciding whether an item/billboard is drawn by a camera, shared by
// the ordered queue and the counting, so they cannot disagree.
struct CameraTest {
    const RenderFrame& Frame;
    const CameraItem& Camera;
    int Index = -1; // into Frame.Cameras, or -1 for a camera outside the frame
    Frustum View;

    CameraTest(const RenderFrame& frame, const CameraItem& camera)
        : Frame(frame), Camera(camera), View(camera.ViewProjection()) {
        // The camera is recognised by address: a copy of a frame camera keeps Index -1 and takes
        // the mask and frustum tests below instead of the stored bits.
        const CameraItem* first = frame.Cameras.data();
        if (first && &camera >= first && &camera < first + frame.Cameras.size()) Index = int(&camera - first);
    }
    bool Draws(const DrawItem& item) const {
        if (!item.MeshRef || !item.MaterialRef || item.MeshRef->IndexCount() == 0) return false;
        // The stored bit already includes the layer and frustum tests. VisibleCameras = 5 (binary
        // 101) means cameras 0 and 2 draw the item.
        if (Frame.CameraVisibilityKnown && Index >= 0 && Index < 32) return (item.VisibleCameras >> Index) & 1u;
        return LayerInMask(item.Layer, Camera.CullingMask) && View.Intersects(item.WorldBounds);
    }
    bool Draws(const BillboardItem& b) const {
        if (b.Particles.empty() || !b.MaterialRef) return false;
        // Billboards carry no per-camera bits, so they are tested here even when
        // CameraVisibilityKnown is set.
        return LayerInMask(b.Layer, Camera.CullingMask) && View.Intersects(b.WorldBounds);
    }
};

} // namespace

CameraQueueCounts CountCameraQueue(const RenderFrame& frame, uint32_t cameraIndex) {
    CameraQueueCounts n;
    if (cameraIndex >= frame.Cameras.size()) return n;
    const CameraTest test(frame, frame.Cameras[cameraIndex]);
    for (const DrawItem& item : frame.Items) {
        if (!test.Draws(item)) continue;
        ++n.Items;
        n.Triangles += item.MeshRef->TriangleCount();
    }
    for (const BillboardItem& b : frame.Billboards) {
        if (!test.Draws(b)) continue;
        ++n.Billboards;
        // Each particle is a quad of two triangles, so 50 particles add 100.
        n.Triangles += 2 * int(b.Particles.size());
    }
    return n;
}

void BuildCameraQueue(const RenderFrame& frame, const CameraItem& camera, CameraQueue& out) {
    out.Clear();
    const CameraTest test(frame, camera);
    for (uint32_t i = 0; i < frame.Items.size(); ++i) {
        const DrawItem& item = frame.Items[i];
        if (!test.Draws(item)) continue;
        (item.MaterialRef->IsTransparent() ? out.Transparent : out.Opaque).push_back(i);
    }
    // Billboards keep submission order; the sorts below leave them alone.
    for (uint32_t i = 0; i < frame.Billboards.size(); ++i)
        if (test.Draws(frame.Billboards[i])) out.Billboards.push_back(i);
    // Distance along the view direction, not straight-line: an offset of (3, 0, 4) with Forward
    // (0, 0, 1) gives 4, not 5.
    auto depth = [&](uint32_t i) {
        const Vec3 c = frame.Items[i].WorldBounds.Center() - camera.Position;
        return glm::dot(c, camera.Forward);
    };
    // Ties fall back to submission order, so the result is deterministic without
    // stable_sort (which allocates a buffer every call).
    std::sort(out.Opaque.begin(), out.Opaque.end(), [&](uint32_t a, uint32_t b) {
        const int qa = frame.Items[a].MaterialRef->EffectiveQueue(), qb = frame.Items[b].MaterialRef->EffectiveQueue();
        if (qa != qb) return qa < qb;
        const float da = depth(a), db = depth(b);
        if (da != db) return da < db;
        return a < b;
    });
    std::sort(out.Transparent.begin(), out.Transparent.end(), [&](uint32_t a, uint32_t b) {
        const int qa = frame.Items[a].MaterialRef->EffectiveQueue(), qb = frame.Items[b].MaterialRef->EffectiveQueue();
        if (qa != qb) return qa < qb;
        // SortingOrder outranks depth here: a lower value draws first even when it is nearer.
        if (frame.Items[a].SortingOrder != frame.Items[b].SortingOrder)
            return frame.Items[a].SortingOrder < frame.Items[b].SortingOrder;
        const float da = depth(a), db = depth(b);
        // Farther items first, so nearer ones blend over them.
        if (da != db) return da > db;
        return a < b;
    });
}

void SortCameras(std::span<const CameraItem> cameras, std::vector<uint32_t>& order) {
    order.clear();
    for (uint32_t i = 0; i < cameras.size(); ++i) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const bool ta = cameras[a].Target != nullptr, tb = cameras[b].Target != nullptr;
        // A camera with a Target and Depth 5 still precedes a screen camera with Depth -1.
        if (ta != tb) return ta;
        if (cameras[a].Depth != cameras[b].Depth) return cameras[a].Depth < cameras[b].Depth;
        return a < b;
    });
}

ShadowSetup ComputeShadowSetup(const RenderFrame& frame, int mapSize) {
    ShadowSetup s;
    if (!frame.HasSun || !frame.Sun.Shadows || frame.Sun.ShadowStrength <= 0) return s;
    const CameraItem* main = nullptr;
    // The strict comparison keeps the earlier camera when depths tie.
    for (const CameraItem& c : frame.Cameras)
        if (!c.Target && (!main || c.Depth < main->Depth)) main = &c;
    if (!main) return s;
    Vec3 dir = frame.Sun.Direction;
    // A zero vector cannot be normalised, so shadows stay disabled.
    if (glm::length(dir) < 1e-6f) return s;
    dir = glm::normalize(dir);
    const float dist = std::max(1.f, frame.Sun.ShadowDistance);
    // With a distance of 60 the radius is 36 and the centre lies 24 ahead, so coverage along
    // Forward runs from 12 behind the camera to 60 ahead.
    const float radius = dist * 0.6f;
    Vec3 center = main->Position + main->Forward * (dist * 0.4f);
    // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical
    // sun uses Z.
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 view = glm::lookAt(center - dir * radius * 2.f, center, up);
    // Snap the centre to whole shadow texels so the map does not shimmer as the
    // camera moves.
    const float texel = 2.f * radius / float(std::max(1, mapSize));
    Vec4 lc = view * Vec4(center, 1);
    const Vec3 snapped(std::floor(lc.x / texel) * texel, std::floor(lc.y / texel) * texel, lc.z);
    const Vec3 delta = Vec3(glm::inverse(view) * Vec4(snapped, 1)) - center;
    center += delta;
    view = glm::lookAt(center - dir * radius * 2.f, center, up);
    // The eye sits two radii before the centre, so a far plane of four radii reaches equally far
    // beyond it.
    const Mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, radius * 4.f);
    s.Enabled = true;
    s.LightViewProjection = proj * view;
    s.LightFrustum.Set(s.LightViewProjection);
    return s;
}

void CollectShadowCasters(const RenderFrame& frame, const ShadowSetup& setup, std::vector<uint32_t>& out) {
    out.clear();
    // The list is already cleared, so a disabled setup leaves no casters from an earlier call.
    if (!setup.Enabled) return;
    for (uint32_t i = 0; i < frame.Items.size(); ++i) {
        const DrawItem& item = frame.Items[i];
        if (!item.CastShadows || !item.MeshRef || !item.MaterialRef || item.MeshRef->IndexCount() == 0) continue;
        if (item.MaterialRef->IsTransparent()) continue;
        // Tested against the light's frustum, not a camera's: an item outside the view can still
        // cast a shadow into it.
        if (!setup.LightFrustum.Intersects(item.WorldBounds)) continue;
        out.push_back(i);
    }
}

} // namespace bl
