/*
 * Stands in for a real renderer by counting what would be drawn, without producing pixels.
 * BeginFrame clears the figures, and Render and RenderOverlay then add to them. The rest serves
 * whichever renderer is in use: a global pointer to the active one, and a screenshot writer that
 * asks a renderer for its pixels.
 */
#include "engine/render/NullRenderer.h"

#include <stb/stb_image_write.h>

#include "engine/core/Log.h"

namespace bl {

void NullRenderer::BeginFrame(int widthPx, int heightPx) {
    m_screenW = widthPx;
    m_screenH = heightPx;
    // Saved before the reset, since the frame number is the one figure that runs on across frames.
    const uint64_t frame = m_stats.Frame + 1;
    m_stats = RenderStats{};
    m_stats.Frame = frame;
}

void NullRenderer::Render(const RenderFrame& frame) {
    const ShadowSetup shadow = ComputeShadowSetup(frame, 2048);
    CollectShadowCasters(frame, shadow, m_casters);
    m_stats.ShadowDrawCalls += int(m_casters.size());
    // Counts only: the order cameras and items would be drawn in changes no figure,
    // so nothing is sorted and no queue is built.
    for (uint32_t ci = 0; ci < frame.Cameras.size(); ++ci) {
        const CameraQueueCounts n = CountCameraQueue(frame, ci);
        m_stats.VisibleItems += n.Items;
        // Summed per camera: 10 items of which two cameras see 7 and 4 give 11 visible and 9
        // culled.
        m_stats.CulledItems += int(frame.Items.size()) - n.Items;
        m_stats.DrawCalls += n.Items + n.Billboards;
        m_stats.Triangles += n.Triangles;
        ++m_stats.CamerasRendered;
    }
}

void NullRenderer::RenderOverlay(const OverlayBatch& batch) { m_stats.OverlayDrawCalls += int(batch.Commands().size()); }

std::unique_ptr<IRenderer> CreateNullRenderer() { return std::make_unique<NullRenderer>(); }

namespace {
// Not owned; whoever destroys the active renderer must clear or replace this pointer.
IRenderer* g_active = nullptr;
}

IRenderer* ActiveRenderer() { return g_active; }
void SetActiveRenderer(IRenderer* renderer) { g_active = renderer; }

bool SaveScreenshot(IRenderer& renderer, const std::filesystem::path& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!renderer.ReadPixels(rgba, w, h)) {
        Log::Errorf("Screenshot {}: the {} renderer has no pixels to read (headless?)", path.string(), renderer.Name());
        return false;
    }
    std::error_code ec;
    // The error code keeps this from throwing; if the folder cannot be made, the write below fails
    // and reports it.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // Four bytes per pixel in tightly packed rows, hence a stride of w * 4.
    if (!stbi_write_png(path.string().c_str(), w, h, 4, rgba.data(), w * 4)) {
        Log::Errorf("Screenshot {}: cannot write the PNG file", path.string());
        return false;
    }
    Log::Infof("Screenshot written: {} ({}x{})", path.string(), w, h);
    return true;
}

bool SaveScreenshot(const std::filesystem::path& path) {
    if (!g_active) {
        Log::Errorf("Screenshot {}: no active renderer", path.string());
        return false;
    }
    return SaveScreenshot(*g_active, path);
}

} // namespace bl
