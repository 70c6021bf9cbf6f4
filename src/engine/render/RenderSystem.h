#pragma once
// The engine's render step: steps particle systems (animation phase), gathers the
// live cameras, sun, ambient/fog and renderers of all scenes into a RenderFrame,
// computes visibility per renderer and delivers OnBecameVisible/OnBecameInvisible,
// then draws with the current renderer (the null one headless) and lets overlay
// drawers (the UI) add their quads on top.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/render/Frustum.h"
#include "engine/render/IRenderer.h"
#include "engine/render/OverlayBatch.h"

namespace bl {

class Renderer;

// Something that draws screen-space quads after the scene (the UI canvases).
class IOverlayDrawer {
public:
    virtual ~IOverlayDrawer() = default;
    virtual void DrawOverlay(OverlayBatch& batch) = 0;
};

class RenderSystem : public EngineSystem {
public:
    RenderSystem();
    ~RenderSystem() override;
    int Order() const override { return 100; } // after other systems' late/render work

    // The renderer to draw with (not owned); null = the built-in null renderer.
    void SetRenderer(IRenderer* renderer);
    IRenderer& CurrentRenderer() { return m_renderer ? *m_renderer : *m_null; }
    // Screen size in pixels; the app sets it from the window (and on resize).
    void SetScreenSize(int widthPx, int heightPx);
    int ScreenWidth() const;
    int ScreenHeight() const;

    // Overlay drawers run in the order added; Remove before destroying one.
    void AddOverlayDrawer(IOverlayDrawer* drawer);
    void RemoveOverlayDrawer(IOverlayDrawer* drawer);

    void Animate(float deltaSeconds, float unscaledDeltaSeconds) override;
    void Render() override;

    // Only the visibility part of Render (tests; the render step runs it too).
    void UpdateVisibility();

    const RenderFrame& LastFrame() const { return m_frame; }
    const OverlayBatch& Overlay() const { return m_overlay; }

private:
    void BuildFrame();
    // Returns true when any callback ran (the scene may have changed).
    bool DeliverVisibility();
    void Deliver(Renderer& r, bool visible);

    std::unique_ptr<IRenderer> m_null;
    IRenderer* m_renderer = nullptr;
    int m_screenW = 0, m_screenH = 0;
    std::vector<IOverlayDrawer*> m_drawers;
    OverlayBatch m_overlay;
    RenderFrame m_frame;
    std::vector<CameraItem> m_cameras;
    std::vector<DrawItem> m_items;
    std::vector<BillboardItem> m_billboards;
    std::vector<Frustum> m_frustums;
    std::vector<Renderer*> m_renderScratch;
    std::vector<std::pair<Ref<Renderer>, bool>> m_changes;
};

} // namespace bl
