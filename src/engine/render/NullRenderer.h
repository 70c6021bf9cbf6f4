#pragma once
// Headless renderer: no GL, same culling and draw bookkeeping as the GL renderer.
#include "engine/render/IRenderer.h"
#include "engine/render/RenderQueue.h"

namespace bl {

class NullRenderer final : public IRenderer {
public:
    bool IsNull() const override { return true; }
    const char* Name() const override { return "null"; }
    void BeginFrame(int widthPx, int heightPx) override;
    void Render(const RenderFrame& frame) override;
    void RenderOverlay(const OverlayBatch& batch) override;
    void EndFrame() override {}
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override { return false; }

private:
    std::vector<uint32_t> m_casters;
};

} // namespace bl
