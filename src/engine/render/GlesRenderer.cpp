/*
 * Draws a frame with OpenGL ES 3: a sun shadow map first, then the cameras in sorted order, then
 * the 2D overlay on top. BeginFrame picks the scene size and prepares the buffers, Render fills
 * them, and Resolve copies an offscreen scene into the window before the overlay, a pixel read or
 * the end of the frame. Meshes and textures carry their own GPU slots, which are filled on first
 * use and refreshed when the version or the renderer's generation changes. Binds, blending,
 * culling and uniforms go through cached copies of GL state, so code that calls GL directly must
 * update or reset the matching cache. The methods need the GL context current, and Initialize has
 * to succeed before a frame is begun.
 */
#include "engine/render/GlesRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#ifdef __EMSCRIPTEN__
#include <cstdlib>

#include <emscripten.h>
#endif

#include "engine/core/Log.h"
#include "engine/render/GlesShaders.h"
#include "engine/render/GpuGarbageQueue.h"

#ifdef __EMSCRIPTEN__
// WebGL answers GL_RENDERER with "WebKit WebGL" whatever draws; the driver's own name
// comes from WEBGL_debug_renderer_info where the browser offers it (null otherwise).
// Freed by the caller. (JavaScript: not for clang-format.)
// clang-format off
EM_JS(char*, busline_unmasked_gl_renderer, (), {
    var ext = GLctx && GLctx.getExtension("WEBGL_debug_renderer_info");
    var name = ext && GLctx.getParameter(ext.UNMASKED_RENDERER_WEBGL);
    return name ? stringToNewUTF8(String(name)) : 0;
});
// clang-format on
#endif

namespace bl {
namespace {

// The name of what rasterises: GL_RENDERER, and in a browser the driver behind WebGL.
std::string DriverName() {
    // glGetString can return null, for example without a current context, and building a
    // std::string from null is undefined, so null becomes an empty name.
    const char* gl = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string name = gl ? gl : "";
#ifdef __EMSCRIPTEN__
    // The driver's name is appended instead of replacing the first one, so the substring search in
    // IsSoftwareRasteriser sees both.
    if (char* unmasked = busline_unmasked_gl_renderer()) {
        name += std::string(" (") + unmasked + ")";
        std::free(unmasked);
    }
#endif
    return name;
}

// Returns the shader's name, or 0 after adding the compiler's message to log. A failed shader is
// deleted here, so the caller has nothing to release for it.
unsigned Compile(GLenum type, const char* src, std::string& log) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        // The buffer starts zeroed and its last byte is held back, so the text stays terminated
        // even if the driver writes nothing.
        glGetShaderInfoLog(s, sizeof(buf) - 1, nullptr, buf);
        log += buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns the linked program or 0. The error pointer may be null. A failure assigns the text
// instead of appending it, so when several programs fail, the last message is the one the caller
// reads.
unsigned Link(const char* vs, const char* fs, const char* what, std::string* error) {
    std::string log;
    // Both stages are compiled before either result is checked, so one log can carry the messages
    // of both.
    const GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, log);
    if (!v || !f) {
        if (error) *error = std::string(what) + " shader: " + log;
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader just marks it: GL frees it together with the program. Doing it
    // here means neither path below has to remember the shaders.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        glGetProgramInfoLog(p, sizeof(buf) - 1, nullptr, buf);
        if (error) *error = std::string(what) + " program: " + buf;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Describes Vertex to the vertex array and the array buffer that are bound at the moment of the
// call, so both must be bound first. Locations 0 to 3 are position, normal, texture coordinate and
// tint, and have to agree with the inputs of the vertex shaders.
void MeshLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, Position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, Normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, UV));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, Tint));
}

} // namespace

// Keeps the options and nothing more; the GL objects are made in Initialize, which can report a
// failure.
GlesRenderer::GlesRenderer(const GlesRendererOptions& options) : m_options(options) {}

// Builds the programs, looks up their uniforms, makes the streaming buffers and settles sample
// count and scale. A false return leaves the object unusable but destructible: the destructor
// skips programs that are 0.
bool GlesRenderer::Initialize(std::string* error) {
    auto& q = GpuGarbageQueue::Instance();
    // Names still queued belong to an earlier context. In this one the same numbers could denote
    // new objects, so they are dropped and not deleted.
    q.items.clear();
    // Slots compare their stored generation with this number; a mismatch tells EnsureMesh,
    // BindTexture and EnsureRenderTarget that the slot's names are not from this renderer.
    m_generation = q.nextGeneration++;
    q.generation = m_generation;

    // The see-through variants are only used by items that dither; the untextured ones
    // by surfaces without a texture (most of a town), which skip a texture fetch per
    // pixel that would read white; see the shader.
    const char* names[kLitVariants] = {"lit", "lit see-through", "lit untextured",
                                       "lit untextured see-through"};
    bool linked = true;
    // The index is a set of variant bits, the same ones UseLit combines, and names[] has to follow
    // that order. A failed variant does not stop the loop, so the remaining ones are still tried.
    for (int v = 0; v < kLitVariants; ++v) {
        std::string fs = GlesShaders::kLitFragment;
        std::string defines;
        if (v & kSeeThroughVariant) defines += "#define SEE_THROUGH 1\n";
        if (v & kUntexturedVariant) defines += "#define UNTEXTURED 1\n";
        // GLSL ES wants the #version directive ahead of everything else, so the defines go in just
        // after the first line break.
        fs.insert(fs.find('\n') + 1, defines);
        m_lit[v] = Link(GlesShaders::kLitVertex, fs.c_str(), names[v], error);
        linked = linked && m_lit[v];
    }
    m_depthProgram = Link(GlesShaders::kDepthVertex, GlesShaders::kDepthFragment, "depth", error);
    m_overlayProgram = Link(GlesShaders::kOverlayVertex, GlesShaders::kOverlayFragment, "overlay", error);
    if (!linked || !m_depthProgram || !m_overlayProgram) return false;

    for (int v = 0; v < kLitVariants; ++v) {
        const GLuint prog = m_lit[v];
        auto L = [&](const char* n) { return glGetUniformLocation(prog, n); };
        // The initialisers are positional: their order must match the fields of LitUniforms. A
        // uniform that a variant does not use yields location -1, and glUniform calls silently
        // ignore that, so the variants can share one setup path.
        m_litU[v] =
            LitUniforms{L("u_model"),          L("u_viewProj"), L("u_lightViewProj"),  L("u_normalMat"),
                        L("u_mainTexST"),      L("u_offset"),   L("u_flipV"),          L("u_mainTex"),
                        L("u_shadowMap"),      L("u_color"),    L("u_emission"),       L("u_toSun"),
                        L("u_sunColor"),       L("u_ambSky"),   L("u_ambGround"),      L("u_lit"),
                        L("u_receiveShadows"), L("u_shadowOn"), L("u_shadowStrength"), L("u_shadowBias"),
                        L("u_shadowTexel"),    L("u_dither"),   L("u_camPos"),         L("u_fog"),
                        L("u_fogColor")};
    }
    m_u = m_litU[0];
    m_depthMvp = glGetUniformLocation(m_depthProgram, "u_mvp");
    m_overlayScreen = glGetUniformLocation(m_overlayProgram, "u_screen");
    m_overlayTex = glGetUniformLocation(m_overlayProgram, "u_tex");

    glGenVertexArrays(1, &m_dynVao);
    glGenBuffers(1, &m_dynVbo);
    glGenBuffers(1, &m_dynIbo);
    glBindVertexArray(m_dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_dynVbo);
    // The element buffer binding is stored in the vertex array, unlike the array buffer binding.
    // Later uploads can therefore bind the vertex array and refill the indices without binding the
    // index buffer again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_dynIbo);
    MeshLayout();

    // Merged draws get buffers of their own, apart from the billboards' buffers, because
    // billboards are uploaded while a camera's merged data is still in use.
    glGenVertexArrays(1, &m_mergeVao);
    glGenBuffers(1, &m_mergeVbo);
    glGenBuffers(1, &m_mergeIbo);
    glBindVertexArray(m_mergeVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_mergeVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_mergeIbo);
    MeshLayout();

    glGenVertexArrays(1, &m_uiVao);
    glGenBuffers(1, &m_uiVbo);
    glGenBuffers(1, &m_uiIbo);
    glBindVertexArray(m_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_uiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_uiIbo);
    const GLsizei st = sizeof(OverlayVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, st, (void*)offsetof(OverlayVertex, Position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, st, (void*)offsetof(OverlayVertex, UV));
    glEnableVertexAttribArray(2);
    // The colour bytes are normalised, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, st, (void*)offsetof(OverlayVertex, Rgba));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, st, (void*)offsetof(OverlayVertex, Local));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, st, (void*)offsetof(OverlayVertex, Shape));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, st, (void*)offsetof(OverlayVertex, Mode));
    glBindVertexArray(0);

    const std::string rn = DriverName();
    // A software rasteriser shades and stores every sample on the CPU: multisampling
    // there roughly doubles the frame, so by default it is left off.
    m_software = IsSoftwareRasteriser(rn);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Windows without alpha (a browser's canvas, most desktop windows) get an RGB
    // scene, so that one blit resolves it into them.
    GLint windowAlpha = 8;
    // The alpha bits are asked of the bound draw framebuffer, so the window has to be bound first.
    // Should the query fail, the starting value of 8 leads to RGBA8.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetIntegerv(GL_ALPHA_BITS, &windowAlpha);
    m_sceneFormat = windowAlpha > 0 ? GL_RGBA8 : GL_RGB8;
    // Automatic means 4 samples on a GPU and none in software. An explicit request is cut to the
    // driver's limit: 8 wanted with a limit of 4 gives 4. A result below 2 becomes 0, which the
    // rest of the code reads as no multisampling.
    const int wanted = m_options.Msaa == kMsaaAuto ? (m_software ? 0 : 4) : m_options.Msaa;
    m_samples = wanted > 1 ? std::min(wanted, int(maxSamples)) : 0;
    if (m_samples < 2) m_samples = 0;
    // The finiteness test comes first because clamp lets NaN through. A scale of 0.3 becomes 0.5,
    // 1.5 becomes 1, and NaN becomes 1.
    m_scale = std::isfinite(m_options.RenderScale) ? std::clamp(m_options.RenderScale, 0.5f, 1.f) : 1.f;
    m_dynamic = m_options.DynamicResolution;
    // The controller is rebuilt to start from the configured scale while keeping its settings; the
    // scale is then read back from it, so the two agree from the first frame.
    if (m_dynamic) m_scaleController = RenderScaleController(m_scaleController.Config(), m_scale);
    m_scale = m_dynamic ? m_scaleController.Scale() : m_scale;
    // A particle takes 4 vertices and 6 indices, so both reservations hold 1024 particles before
    // they grow.
    m_billboardVerts.reserve(4 * 1024);
    m_billboardIdx.reserve(6 * 1024);
    Log::Infof("Renderer gles3: {} | {} | MSAA {} | render scale {}",
               reinterpret_cast<const char*>(glGetString(GL_VERSION)), rn, m_samples,
               m_dynamic ? std::string("auto") : fmt::format("{:.2f}", m_scale));
    return true;
}

// A case-sensitive substring search, so extra text around the name, such as the bracketed part
// DriverName adds, does no harm.
bool GlesRenderer::IsSoftwareRasteriser(std::string_view rendererName) {
    // Mesa's llvmpipe and softpipe; SwiftShader (Chromium's WebGL without a GPU,
    // through ANGLE: "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device ...)").
    for (std::string_view software : {"llvmpipe", "softpipe", "SwiftShader"})
        if (rendererName.find(software) != std::string_view::npos) return true;
    return false;
}

GlesRenderer::~GlesRenderer() {
    // Queued names are deleted first, while they still belong to this context; the queue is
    // emptied without deleting further down.
    FreeGarbage();
    if (m_frameFence) glDeleteSync(m_frameFence);
    // The four lit entries are written out by hand, so a further variant has to be added here as
    // well.
    const GLuint progs[] = {m_lit[0], m_lit[1], m_lit[2], m_lit[3], m_depthProgram, m_overlayProgram};
    for (GLuint p : progs)
        if (p) glDeleteProgram(p);
    const GLuint vaos[] = {m_dynVao, m_uiVao, m_mergeVao};
    glDeleteVertexArrays(3, vaos);
    const GLuint bufs[] = {m_dynVbo, m_dynIbo, m_uiVbo, m_uiIbo, m_mergeVbo, m_mergeIbo};
    glDeleteBuffers(6, bufs);
    if (m_sceneFbo) glDeleteFramebuffers(1, &m_sceneFbo);
    if (m_sceneColor) glDeleteRenderbuffers(1, &m_sceneColor);
    if (m_sceneDepth) glDeleteRenderbuffers(1, &m_sceneDepth);
    if (m_resolveFbo) glDeleteFramebuffers(1, &m_resolveFbo);
    if (m_resolveColor) glDeleteRenderbuffers(1, &m_resolveColor);
    if (m_shadowFbo) glDeleteFramebuffers(1, &m_shadowFbo);
    if (m_shadowTex) glDeleteTextures(1, &m_shadowTex);
    // GL names still held by meshes/textures die with the context; their slots see
    // the generation change and never queue them.
    auto& q = GpuGarbageQueue::Instance();
    // Resets the number only if it is still this renderer's own; a renderer initialised later has
    // put its own generation there.
    if (q.generation == m_generation) q.generation = 0;
    q.items.clear();
    if (ActiveRenderer() == this) SetActiveRenderer(nullptr);
}

// Deletes the GL objects that their owners queued instead of deleting themselves. It needs the
// context current, and is called from BeginFrame and the destructor.
void GlesRenderer::FreeGarbage() {
    auto& q = GpuGarbageQueue::Instance();
    for (const auto& it : q.items) {
        const GLuint id = it.id;
        switch (it.kind) {
        case GpuGarbage::Kind::Buffer:
            glDeleteBuffers(1, &id);
            break;
        case GpuGarbage::Kind::VertexArray:
            glDeleteVertexArrays(1, &id);
            break;
        case GpuGarbage::Kind::Texture:
            glDeleteTextures(1, &id);
            break;
        case GpuGarbage::Kind::Framebuffer:
            glDeleteFramebuffers(1, &id);
            break;
        case GpuGarbage::Kind::Renderbuffer:
            glDeleteRenderbuffers(1, &id);
            break;
        }
    }
    q.items.clear();
}

void GlesRenderer::SetFrameBudget(float milliseconds) {
    // Written as a negated comparison so that NaN is refused together with zero and negatives; the
    // second test refuses infinity.
    if (!(milliseconds > 0.f) || !std::isfinite(milliseconds)) return;
    RenderScaleController::Settings settings = m_scaleController.Config();
    settings.BudgetMs = milliseconds;
    // The controller starts again with the new budget but from the scale in use, so the picture
    // does not change size at this call.
    m_scaleController = RenderScaleController(settings, m_scale);
}

// A fixed scale switches the automatic one off. The scene's pixel size is worked out in
// BeginFrame, so the new value shows from the next frame.
void GlesRenderer::SetRenderScale(float scale) {
    m_dynamic = false;
    m_scale = std::isfinite(scale) ? std::clamp(scale, 0.5f, 1.f) : 1.f;
}

// Starts a frame. The order matters: the wait and the deletions come first, then the scale is
// settled, then the scene size follows from it, and the target is made for that size.
void GlesRenderer::BeginFrame(int widthPx, int heightPx) {
    WaitForLastFrame();
    FreeGarbage();
    m_screenW = std::max(1, widthPx);
    m_screenH = std::max(1, heightPx);
    // The frame number is carried across the reset of the statistics; the other counters start
    // again.
    const uint64_t frame = m_stats.Frame + 1;
    m_stats = RenderStats{};
    m_stats.Frame = frame;
    if (m_dynamic) {
        // The whole frame period (game, GL work, swap): what the player waits for.
        const auto now = std::chrono::steady_clock::now();
        // A default time point means no earlier frame exists to measure from, so the first call
        // just records the time.
        if (m_lastBegin != std::chrono::steady_clock::time_point{}) {
            const float ms = std::chrono::duration<float, std::milli>(now - m_lastBegin).count();
            if (m_scaleController.AddFrame(ms)) m_scale = m_scaleController.Scale();
        }
        m_lastBegin = now;
    }
    // 1920x1080 at a scale of 0.75 gives 1440x810. The clamp keeps at least one pixel and does not
    // exceed the window.
    m_viewW = std::clamp(int(std::lround(float(m_screenW) * m_scale)), 1, m_screenW);
    m_viewH = std::clamp(int(std::lround(float(m_screenH) * m_scale)), 1, m_screenH);
    m_resolved = false;
    // Must come after FreeGarbage: GL may hand a deleted name out again, and a remembered vertex
    // array could then match a different object.
    ForgetBindings();
    EnsureSceneTarget();
    // Cleared by the first camera that clears the whole view anyway, else before the
    // first draw or at the end: a software rasteriser pays for every full-screen pass.
    m_clearPending = true;
}

// Puts the caches in a state that matches no real setting. Blend and cull use -1, which no mode
// has, so the next ApplyBlend and ApplyCull do call GL.
void GlesRenderer::ForgetBindings() {
    m_boundTex0 = nullptr;
    m_boundVao = 0;
    m_blend = -1;
    m_cull = -1;
}

// Does the clear that BeginFrame put off, at most once a frame. RenderCamera calls it for a camera
// that does not clear the whole view, and Resolve for a frame in which nothing cleared.
void GlesRenderer::ClearSceneIfPending() {
    if (!m_clearPending) return;
    m_clearPending = false;
    // Nothing drawn yet: start from black so an empty frame is defined.
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFramebuffer());
    glViewport(0, 0, m_viewW, m_viewH);
    // glClear obeys the scissor box and the depth mask, so leftovers of an earlier pass would
    // leave part of the buffer or its depth uncleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Makes or remakes the offscreen scene buffer when its size or sample count no longer fits. On
// failure it gives up one feature and calls itself again: multisampling first, then the reduced
// scale.
void GlesRenderer::EnsureSceneTarget() {
    if (!SceneOffscreen()) return;
    if (m_sceneFbo && m_sceneW == m_viewW && m_sceneH == m_viewH && m_sceneSamples == m_samples) return;
    if (!m_sceneFbo) {
        glGenFramebuffers(1, &m_sceneFbo);
        glGenRenderbuffers(1, &m_sceneColor);
        glGenRenderbuffers(1, &m_sceneDepth);
    }
    // Made at exactly the scaled size (remade when the scale changes, at most once a
    // controller window): the stretching blit filters across the source's edges, and
    // only a buffer's own border is clamped.
    glBindRenderbuffer(GL_RENDERBUFFER, m_sceneColor);
    // Colour and depth must have the same sample count, or the framebuffer is incomplete; hence
    // the same branch for both.
    if (m_samples)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_samples, m_sceneFormat, m_viewW, m_viewH);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, m_sceneFormat, m_viewW, m_viewH);
    glBindRenderbuffer(GL_RENDERBUFFER, m_sceneDepth);
    if (m_samples)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_samples, GL_DEPTH24_STENCIL8, m_viewW, m_viewH);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m_viewW, m_viewH);
    glBindFramebuffer(GL_FRAMEBUFFER, m_sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_sceneDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        glDeleteFramebuffers(1, &m_sceneFbo);
        glDeleteRenderbuffers(1, &m_sceneColor);
        glDeleteRenderbuffers(1, &m_sceneDepth);
        m_sceneFbo = m_sceneColor = m_sceneDepth = 0;
        // A sample count of -1 equals no value m_samples can take, so the failed buffer cannot
        // pass for a current one.
        m_sceneSamples = -1;
        if (m_samples) {
            Log::Warn("Renderer: multisampled scene buffer incomplete; drawing without MSAA");
            m_samples = 0;
        } else {
            Log::Warn("Renderer: scene buffer incomplete; drawing at full resolution");
            // Automatic scaling goes off too; otherwise a later BeginFrame could shrink the view
            // again and ask for the buffer that has just failed.
            m_dynamic = false;
            m_scale = 1.f;
            m_viewW = m_screenW;
            m_viewH = m_screenH;
        }
        EnsureSceneTarget();
        return;
    }
    m_sceneW = m_viewW;
    m_sceneH = m_viewH;
    m_sceneSamples = m_samples;
}

// Provides the single-sampled buffer between a multisampled scene and the window. It copies the
// scene's size and format, because a multisample resolve demands matching formats and equal
// rectangles.
bool GlesRenderer::EnsureResolveTarget() {
    if (m_resolveFbo && m_resolveW == m_sceneW && m_resolveH == m_sceneH) return true;
    if (!m_resolveFbo) {
        glGenFramebuffers(1, &m_resolveFbo);
        glGenRenderbuffers(1, &m_resolveColor);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, m_resolveColor);
    glRenderbufferStorage(GL_RENDERBUFFER, m_sceneFormat, m_sceneW, m_sceneH);
    glBindFramebuffer(GL_FRAMEBUFFER, m_resolveFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_resolveColor);
    m_resolveW = m_sceneW;
    m_resolveH = m_sceneH;
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlesRenderer::EnsureShadowMap() {
    // Render applies the same lower limit of 256 when it computes the shadow setup. The two must
    // stay alike, or the setup would be made for a map of another size.
    const int size = std::max(256, m_options.ShadowMapSize);
    if (m_shadowTex && m_shadowSize == size) return;
    if (!m_shadowTex) {
        glGenTextures(1, &m_shadowTex);
        glGenFramebuffers(1, &m_shadowFbo);
    }
    // The bind below goes to whichever texture unit is active, possibly unit 0, so the remembered
    // texture can no longer be relied on.
    m_boundTex0 = nullptr;
    glBindTexture(GL_TEXTURE_2D, m_shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, sampling returns how much of the neighbourhood passes the depth test,
    // not a depth. ES 3 also needs this mode for linear filtering of a depth texture; without it
    // the texture counts as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadowTex, 0);
    const GLenum none = GL_NONE;
    // The framebuffer has depth alone, so colour output and colour reads are switched off for it.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    m_shadowSize = size;
}

// Returns the mesh's vertex array and leaves it bound, which the draw calls after it depend on.
// Slot entry 0 is the vertex array, 1 the vertex buffer, 2 the index buffer.
unsigned GlesRenderer::EnsureMesh(const Mesh& mesh) {
    GpuSlot& s = mesh.Gpu();
    if (s.Generation != m_generation) {
        // The old names are forgotten, not deleted: they came from another generation and mean
        // nothing in this context.
        s = GpuSlot{};
        glGenVertexArrays(1, &s.Ids[0]);
        glGenBuffers(1, &s.Ids[1]);
        glGenBuffers(1, &s.Ids[2]);
        s.Generation = m_generation;
        ++m_stats.MeshesCreated;
        glBindVertexArray(s.Ids[0]);
        glBindBuffer(GL_ARRAY_BUFFER, s.Ids[1]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.Ids[2]);
        MeshLayout();
        m_boundVao = s.Ids[0];
    }
    // The vertex array must be bound before the upload below, since the index upload goes to the
    // buffer attached to the bound vertex array.
    if (m_boundVao != s.Ids[0]) {
        glBindVertexArray(s.Ids[0]);
        m_boundVao = s.Ids[0];
    }
    if (s.UploadedVersion != mesh.Version()) {
        if (mesh.CpuCopyReleased())
            // Its owner should have made it again for this context; it draws nothing.
            Log::Errorf("Mesh '{}': its CPU copy was released after upload and cannot be uploaded again",
                        mesh.Name);
        // The array buffer binding is not part of the vertex array and may point at another mesh's
        // buffer, so it is set again here; the index buffer came along with the vertex array.
        glBindBuffer(GL_ARRAY_BUFFER, s.Ids[1]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.Vertices.size() * sizeof(Vertex)), mesh.Vertices.data(),
                     GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.Indices.size() * sizeof(uint32_t)),
                     mesh.Indices.data(), GL_STATIC_DRAW);
        s.UploadedVersion = mesh.Version();
        ++m_stats.MeshUploads;
    }
    return s.Ids[0];
}

// Binds a texture for sampling and first creates or uploads it when its slot is out of date. Null
// stands for the white texture, so an untextured surface still has a valid binding.
void GlesRenderer::BindTexture(const Texture* texture, int unit) {
    if (!texture) texture = Texture::White().get();
    GpuSlot& s = texture->Gpu();
    // Runs of draws share a texture (batched town surfaces, glyph pages).
    if (unit == 0 && texture == m_boundTex0 && m_boundTex0Version == texture->Version() &&
        s.Generation == m_generation && !texture->IsRenderTarget())
        return;
    // Forgotten first and remembered again just for an ordinary texture on unit 0. A render target
    // is therefore looked up on each bind, as its GL texture can be replaced.
    m_boundTex0 = nullptr;
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    if (texture->IsRenderTarget()) {
        EnsureRenderTarget(*texture);
        glBindTexture(GL_TEXTURE_2D, s.Ids[0]);
        return;
    }
    if (unit == 0) {
        m_boundTex0 = texture;
        m_boundTex0Version = texture->Version();
    }
    if (s.Generation != m_generation) {
        // The slot's names are from another generation, so it starts empty and gets a new texture.
        s = GpuSlot{};
        glGenTextures(1, &s.Ids[0]);
        s.Generation = m_generation;
        ++m_stats.TexturesCreated;
    }
    glBindTexture(GL_TEXTURE_2D, s.Ids[0]);
    if (s.UploadedVersion == texture->Version()) return;
    ++m_stats.TextureUploads;
    const bool r8 = texture->Format() == TextureFormat::R8;
    // Rows are packed tightly. A one-channel image 5 pixels wide has 5-byte rows, while GL's
    // default alignment of 4 would step 8 bytes from row to row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // An image without pixels passes null, which allocates the storage and leaves its contents
    // undefined.
    glTexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, texture->Width(), texture->Height(), 0,
                 r8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->Pixels().empty() ? nullptr : texture->Pixels().data());
    const bool mip = texture->Filter() == TextureFilter::Trilinear;
    // Trilinear minification reads the mipmaps, and a texture lacking them would be incomplete.
    // They are generated from the level just uploaded, so this has to follow glTexImage2D.
    if (mip) glGenerateMipmap(GL_TEXTURE_2D);
    const GLint mag = texture->Filter() == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mip ? GL_LINEAR_MIPMAP_LINEAR : mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    const GLint wrap = texture->Wrap() == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    s.UploadedVersion = texture->Version();
}

// Returns the framebuffer of a texture that cameras draw into. Slot entry 0 is the colour texture,
// 1 the framebuffer, 2 the depth attachment. A new version rebuilds all three. Building leaves the
// new framebuffer bound; RenderCamera binds the returned name right after.
unsigned GlesRenderer::EnsureRenderTarget(const Texture& t) {
    GpuSlot& s = t.Gpu();
    if (s.Generation == m_generation && s.UploadedVersion == t.Version()) return s.Ids[1];
    m_boundTex0 = nullptr;
    // Names of the current generation are still live and must be deleted before the slot is reset;
    // those of another generation are simply dropped.
    if (s.Generation == m_generation) {
        glDeleteTextures(1, &s.Ids[0]);
        glDeleteFramebuffers(1, &s.Ids[1]);
        if (t.HasDepthTexture())
            glDeleteTextures(1, &s.Ids[2]);
        else
            glDeleteRenderbuffers(1, &s.Ids[2]);
    }
    s = GpuSlot{};
    s.Generation = m_generation;
    glGenTextures(1, &s.Ids[0]);
    glBindTexture(GL_TEXTURE_2D, s.Ids[0]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &s.Ids[1]);
    glBindFramebuffer(GL_FRAMEBUFFER, s.Ids[1]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.Ids[0], 0);
    if (t.HasDepthTexture()) {
        glGenTextures(1, &s.Ids[2]);
        glBindTexture(GL_TEXTURE_2D, s.Ids[2]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, t.Width(), t.Height(), 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Nearest filtering, unlike the shadow map: this depth texture has no comparison mode, and
        // ES 3 does not allow linear filtering of depth without it.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.Ids[2], 0);
    } else {
        glGenRenderbuffers(1, &s.Ids[2]);
        glBindRenderbuffer(GL_RENDERBUFFER, s.Ids[2]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.Width(), t.Height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.Ids[2]);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Warnf("Renderer: render target {} ({}x{}) is incomplete", t.Name, t.Width(), t.Height());
    s.UploadedVersion = t.Version();
    return s.Ids[1];
}

// Sets the blend function unless it is already in force. Code that enables or disables blending
// directly has to write m_blend as well, as RenderShadowMap and RenderCamera do.
void GlesRenderer::ApplyBlend(BlendMode mode) {
    if (m_blend == int(mode)) return;
    m_blend = int(mode);
    switch (mode) {
    case BlendMode::Opaque:
        glDisable(GL_BLEND);
        break;
    case BlendMode::AlphaBlend:
        glEnable(GL_BLEND);
        // Alpha has factors of its own so that coverage accumulates: 0.5 drawn over 0.5 gives 0.5
        // + 0.5 * 0.5 = 0.75. With the colour factors it would fall to 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Additive:
        glEnable(GL_BLEND);
        // The colour is scaled by its alpha and added, while the target's alpha stays as it was.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        break;
    }
}

// Draws the 3D part of a frame, between BeginFrame and the resolve. The shadow map is made once
// and shared by the cameras.
void GlesRenderer::Render(const RenderFrame& frame) {
    const ShadowSetup shadow = ComputeShadowSetup(frame, std::max(256, m_options.ShadowMapSize));
    // Needed even with shadows off, because RenderCamera binds this texture to the shadow sampler
    // in either case.
    EnsureShadowMap();
    if (shadow.Enabled) RenderShadowMap(frame, shadow);
    SortCameras(frame.Cameras, m_order);
    for (uint32_t ci : m_order)
        RenderCamera(frame, frame.Cameras[ci], shadow);
    // Leaves no vertex array bound, so an index buffer bound by later code cannot end up attached
    // to a mesh.
    glBindVertexArray(0);
    m_boundVao = 0;
}

// Slabs lying on the ground (roads, pavements, ground plates, markings) are left out of
// the shadow map: they can only shade what lies lower than their top, i.e. the ground
// beside them, and a step of at most 20 cm lies within the depth bias (0.0015 of the
// map's ~170 m depth range is ~25 cm), so it never darkened anything. They cover most
// of the map, so they were most of its fill.
bool GlesRenderer::LiesOnTheGround(const Bounds& b) {
    // A plate from -0.2 to 0.1 has a low top and is 0.3 thick, so it is left out. A block from -1
    // to 0.1 has the same top but is 1.1 thick, so it still casts.
    constexpr float kGroundSlabTop = 0.2f, kGroundSlabThickness = 0.5f;
    return b.Max.y <= kGroundSlabTop && b.Max.y - b.Min.y <= kGroundSlabThickness;
}

// A blended surface of alpha 0 (blending multiplies its colour by its alpha, and
// the shader's alpha is the colour's times the texture's and the vertices') drawn
// without depth writes changes no pixel: such renderers are there to be seen (their
// visibility callbacks), e.g. invisible probes around pedestrians. A software
// rasteriser would still pay for their fill and, in a browser, for the draw.
bool GlesRenderer::LeavesPixelsUnchanged(const bl::DrawItem& item) {
    const Material& mat = *item.MaterialRef;
    // Opaque drawing does not blend, so it writes its colour and depth even when the alpha is 0.
    if (mat.Blend == BlendMode::Opaque) return false;
    return ResolveSurface(mat, item.Block).BaseColor.a <= 0.f;
}

// Renders the casters' depth as seen from the sun. Casters are collected, filtered, merged into
// runs and uploaded, in that order, since the runs refer to the data just uploaded.
void GlesRenderer::RenderShadowMap(const RenderFrame& frame, const ShadowSetup& setup) {
    EnsureShadowMap();
    CollectShadowCasters(frame, setup, m_casters);
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
    glViewport(0, 0, m_shadowSize, m_shadowSize);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Closed casters draw only their faces turned to the sun: the nearest surface to
    // the light is always one of those, so the map is the same while the far sides
    // cost no fill. (Drawing only the far sides instead lets light leak under walls
    // standing on the ground.) Double-sided surfaces draw both sides.
    glCullFace(GL_BACK);
    // Blending was switched off directly above, so its cache is told. Culling is set to unknown,
    // as the face was chosen without enabling the test; the first ApplyCull then sets both.
    m_blend = int(BlendMode::Opaque);
    m_cull = -1;
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more so on surfaces steep to it, so that a lit
    // surface does not shadow itself through rounding.
    glPolygonOffset(2.f, 4.f);
    glUseProgram(m_depthProgram);
    if (!m_groundCasters)
        std::erase_if(m_casters, [&](uint32_t i) { return LiesOnTheGround(frame.Items[i].WorldBounds); });
    m_merger.MergeDepth(frame, m_casters);
    UploadMerged();
    for (const DrawMerger::Run& run : m_merger.Runs()) {
        const bl::DrawItem& item = frame.Items[run.Item];
        ApplyCull(!item.MaterialRef->DoubleSided);
        if (run.Merged) {
            // An unmerged run binds its mesh's own vertex array, so the merged one is asked for
            // again at each merged run; the cache makes repeats free.
            BindMergedGeometry();
            // Merged vertices are already in world space, so the light's matrix is used without a
            // model matrix.
            glUniformMatrix4fv(m_depthMvp, 1, GL_FALSE, &setup.LightViewProjection[0][0]);
            // GL wants the start as a byte offset into the index buffer: first index 300 with
            // 4-byte indices is byte 1200.
            glDrawElements(GL_TRIANGLES, GLsizei(run.IndexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(uintptr_t(run.FirstIndex) * sizeof(uint32_t)));
        } else {
            EnsureMesh(*item.MeshRef);
            const Mat4 mvp = setup.LightViewProjection * item.Model;
            glUniformMatrix4fv(m_depthMvp, 1, GL_FALSE, &mvp[0][0]);
            glDrawElements(GL_TRIANGLES, GLsizei(item.MeshRef->IndexCount()), GL_UNSIGNED_INT, nullptr);
        }
        ++m_stats.ShadowDrawCalls;
    }
    // Left on, the offset would also shift the depth of the surfaces the cameras draw next.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);
    m_cull = 0;
}

// Draws one camera into its own render target or the scene: clear, opaque items, blended items,
// then billboards. Opaque comes first so that its depth hides the blended surfaces behind it.
void GlesRenderer::RenderCamera(const RenderFrame& frame, const CameraItem& cam, const ShadowSetup& shadow) {
    m_camera = &cam;
    int tw = m_screenW, th = m_screenH;
    if (cam.Target && cam.Target->IsRenderTarget()) {
        glBindFramebuffer(GL_FRAMEBUFFER, EnsureRenderTarget(*cam.Target));
        tw = cam.Target->Width();
        th = cam.Target->Height();
        m_targetIsRT = true;
    } else {
        // A camera clearing the whole view does the frame's pending clear itself.
        const bool wholeView = cam.Viewport.x <= 0.f && cam.Viewport.y <= 0.f && cam.Viewport.z >= 1.f &&
                               cam.Viewport.w >= 1.f && cam.Clear == CameraClear::SolidColor;
        if (wholeView)
            m_clearPending = false;
        else
            ClearSceneIfPending();
        glBindFramebuffer(GL_FRAMEBUFFER, SceneFramebuffer());
        tw = m_viewW;
        th = m_viewH;
        m_targetIsRT = false;
    }
    // The viewport is given in fractions of the target: x 0.5 on a target 1280 wide starts at
    // pixel 640. Width and height are kept to at least one pixel.
    const int vx = int(cam.Viewport.x * float(tw)), vy = int(cam.Viewport.y * float(th));
    const int vw = std::max(1, int(cam.Viewport.z * float(tw))),
              vh = std::max(1, int(cam.Viewport.w * float(th)));
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport but obeys the scissor box, so this keeps a camera with a
    // partial view from clearing its neighbours.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glDepthMask(GL_TRUE);
    if (cam.Clear == CameraClear::SolidColor) {
        glClearColor(cam.ClearColor.r, cam.ClearColor.g, cam.ClearColor.b, cam.ClearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else if (cam.Clear == CameraClear::DepthOnly) {
        // The colour already there stays, so this camera draws over the earlier ones without being
        // hidden by their depth.
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    BuildCameraQueue(frame, cam, m_queue);
    const int visible = int(m_queue.Opaque.size() + m_queue.Transparent.size());
    m_stats.VisibleItems += visible;
    // Both counters add up over the cameras: with 100 items, a camera that sees 30 adds 30 visible
    // and 70 culled. Billboards are not counted.
    m_stats.CulledItems += int(frame.Items.size()) - visible;
    ++m_stats.CamerasRendered;

    // Uniform values belong to a program, so each variant needs the camera's values before UseLit
    // can switch freely between them.
    for (int v = 0; v < kLitVariants; ++v) {
        glUseProgram(m_lit[v]);
        SetCameraUniforms(m_litU[v], frame, cam, shadow);
        // SetCameraUniforms has just sent the fog without going through the cache. If the cache
        // still held a fogless draw's value, the next fogless draw would be skipped and come out
        // with fog.
        m_drawU[v].Fog = m_fog;
    }
    // The loop above and the shadow and overlay passes bind programs without telling UseLit.
    // Resetting the index makes the next call really bind one.
    m_litCurrent = -1;
    UseLit(false, nullptr);
    glActiveTexture(GL_TEXTURE1);
    // A depth texture stays bound to the shadow sampler even when shadows are off.
    glBindTexture(GL_TEXTURE_2D, m_shadowTex);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // Runs hold positions in buffers that each merge refills, so merging, uploading and drawing
    // have to stay together for one queue.
    m_merger.MergeSurfaces(frame, m_queue.Opaque);
    UploadMerged();
    for (const DrawMerger::Run& run : m_merger.Runs()) {
        if (run.Merged)
            DrawMergedRun(frame.Items[run.Item], run);
        else
            DrawItem(frame.Items[run.Item]);
    }
    // Blended surfaces are tested against depth but do not write it, so they do not cut away other
    // blended surfaces drawn after them.
    glDepthMask(GL_FALSE);
    for (uint32_t i : m_queue.Transparent)
        if (!LeavesPixelsUnchanged(frame.Items[i])) DrawItem(frame.Items[i]);
    for (uint32_t i : m_queue.Billboards)
        DrawBillboards(frame.Billboards[i], cam);
    // The depth mask must be on again before a later clear, since glClear leaves depth untouched
    // while it is off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    m_blend = int(BlendMode::Opaque);
    glDisable(GL_SCISSOR_TEST);
}

// Sends the values that stay fixed for a camera. glUniform calls act on the program in use, so the
// caller binds the matching one first. It also sets m_fog, which the draw calls reuse.
void GlesRenderer::SetCameraUniforms(const LitUniforms& u, const RenderFrame& frame, const CameraItem& cam,
                                     const ShadowSetup& shadow) {
    const Mat4 vp = cam.ViewProjection();
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &vp[0][0]);
    glUniformMatrix4fv(u.lightViewProj, 1, GL_FALSE, &shadow.LightViewProjection[0][0]);
    // The light direction points away from the sun and the shader gets the opposite. Without a sun
    // the direction is straight up and the colour black, so the vector stays a valid unit vector.
    const Vec3 toSun = frame.HasSun ? -glm::normalize(frame.Sun.Direction) : Vec3(0, 1, 0);
    const Vec3 sunColor = frame.HasSun ? Vec3(frame.Sun.LightColor) * frame.Sun.Intensity : Vec3(0);
    glUniform3fv(u.toSun, 1, &toSun[0]);
    glUniform3fv(u.sunColor, 1, &sunColor[0]);
    glUniform3fv(u.ambSky, 1, &frame.Env.AmbientSky[0]);
    glUniform3fv(u.ambGround, 1, &frame.Env.AmbientGround[0]);
    // Cameras that draw into a texture go without shadows unless m_rtShadows is set.
    const bool sampleShadows = shadow.Enabled && (!cam.Target || m_rtShadows);
    glUniform1f(u.shadowOn, sampleShadows ? 1.f : 0.f);
    glUniform1f(u.shadowStrength, frame.Sun.ShadowStrength);
    glUniform1f(u.shadowBias, frame.Sun.ShadowBias);
    // The step between neighbouring shadow texels in texture coordinates: 1/2048 for a map of
    // 2048.
    const float texel = m_shadowSize > 0 ? 1.f / float(m_shadowSize) : 0.f;
    glUniform2f(u.shadowTexel, texel, texel);
    glUniform3fv(u.camPos, 1, &cam.Position[0]);
    // Start, end, and a flag for on or off. Materials without fog send (0, 1, 0, 0) instead, with
    // the flag at 0.
    m_fog = Vec4(frame.Env.FogStart, frame.Env.FogEnd, frame.Env.FogEnabled ? 1.f : 0.f, 0.f);
    glUniform4fv(u.fog, 1, &m_fog[0]);
    glUniform3fv(u.fogColor, 1, &frame.Env.FogColor[0]);
    glUniform1i(u.mainTex, 0);
    glUniform1i(u.shadowMap, 1);
}

// Sends the values that differ from draw to draw, leaving out those the program already holds.
// UseLit must come first: it selects both the uniform locations and the cache entry, since each
// variant remembers its own values.
void GlesRenderer::SetDrawUniforms(const Mat4& model, float flipV, const ResolvedSurface& s, float lit,
                                   float receiveShadows, float dither, const Vec4& fog) {
    DrawUniforms& d = m_drawU[m_litCurrent];
    // True when `value` must be sent: it differs from what the program holds.
    auto changed = [&d](auto& held, const auto& value) {
        // Until the first draw has filled the entry, Valid is false and the held values mean
        // nothing, so everything is sent.
        if (d.Valid && held == value) return false;
        held = value;
        return true;
    };
    if (changed(d.Model, model)) {
        glUniformMatrix4fv(m_u.model, 1, GL_FALSE, &model[0][0]);
        // The inverse transpose keeps normals perpendicular under uneven scaling: a scale of (2,
        // 1, 1) gives normals (0.5, 1, 1). It is worked out just when the model matrix changes,
        // and an object that merely moved yields the same matrix, which is not sent again.
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
        if (changed(d.NormalMat, nm)) glUniformMatrix3fv(m_u.normalMat, 1, GL_FALSE, &nm[0][0]);
    }
    if (changed(d.FlipV, flipV)) glUniform1f(m_u.flipV, flipV);
    if (changed(d.MainTexST, s.MainTexST)) glUniform4fv(m_u.mainTexST, 1, &s.MainTexST[0]);
    if (changed(d.Offset, s.Offset)) glUniform4fv(m_u.offset, 1, &s.Offset[0]);
    if (changed(d.Color, s.BaseColor)) glUniform4fv(m_u.color, 1, &s.BaseColor[0]);
    if (changed(d.Emission, s.Emission)) glUniform3fv(m_u.emission, 1, &s.Emission[0]);
    if (changed(d.Lit, lit)) glUniform1f(m_u.lit, lit);
    if (changed(d.ReceiveShadows, receiveShadows)) glUniform1f(m_u.receiveShadows, receiveShadows);
    if (changed(d.Dither, dither)) glUniform1f(m_u.dither, dither);
    if (changed(d.Fog, fog)) glUniform4fv(m_u.fog, 1, &fog[0]);
    d.Valid = true;
}

// Picks the lit program by combining two bits and binds it if it is not the current one. The white
// texture counts as none, because BindTexture puts it in place of null and the result is the same.
void GlesRenderer::UseLit(bool seeThrough, const Texture* texture) {
    const bool untextured = !texture || texture == Texture::White().get();
    const int v = (seeThrough ? kSeeThroughVariant : 0) | (untextured ? kUntexturedVariant : 0);
    if (v == m_litCurrent) return;
    m_litCurrent = v;
    m_u = m_litU[v];
    glUseProgram(m_lit[v]);
}

void GlesRenderer::DrawItem(const bl::DrawItem& item) {
    const Material& mat = *item.MaterialRef;
    const ResolvedSurface s = ResolveSurface(mat, item.Block);
    // The program is chosen before the uniforms are set, as SetDrawUniforms writes into whichever
    // variant is current.
    UseLit(s.Dither, mat.MainTexture.get());
    EnsureMesh(*item.MeshRef);
    BindTexture(mat.MainTexture.get(), 0);
    // A render target has its first row at the bottom, as GL draws it, while uploaded images start
    // at the top; the flip is therefore turned off for render targets.
    const bool rt = mat.MainTexture && mat.MainTexture->IsRenderTarget();
    SetDrawUniforms(item.Model, rt ? 0.f : 1.f, s, mat.Lit ? 1.f : 0.f, mat.ReceiveShadows ? 1.f : 0.f,
                    s.Dither ? 1.f : 0.f, mat.Fog ? m_fog : Vec4(0, 1, 0, 0));
    ApplyBlend(mat.Blend);
    ApplyCull(!mat.DoubleSided);
    glDrawElements(GL_TRIANGLES, GLsizei(item.MeshRef->IndexCount()), GL_UNSIGNED_INT, nullptr);
    ++m_stats.DrawCalls;
    m_stats.Triangles += item.MeshRef->TriangleCount();
}

// Draws several items merged into one range of the shared buffers. The first item supplies the
// surface for the whole run; the model matrix is the identity because the vertices are already in
// world space.
void GlesRenderer::DrawMergedRun(const bl::DrawItem& first, const DrawMerger::Run& run) {
    const Material& mat = *first.MaterialRef;
    ResolvedSurface s = ResolveSurface(mat, first.Block);
    s.BaseColor = Colors::White; // each member's colour is in its vertices
    UseLit(false, mat.MainTexture.get());
    BindMergedGeometry();
    BindTexture(mat.MainTexture.get(), 0);
    SetDrawUniforms(Mat4(1), 1.f, s, mat.Lit ? 1.f : 0.f, mat.ReceiveShadows ? 1.f : 0.f, 0.f,
                    mat.Fog ? m_fog : Vec4(0, 1, 0, 0));
    ApplyBlend(BlendMode::Opaque);
    ApplyCull(!mat.DoubleSided);
    glDrawElements(GL_TRIANGLES, GLsizei(run.IndexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(uintptr_t(run.FirstIndex) * sizeof(uint32_t)));
    ++m_stats.DrawCalls;
    m_stats.Triangles += run.Triangles;
}

// Replaces the shared merge buffers with the merger's current data. The shadow pass and the
// cameras reuse them in turn; draws already issued keep the data they were issued with, because GL
// behaves as if commands ran in order.
void GlesRenderer::UploadMerged() {
    if (m_merger.Indices().empty()) return;
    // The vertex array has to be bound before the index upload, which goes to the index buffer
    // attached to it.
    BindMergedGeometry();
    glBindBuffer(GL_ARRAY_BUFFER, m_mergeVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_merger.Vertices().size() * sizeof(Vertex)),
                 m_merger.Vertices().data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_merger.Indices().size() * sizeof(uint32_t)),
                 m_merger.Indices().data(), GL_STREAM_DRAW);
}

void GlesRenderer::BindMergedGeometry() {
    if (m_boundVao == m_mergeVao) return;
    glBindVertexArray(m_mergeVao);
    m_boundVao = m_mergeVao;
}

// True discards faces turned away from the viewer, false draws both sides. GL is called just when
// the setting changes.
void GlesRenderer::ApplyCull(bool backFaces) {
    const int cull = backFaces ? 1 : 0;
    if (cull == m_cull) return;
    m_cull = cull;
    if (cull) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

// Turns the particles into squares facing the camera and draws them in one call. The corners are
// computed in world space, so the model matrix sent is the identity.
void GlesRenderer::DrawBillboards(const BillboardItem& item, const CameraItem& cam) {
    const Material& mat = *item.MaterialRef;
    // Matrices are indexed column first, so these pick the first and second rows of the view
    // matrix. The rows of its rotation are the camera's right and up axes in world space.
    const Vec3 right(cam.View[0][0], cam.View[1][0], cam.View[2][0]);
    const Vec3 up(cam.View[0][1], cam.View[1][1], cam.View[2][1]);
    m_billboardVerts.clear();
    m_billboardIdx.clear();
    for (const Particle& p : item.Particles) {
        const Vec3 c = item.WorldSpace ? p.Position : Vec3(item.Model * Vec4(p.Position, 1));
        // Half the size to each side of the centre, so a particle of size 2 reaches 1 unit left,
        // right, up and down.
        const Vec3 r = right * (p.Size * 0.5f), u = up * (p.Size * 0.5f);
        const uint32_t base = uint32_t(m_billboardVerts.size());
        m_billboardVerts.push_back({c - r - u, -cam.Forward, {0, 0}, p.Tint});
        m_billboardVerts.push_back({c + r - u, -cam.Forward, {1, 0}, p.Tint});
        m_billboardVerts.push_back({c + r + u, -cam.Forward, {1, 1}, p.Tint});
        m_billboardVerts.push_back({c - r + u, -cam.Forward, {0, 1}, p.Tint});
        // Two triangles share the diagonal from corner 0 to corner 2. For the second particle the
        // base is 4, which gives 4, 5, 6 and 4, 6, 7.
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
            m_billboardIdx.push_back(base + k);
    }
    // Nothing to draw, so the uploads and state changes are skipped.
    if (m_billboardIdx.empty()) return;
    const ResolvedSurface s = ResolveSurface(mat, nullptr);
    UseLit(false, mat.MainTexture.get());
    glBindVertexArray(m_dynVao);
    // Bound directly, so the cache has to be told, or the next mesh could take its own vertex
    // array for the bound one.
    m_boundVao = m_dynVao;
    glBindBuffer(GL_ARRAY_BUFFER, m_dynVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_billboardVerts.size() * sizeof(Vertex)),
                 m_billboardVerts.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_billboardIdx.size() * sizeof(uint32_t)),
                 m_billboardIdx.data(), GL_STREAM_DRAW);
    BindTexture(mat.MainTexture ? mat.MainTexture.get() : nullptr, 0);
    SetDrawUniforms(Mat4(1), 1.f, s, mat.Lit ? 1.f : 0.f, 0.f, 0.f, m_fog);
    // An opaque material is drawn with alpha blending here; the billboard pass runs with depth
    // writes off.
    ApplyBlend(mat.Blend == BlendMode::Opaque ? BlendMode::AlphaBlend : mat.Blend);
    ApplyCull(false);
    glDrawElements(GL_TRIANGLES, GLsizei(m_billboardIdx.size()), GL_UNSIGNED_INT, nullptr);
    ++m_stats.DrawCalls;
    m_stats.Triangles += int(m_billboardIdx.size() / 3);
}

// Brings the finished scene into the window, once a frame however many callers ask. RenderOverlay,
// ReadPixels and EndFrame each call it, so it happens whichever comes first.
void GlesRenderer::Resolve() {
    if (m_resolved) return;
    m_resolved = true;
    ClearSceneIfPending();
    if (!SceneOffscreen() || !m_sceneFbo) {
        // Drawn straight into the window: its depth is not needed past the scene.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The window's own framebuffer takes the names GL_DEPTH and GL_STENCIL here; attachment
        // names are for framebuffers made by the program, as further down.
        const GLenum depth[] = {GL_DEPTH, GL_STENCIL};
        glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, depth);
        return;
    }
    // A blit is cut by the scissor box too, so a leftover one would copy just part of the picture.
    glDisable(GL_SCISSOR_TEST);
    const bool stretch = m_viewW != m_screenW || m_viewH != m_screenH;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_sceneFbo);
    bool done = false;
    // A multisampled scene at the window's size resolves straight into it when the
    // window's format matches (one full-screen pass): tried once, kept if the
    // driver accepts it.
    if (m_samples && !stretch && m_directResolve != 0) {
        // Older errors are drained first, so that the check after the blit reports on the blit
        // alone.
        while (glGetError() != GL_NO_ERROR) {
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, m_viewW, m_viewH, 0, 0, m_screenW, m_screenH, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        if (m_directResolve < 0) {
            m_directResolve = glGetError() == GL_NO_ERROR ? 1 : 0;
            Log::Debugf("Renderer: MSAA resolves {}",
                        m_directResolve ? "straight to the window" : "through its own buffer");
        }
        done = m_directResolve == 1;
    }
    // EnsureResolveTarget may bind its framebuffer for reading as well as drawing, so the scene
    // has to be bound for reading again after it.
    if (!done && m_samples && EnsureResolveTarget()) {
        // A multisampled scene is resolved at its own size first: a resolve cannot
        // stretch, and the window's format may differ.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFbo);
        glBlitFramebuffer(0, 0, m_viewW, m_viewH, 0, 0, m_viewW, m_viewH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resolveFbo);
    }
    if (!done) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Linear filtering smooths a stretched picture; at equal size nearest copies the pixels
        // exactly. The source is either the scene or its resolved copy, whichever is bound for
        // reading.
        glBlitFramebuffer(0, 0, m_viewW, m_viewH, 0, 0, m_screenW, m_screenH, GL_COLOR_BUFFER_BIT,
                          stretch ? GL_LINEAR : GL_NEAREST);
    }
    // The scene buffer's contents are not needed again: the next frame clears them.
    glBindFramebuffer(GL_FRAMEBUFFER, m_sceneFbo);
    const GLenum discard[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_STENCIL_ATTACHMENT};
    glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, discard);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws the 2D batch over the resolved scene at the window's full resolution, so a reduced render
// scale does not blur it. Even an empty batch triggers the resolve.
void GlesRenderer::RenderOverlay(const OverlayBatch& batch) {
    Resolve();
    if (batch.Commands().empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, m_screenW, m_screenH);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Culling was switched off directly, so the cache is set to match.
    m_cull = 0;
    ApplyBlend(BlendMode::AlphaBlend);
    glUseProgram(m_overlayProgram);
    // A batch without a size of its own is taken as laid out for the window.
    const float sw = batch.ScreenWidth() > 0 ? float(batch.ScreenWidth()) : float(m_screenW);
    const float sh = batch.ScreenHeight() > 0 ? float(batch.ScreenHeight()) : float(m_screenH);
    glUniform2f(m_overlayScreen, sw, sh);
    glUniform1i(m_overlayTex, 0);
    glBindVertexArray(m_uiVao);
    m_boundVao = m_uiVao;
    glBindBuffer(GL_ARRAY_BUFFER, m_uiVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch.Vertices().size() * sizeof(OverlayVertex)),
                 batch.Vertices().data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(batch.Indices().size() * sizeof(uint32_t)),
                 batch.Indices().data(), GL_STREAM_DRAW);
    // Batch pixels map to drawable pixels 1:1 unless the batch was laid out at
    // another size; clip rects scale along.
    const float kx = float(m_screenW) / sw, ky = float(m_screenH) / sh;
    for (const OverlayCommand& c : batch.Commands()) {
        if (c.Clipped) {
            glEnable(GL_SCISSOR_TEST);
            const int x = int(float(c.Clip.X) * kx), w = int(float(c.Clip.Width) * kx);
            const int h = int(float(c.Clip.Height) * ky);
            // Clip rectangles count from the top and GL's scissor box from the bottom. In a window
            // 720 high, a clip at Y 10 with height 50 starts at 720 - 10 - 50 = 660.
            const int y = m_screenH - int(float(c.Clip.Y) * ky) - h;
            // GL rejects a negative size with an error and keeps the previous box, so it is raised
            // to 0, which shows nothing.
            glScissor(x, y, std::max(0, w), std::max(0, h));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        BindTexture(c.TextureRef, 0);
        glDrawElements(GL_TRIANGLES, GLsizei(c.IndexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(uintptr_t(c.FirstIndex) * sizeof(uint32_t)));
        ++m_stats.OverlayDrawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    m_boundVao = 0;
    glDepthMask(GL_TRUE);
}

// Finishes the frame: resolves if nothing has done so yet, then sets a fence behind the frame's
// commands for the next BeginFrame to wait on.
void GlesRenderer::EndFrame() {
    Resolve();
#ifndef __EMSCRIPTEN__
    // The browser paces its own frames, and WebGL allows no blocking wait.
    if (m_frameFence) glDeleteSync(m_frameFence);
    m_frameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
}

// Holds the CPU until the GPU has finished the previous frame, so frames do not pile up in the
// driver and add delay to the player's input.
void GlesRenderer::WaitForLastFrame() {
#ifndef __EMSCRIPTEN__
    if (m_frameFence) {
        // A second at most: a stuck driver must not hang the game for good.
        glClientWaitSync(m_frameFence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
        glDeleteSync(m_frameFence);
        m_frameFence = nullptr;
    }
#endif
}

// Copies the window's picture into rgba, 4 bytes a pixel with the top row first. It returns false
// before the first BeginFrame has set a size, or on a GL error. It reads the window, not the scene
// buffer, whose contents Resolve has given up by then.
bool GlesRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (m_screenW <= 0 || m_screenH <= 0) return false;
    Resolve();
    width = m_screenW;
    height = m_screenH;
    rgba.resize(size_t(width) * size_t(height) * 4);
    // Drains older errors so that the result at the end speaks for this read alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL rows start at the bottom; images start at the top.
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 change places, then 1 and
    // 3, and row 2 stays where it is.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + size_t(y) * row;
        uint8_t* b = rgba.data() + size_t(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return glGetError() == GL_NO_ERROR;
}

// Returns a ready renderer, or null with the reason in error if a program fails to build. The
// half-made renderer is then destroyed here, so the GL context must be current during the call.
std::unique_ptr<IRenderer> CreateGlesRenderer(const GlesRendererOptions& options, std::string* error) {
    auto r = std::make_unique<GlesRenderer>(options);
    if (!r->Initialize(error)) return nullptr;
    return r;
}

} // namespace bl
