#pragma once
// OpenGL ES 3.0 renderer: lit/unlit materials with property blocks, a sun with a
// PCF shadow map, hemisphere ambient, distance fog, see-through dither, MSAA scene
// buffer resolved to the screen, render-texture cameras, billboards and the UI
// overlay. Needs a current GLES 3 context for its whole life.
#include <cstdint>
#include <vector>

#include "engine/render/IRenderer.h"
#include "engine/render/RenderQueue.h"

namespace bl {

class GlesRenderer final : public IRenderer {
public:
    explicit GlesRenderer(const GlesRendererOptions& options);
    ~GlesRenderer() override;
    // False with `error` when the shaders do not compile or link.
    bool Initialize(std::string* error);

    bool IsNull() const override { return false; }
    const char* Name() const override { return "gles3"; }
    void BeginFrame(int widthPx, int heightPx) override;
    void Render(const RenderFrame& frame) override;
    void RenderOverlay(const OverlayBatch& batch) override;
    void EndFrame() override;
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    void PrepareTexture(const Texture& texture) override { BindTexture(&texture, 0); }

    int MsaaSamples() const { return m_samples; }

private:
    struct LitUniforms {
        int model, viewProj, lightViewProj, normalMat, mainTexST, offset, flipV;
        int mainTex, shadowMap, color, emission, toSun, sunColor, ambSky, ambGround, lit, receiveShadows,
            shadowOn, shadowStrength, shadowBias, shadowTexel, dither, camPos, fog, fogColor;
    };

    // Per-camera uniforms of one lit program (both variants get them per camera).
    void SetCameraUniforms(const LitUniforms& u, const RenderFrame& frame, const CameraItem& cam,
                           const ShadowSetup& shadow);
    // Switches to the see-through (discarding) lit variant or the plain one.
    void UseLit(bool seeThrough);
    void FreeGarbage();
    void EnsureSceneTarget();
    void EnsureShadowMap();
    unsigned EnsureMesh(const Mesh& mesh);
    void BindTexture(const Texture* texture, int unit);
    unsigned EnsureRenderTarget(const Texture& target);
    void RenderShadowMap(const RenderFrame& frame, const ShadowSetup& setup);
    void RenderCamera(const RenderFrame& frame, const CameraItem& camera, const ShadowSetup& setup);
    void DrawItem(const bl::DrawItem& item);
    void DrawBillboards(const BillboardItem& item, const CameraItem& camera);
    void ApplyBlend(BlendMode mode);
    void Resolve();

    GlesRendererOptions m_options;
    uint32_t m_generation = 0;
    unsigned m_depthProgram = 0, m_overlayProgram = 0;
    // Lit program variants: [0] plain, [1] see-through (dither discard).
    unsigned m_lit[2] = {0, 0};
    LitUniforms m_litU[2]{};
    int m_litCurrent = 0;
    LitUniforms m_u{}; // of the variant in use
    int m_depthMvp = -1, m_overlayScreen = -1, m_overlayTex = -1;
    // MSAA scene buffer (when m_samples > 1).
    int m_samples = 0;
    unsigned m_sceneFbo = 0, m_sceneColor = 0, m_sceneDepth = 0;
    unsigned m_resolveFbo = 0, m_resolveColor = 0;
    int m_sceneW = 0, m_sceneH = 0;
    bool m_resolved = false;
    int m_directResolve = -1; // MSAA resolve straight to the window: -1 untried, 1 works, 0 refused
    // Shadow map.
    unsigned m_shadowFbo = 0, m_shadowTex = 0;
    int m_shadowSize = 0;
    // Streams.
    unsigned m_dynVao = 0, m_dynVbo = 0, m_dynIbo = 0;
    unsigned m_uiVao = 0, m_uiVbo = 0, m_uiIbo = 0;
    std::vector<Vertex> m_billboardVerts;
    std::vector<uint32_t> m_billboardIdx;
    CameraQueue m_queue;
    std::vector<uint32_t> m_order;
    std::vector<uint32_t> m_casters;
    const CameraItem* m_camera = nullptr;
    unsigned m_currentTarget = 0;
    bool m_targetIsRT = false;
    Vec4 m_fog{0};
};

} // namespace bl
