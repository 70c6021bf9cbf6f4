#pragma once
// The renderer behind the engine: a GLES3 one for a window (or SDL's offscreen
// driver) and a null one for headless runs that draws nothing but culls and
// counts the same way. One renderer is "active" for the process (screenshots and
// the render system use it).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/OverlayBatch.h"
#include "engine/render/RenderFrame.h"

namespace bl {

class Window;

// Computes a renderer's statistics on request (the render system headless, where
// nothing would read them most frames).
class IStatsProvider {
public:
    virtual ~IStatsProvider() = default;
    virtual void ProvideStats() = 0;
};

class IRenderer {
public:
    virtual ~IRenderer() = default;
    virtual bool IsNull() const = 0;
    virtual const char* Name() const = 0;

    // Starts a frame for a screen of widthPx x heightPx drawable pixels.
    virtual void BeginFrame(int widthPx, int heightPx) = 0;
    // Draws every camera of the frame (render-texture cameras first).
    virtual void Render(const RenderFrame& frame) = 0;
    // Draws the UI on top of the scene, in screen pixels.
    virtual void RenderOverlay(const OverlayBatch& batch) = 0;
    // Finishes the frame into the default framebuffer (MSAA resolve). The caller
    // swaps the window afterwards; take screenshots before the swap.
    virtual void EndFrame() = 0;
    // The finished frame as RGBA8, top row first. False when there is nothing to read.
    virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
    // Uploads a texture now instead of at first use (font atlases before a frame).
    virtual void PrepareTexture(const Texture& texture) {}

    const RenderStats& Stats() const {
        if (IStatsProvider* p = m_statsProvider) {
            m_statsProvider = nullptr;
            p->ProvideStats();
        }
        return m_stats;
    }
    // The rest of this frame's statistics come from `provider` when first asked
    // (cleared by the next BeginFrame's caller or by asking).
    void DeferStats(IStatsProvider* provider) { m_statsProvider = provider; }
    int ScreenWidth() const { return m_screenW; }
    int ScreenHeight() const { return m_screenH; }

protected:
    RenderStats m_stats;
    mutable IStatsProvider* m_statsProvider = nullptr;
    int m_screenW = 0;
    int m_screenH = 0;
};

// The renderer picks the samples: none on a software rasteriser (it pays for every
// sample), 4 on a GPU.
inline constexpr int kMsaaAuto = -1;

struct GlesRendererOptions {
    int Msaa = kMsaaAuto; // samples for the scene buffer; 0 or 1 = none
    int ShadowMapSize = 1024;
    // Scale of the 3D scene's resolution against the screen (0.5..1); the UI is
    // always drawn at full resolution.
    float RenderScale = 1.f;
    // A controller picks the scale from the frame times instead (RenderScale is
    // then where it starts).
    bool DynamicResolution = false;
};

std::unique_ptr<IRenderer> CreateNullRenderer();
// Needs the window's GL context current. Null (and `error` set) when shaders or
// buffers cannot be made.
std::unique_ptr<IRenderer> CreateGlesRenderer(const GlesRendererOptions& options,
                                              std::string* error = nullptr);

IRenderer* ActiveRenderer();
void SetActiveRenderer(IRenderer* renderer);

// Writes the last finished frame of `renderer` (default: the active one) as PNG.
bool SaveScreenshot(IRenderer& renderer, const std::filesystem::path& path);
bool SaveScreenshot(const std::filesystem::path& path);

} // namespace bl
