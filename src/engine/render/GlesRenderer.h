#pragma once
// OpenGL ES 3.0 renderer: lit/unlit materials with property blocks, a sun with a
// PCF shadow map, hemisphere ambient, distance fog, see-through dither, an optional
// MSAA scene buffer, a 3D scene drawn at a resolution scale (fixed or kept within
// the frame budget by a controller) and stretched to the screen, render-texture
// cameras, billboards and the UI overlay at full resolution on top. Needs a current
// GLES 3 context for its whole life.
#include <chrono>
#include <cstdint>
#include <vector>

#include <string_view>

#include "engine/render/DrawMerger.h"
#include "engine/render/IRenderer.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/RenderScaleController.h"

struct __GLsync; // GLsync, without the GL header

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
    // True when the driver is a software rasteriser (llvmpipe, softpipe, SwiftShader).
    bool SoftwareRasteriser() const { return m_software; }
    // Whether a driver's name (GL_RENDERER; in a browser the unmasked name WebGL hides
    // behind "WebKit WebGL") is a software rasteriser's.
    static bool IsSoftwareRasteriser(std::string_view rendererName);
    // The 3D scene's resolution scale in use (1 = the screen's).
    float RenderScale() const { return m_scale; }
    // A fixed scale (0.5..1); switches the controller off.
    void SetRenderScale(float scale);
    // The frame time the controller keeps to (default 16.6 ms); a display refreshing
    // slower than 60 Hz caps every frame above that, so the app passes its interval.
    void SetFrameBudget(float milliseconds);
    bool DynamicResolution() const { return m_dynamic; }
    // Pixels of the 3D scene this frame (the screen's times the scale).
    int SceneWidth() const { return m_viewW; }
    // Render-texture cameras (minimap, model views) skip shadow sampling by default:
    // the map is fitted to the main screen camera's near range, so from any other
    // viewpoint it covers a patch and would end at its edge. True samples it anyway.
    void SetRenderTargetShadows(bool on) { m_rtShadows = on; }
    // Slabs lying on the ground (see LiesOnTheGround) are left out of the shadow map
    // by default; true draws them (for comparison).
    void SetGroundShadowCasters(bool on) { m_groundCasters = on; }
    static bool LiesOnTheGround(const Bounds& worldBounds);
    // Small opaque draws of one surface are merged into one draw per pass (see
    // DrawMerger); false draws each item on its own (for comparison).
    void SetDrawMerging(bool on) { m_merger.SetEnabled(on); }
    // True for a blended item of alpha 0, which the transparent pass (no depth
    // writes) leaves out: drawing it would change no pixel.
    static bool LeavesPixelsUnchanged(const bl::DrawItem& item);
    int SceneHeight() const { return m_viewH; }

private:
    struct LitUniforms {
        int model, viewProj, lightViewProj, normalMat, mainTexST, offset, flipV;
        int mainTex, shadowMap, color, emission, toSun, sunColor, ambSky, ambGround, lit, receiveShadows,
            shadowOn, shadowStrength, shadowBias, shadowTexel, dither, camPos, fog, fogColor;
    };

    // Per-camera uniforms of one lit program (both variants get them per camera).
    void SetCameraUniforms(const LitUniforms& u, const RenderFrame& frame, const CameraItem& cam,
                           const ShadowSetup& shadow);
    // Switches to the lit variant for a surface: see-through (discarding) or not,
    // sampling `texture` or, when it is null or white, none.
    void UseLit(bool seeThrough, const Texture* texture);
    void FreeGarbage();
    // Waits until the GL work of the last frame has finished.
    void WaitForLastFrame();
    // The scene goes to its own buffer when it is multisampled or scaled; else
    // straight into the window.
    bool SceneOffscreen() const { return m_samples > 0 || m_viewW != m_screenW || m_viewH != m_screenH; }
    unsigned SceneFramebuffer() const { return SceneOffscreen() ? m_sceneFbo : 0; }
    void EnsureSceneTarget();
    bool EnsureResolveTarget();
    void ClearSceneIfPending();
    void ForgetBindings();
    void EnsureShadowMap();
    unsigned EnsureMesh(const Mesh& mesh);
    void BindTexture(const Texture* texture, int unit);
    unsigned EnsureRenderTarget(const Texture& target);
    void RenderShadowMap(const RenderFrame& frame, const ShadowSetup& setup);
    void RenderCamera(const RenderFrame& frame, const CameraItem& camera, const ShadowSetup& setup);
    void DrawItem(const bl::DrawItem& item);
    // One merged group of small opaque draws, in the state of its first member.
    void DrawMergedRun(const bl::DrawItem& first, const DrawMerger::Run& run);
    // The merger's geometry into the merge buffers (once per pass).
    void UploadMerged();
    void BindMergedGeometry();
    // Back-face culling on, or off for double-sided surfaces.
    void ApplyCull(bool backFaces);
    void DrawBillboards(const BillboardItem& item, const CameraItem& camera);
    void ApplyBlend(BlendMode mode);
    void Resolve();

    GlesRendererOptions m_options;
    uint32_t m_generation = 0;
    unsigned m_depthProgram = 0, m_overlayProgram = 0;
    // Lit program variants, indexed by these bits: see-through (dither discard), and
    // untextured (no texture fetch).
    static constexpr int kSeeThroughVariant = 1, kUntexturedVariant = 2, kLitVariants = 4;
    unsigned m_lit[kLitVariants] = {};
    LitUniforms m_litU[kLitVariants]{};
    int m_litCurrent = 0;
    LitUniforms m_u{}; // of the variant in use
    // What each lit variant's per-draw uniforms hold, so a draw sends only those that
    // differ from the draw before it: neighbouring draws mostly share their material,
    // and in a browser every GL call is a command for its GPU process to decode.
    struct DrawUniforms {
        bool Valid = false; // nothing sent yet
        Mat4 Model{1};
        glm::mat3 NormalMat{1};
        Vec4 MainTexST{0}, Offset{0}, Color{0}, Emission{0}, Fog{0};
        float FlipV = 0, Lit = 0, ReceiveShadows = 0, Dither = 0;
    };
    DrawUniforms m_drawU[kLitVariants];
    void SetDrawUniforms(const Mat4& model, float flipV, const ResolvedSurface& s, float lit,
                         float receiveShadows, float dither, const Vec4& fog);
    int m_depthMvp = -1, m_overlayScreen = -1, m_overlayTex = -1;
    // Scene buffer (multisampled when m_samples > 1) of the scaled size m_viewW x
    // m_viewH, made when first needed.
    int m_samples = 0;
    bool m_software = false;
    unsigned m_sceneFbo = 0, m_sceneColor = 0, m_sceneDepth = 0;
    int m_sceneSamples = -1; // samples the scene buffer was made with
    // The scene's colour format, the window's: a multisampled scene resolves straight
    // into the window only when the two match.
    unsigned m_sceneFormat = 0;
    // Single-sampled copy of a multisampled scene when it must be stretched (or the
    // window refuses a resolve).
    unsigned m_resolveFbo = 0, m_resolveColor = 0;
    int m_resolveW = 0, m_resolveH = 0;
    int m_sceneW = 0, m_sceneH = 0;
    int m_viewW = 0, m_viewH = 0;
    bool m_resolved = false;
    bool m_clearPending = false; // the scene target is not cleared yet this frame
    // Fence at the end of the last frame. A software rasteriser bins every draw into
    // memory until its threads have drawn it, and a swap that does not block (SDL's
    // offscreen driver, some compositors) let the CPU queue frame after frame: 100+ MB
    // of binned scenes under load. BeginFrame waits for it, so the game's update
    // still overlaps the last frame's drawing, but no two frames are queued.
    ::__GLsync* m_frameFence = nullptr;
    // Resolution scale.
    float m_scale = 1.f;
    bool m_dynamic = false;
    RenderScaleController m_scaleController;
    std::chrono::steady_clock::time_point m_lastBegin{};
    // Bound state, so repeated draws of one surface skip the GL calls.
    const Texture* m_boundTex0 = nullptr;
    uint32_t m_boundTex0Version = 0;
    unsigned m_boundVao = 0;
    int m_blend = -1, m_cull = -1; // -1 unknown
    int m_directResolve = -1;      // MSAA resolve straight to the window: -1 untried, 1 works, 0 refused
    // Shadow map.
    unsigned m_shadowFbo = 0, m_shadowTex = 0;
    int m_shadowSize = 0;
    // Streams.
    unsigned m_dynVao = 0, m_dynVbo = 0, m_dynIbo = 0;
    unsigned m_uiVao = 0, m_uiVbo = 0, m_uiIbo = 0;
    // Small opaque draws merged per pass (DrawMerger), streamed each pass.
    unsigned m_mergeVao = 0, m_mergeVbo = 0, m_mergeIbo = 0;
    DrawMerger m_merger;
    std::vector<Vertex> m_billboardVerts;
    std::vector<uint32_t> m_billboardIdx;
    CameraQueue m_queue;
    std::vector<uint32_t> m_order;
    std::vector<uint32_t> m_casters;
    const CameraItem* m_camera = nullptr;
    bool m_targetIsRT = false;
    Vec4 m_fog{0};
    bool m_rtShadows = false;
    bool m_groundCasters = false;
};

} // namespace bl
