// Rendered frame times of every scene a player sees, at 1280x720 through the real
// GL renderer (Mesa's llvmpipe when there is no GPU), under SDL's offscreen driver,
// all in one run so the figures compare: a bare full-screen pass (clear and one lit
// full-screen quad with depth, same size and MSAA), the Sandbox, and the game
// playing a level of each world with the autopilot driving. Each scene is also
// given as a multiple of the bare pass, which holds across machines and loads.
// Peak resident memory is printed at the end (and the resident size after each scene).
//
// Environment: BUSLINE_BENCH_FRAMES (default 300 measured frames a scene),
// BUSLINE_MSAA (samples; default: the renderer's choice), BUSLINE_RENDER_SCALE (a fixed
// scale of the 3D scene, or "auto" for the frame-budget controller), BUSLINE_SHADOW_MAP
// (shadow map size). Arguments name the scenes to run (bare, sandbox, level1, level2,
// level4, level13, level22, minimap); none = all but minimap. "minimap" plays level 1
// four times in a row with the minimap's levers crossed: shadow sampling by
// render-texture cameras on/off, map redrawn every frame / every other frame.
// "restart" plays level 1, taps the reset button and times the rendered frames until
// the new attempt stands ready (and a few after): their cost over the steady frame,
// the longest, and the GPU objects the renderer made meanwhile.
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unordered_set>
#include <vector>

#include "App.h"
#include "demos/Sandbox.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/minimap/MiniMap.h"
#include "engine/platform/Window.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"
#include "engine/ui/UISystem.h"
#include "game/autopilot/Autopilot.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/driving/GameScreen.h"
#include "game/screens/UIManager.h"
#include "support/GameSession.h"

using namespace bl;
using Clock = std::chrono::steady_clock;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWidth = 1280, kHeight = 720;

struct Figures {
    std::string name;
    double median = 0, p99 = 0, mean = 0;
    double scale = 1; // the 3D scene's render scale at the end
    long rssKb = 0;
    double meshMb = 0; // vertex and index data of the meshes the frame draws, kept on the CPU
    // Per frame, averaged: scene draws (all cameras), shadow-map draws, UI draws, triangles.
    double draws = 0, shadowDraws = 0, overlayDraws = 0, triangles = 0;
    // CPU time of the whole process (the driver's threads included) per measured frame:
    // the work a frame costs, which a loaded machine stretches less than the wall time.
    double cpuMs = 0;
};

// Sums of the renderer's statistics over the measured frames.
struct DrawCounts {
    double draws = 0, shadowDraws = 0, overlayDraws = 0, triangles = 0;
    int frames = 0;
    double cpuMs = 0;
    void Add(const RenderStats& s) {
        draws += s.DrawCalls;
        shadowDraws += s.ShadowDrawCalls;
        overlayDraws += s.OverlayDrawCalls;
        triangles += s.Triangles;
        ++frames;
    }
    void Into(Figures& f) const {
        if (frames == 0) return;
        f.draws = draws / frames;
        f.shadowDraws = shadowDraws / frames;
        f.overlayDraws = overlayDraws / frames;
        f.triangles = triangles / frames;
        f.cpuMs = cpuMs / frames;
    }
};
DrawCounts g_counts;

double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The frame's distinct meshes (static batches included): what stays on the CPU
// after upload, and what the driver holds a copy of.
double MeshMegabytes(Engine& engine) {
    std::unordered_set<const Mesh*> seen;
    double bytes = 0;
    for (const DrawItem& item : engine.System<RenderSystem>().LastFrame().Items)
        if (item.MeshRef && seen.insert(item.MeshRef).second)
            bytes += double(item.MeshRef->Vertices.size() * sizeof(Vertex) +
                            item.MeshRef->Indices.size() * sizeof(uint32_t));
    return bytes / (1024.0 * 1024.0);
}

long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0) return std::atol(line.c_str() + n + 1);
    return 0;
}

Figures Summarise(std::string name, std::vector<double> ms) {
    Figures f;
    f.name = std::move(name);
    if (ms.empty()) return f;
    double sum = 0;
    for (double m : ms)
        sum += m;
    f.mean = sum / double(ms.size());
    std::sort(ms.begin(), ms.end());
    f.median = ms[ms.size() / 2];
    f.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    f.rssKb = StatusKb("VmRSS:");
    return f;
}

int Frames() {
    const char* e = std::getenv("BUSLINE_BENCH_FRAMES");
    return e ? std::max(10, std::atoi(e)) : 300;
}

// Clear and one lit, depth-tested quad over the whole screen through the same
// renderer, scene buffer and overlay path: what any frame pays at this size.
Figures BarePass(Window& window, GlesRenderer& gles) {
    MeshPtr quad = MeshBuilder::Quad(2.f, 2.f);
    MaterialPtr mat = Material::Create(Color(0.55f, 0.6f, 0.5f, 1));
    CameraItem cam;
    // The quad faces -Z; a camera behind it looking down +Z sees it fill the view.
    cam.Position = Vec3(0, 0, -1);
    cam.Forward = Vec3(0, 0, 1);
    cam.View = glm::lookAt(cam.Position, Vec3(0), Vec3(0, 1, 0));
    cam.Projection = glm::perspective(glm::radians(90.f), 1.f, 0.1f, 10.f);
    DrawItem item;
    item.MeshRef = quad.get();
    item.MaterialRef = mat.get();
    item.WorldBounds = quad->LocalBounds();
    item.CastShadows = false;
    RenderFrame frame;
    frame.Cameras = std::span<const CameraItem>(&cam, 1);
    frame.Items = std::span<const DrawItem>(&item, 1);
    frame.HasSun = true;
    frame.Sun.Shadows = false;
    OverlayBatch none;
    auto one = [&] {
        gles.BeginFrame(kWidth, kHeight);
        gles.Render(frame);
        gles.RenderOverlay(none);
        gles.EndFrame();
        glFinish();
        window.SwapBuffers();
    };
    for (int i = 0; i < 30; ++i)
        one();
    std::vector<double> ms;
    for (int i = 0, n = Frames(); i < n; ++i) {
        const auto t0 = Clock::now();
        one();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    Figures f = Summarise("bare pass", ms);
    f.scale = gles.RenderScale();
    return f;
}

// Steps headless (null renderer) until the bus is driven, then a little more:
// menus and loading are not what is measured, and drawing them would take minutes.
bool Settle(Engine& engine, GlesRenderer& gles) {
    auto& rs = engine.System<RenderSystem>();
    rs.SetRenderer(nullptr);
    for (int i = 0; i < 60 * 60 && !gametest::Driving(); ++i)
        engine.Step(kDt);
    engine.Run(60, kDt);
    rs.SetRenderer(&gles);
    return gametest::Driving();
}

// `frames` rendered frames of the engine as it stands, timed from the step to the
// end of the GL work (glFinish) and the swap.
std::vector<double> Measure(Engine& engine, Window& window, bool game, GlesRenderer& gles) {
    std::vector<double> ms;
    const int n = Frames();
    ms.reserve(size_t(n));
    g_counts = DrawCounts{};
    double cpu0 = 0;
    for (int i = 0; i < 30 + n; ++i) {
        if (game && !gametest::Driving()) Settle(engine, gles);
        if (i == 30) cpu0 = ProcessCpuMs();
        const auto t0 = Clock::now();
        engine.Step(kDt);
        glFinish();
        window.SwapBuffers();
        if (i >= 30) {
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            g_counts.Add(gles.Stats());
        }
    }
    g_counts.cpuMs = ProcessCpuMs() - cpu0;
    return ms;
}

// Level 1 rendered, then the reset button: the frames from the tap until the new
// attempt is ready, plus kAfter (the first frames of the new bus), against the median
// of steady frames measured just before.
void Restart(std::unique_ptr<Engine>& engine, Window& window, GlesRenderer& gles) {
    engine.reset();
    PersistentStore::SetCurrent(PersistentStore::InMemory());
    PersistentStore::Current().SetInt("LevelNum", 1);
    GGame::Game::Reset();
    GamePlay::SeedFromClock = false;
    engine = gametest::FreshEngine();
    if (!SceneManager::LoadSceneNow("Main").Ok()) return;
    GameObject::Create("Autopilot")->AddComponent<Autopilot>();
    constexpr int kAfter = 10, kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        if (!Settle(*engine, gles)) {
            std::fprintf(stderr, "restart: level 1 did not reach driving\n");
            return;
        }
        std::vector<double> steady = Measure(*engine, window, true, gles);
        std::sort(steady.begin(), steady.end());
        const double median = steady[steady.size() / 2];
        UIManager* ui = UIManager::Instance();
        if (!ui || !ui->GameScreen) return;
        ui->GameScreen->OnClickReset();
        double total = 0, longest = 0;
        int frames = 0, after = -1, meshes = 0, uploads = 0, textures = 0;
        bool wasReady = true;
        for (; frames < 600 && after < kAfter; ++frames) {
            const auto t0 = Clock::now();
            engine->Step(kDt);
            glFinish();
            window.SwapBuffers();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            total += ms;
            longest = std::max(longest, ms);
            const RenderStats& st = gles.Stats();
            meshes += st.MeshesCreated;
            uploads += st.MeshUploads;
            textures += st.TexturesCreated;
            const bool ready = GamePlay::Instance() && GamePlay::Instance()->IsStageReady();
            if (after >= 0)
                ++after;
            else if (ready && !wasReady)
                after = 0;
            wasReady = ready;
        }
        std::printf(
            "restart %d (level 1, reset button): %d frames to ready + %d, %.1f ms, %.1f ms over %d steady "
            "frames of %.2f ms, longest %.1f ms; GPU: %d meshes made, %d mesh uploads, %d textures made\n",
            round + 1, frames - kAfter, kAfter, total, total - double(frames) * median, frames, median,
            longest, meshes, uploads, textures);
        std::fflush(stdout);
    }
}

bool Wanted(int argc, char** argv, const char* name) {
    if (argc < 2) return std::strcmp(name, "minimap") != 0;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Log::SetMinLevel(LogLevel::Warn);
    PersistentStore::SetCurrent(PersistentStore::InMemory());
    auto engine = gametest::FreshEngine();
    Window window;
    WindowConfig wc;
    wc.Width = kWidth;
    wc.Height = kHeight;
    wc.VSync = false;
    wc.HighDpi = false;
    if (!window.Open(wc)) {
        std::fprintf(stderr, "no GL context: %s\n", window.Error().c_str());
        return 1;
    }
    GlesRendererOptions options;
    if (const char* m = std::getenv("BUSLINE_MSAA")) options.Msaa = std::atoi(m);
    if (const char* s = std::getenv("BUSLINE_SHADOW_MAP")) options.ShadowMapSize = std::atoi(s);
    if (const char* s = std::getenv("BUSLINE_RENDER_SCALE")) {
        if (std::strcmp(s, "auto") == 0)
            options.DynamicResolution = true;
        else
            options.RenderScale = float(std::atof(s));
    }
    GlesRenderer gles(options);
    std::string error;
    if (!gles.Initialize(&error)) {
        std::fprintf(stderr, "renderer: %s\n", error.c_str());
        return 1;
    }
    const char* lp = std::getenv("LP_NUM_THREADS");
    std::printf("%s | MSAA %d | shadow map %d | render scale %s | LP_NUM_THREADS %s | %d frames a scene\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), gles.MsaaSamples(),
                options.ShadowMapSize,
                options.DynamicResolution ? "auto" : std::to_string(options.RenderScale).c_str(),
                lp ? lp : "(all cores)", Frames());
    std::fflush(stdout);

    std::vector<Figures> all;
    if (Wanted(argc, argv, "bare")) all.push_back(BarePass(window, gles));
    if (Wanted(argc, argv, "sandbox")) {
        engine.reset(); // one engine at a time
        engine = gametest::FreshEngine();
        engine->System<RenderSystem>().SetRenderer(&gles);
        if (SceneManager::LoadSceneNow(kSandboxScene).Ok()) {
            engine->Run(30, kDt);
            Input::InjectKeyDown(Key::W);
            Figures f = Summarise("Sandbox", Measure(*engine, window, false, gles));
            g_counts.Into(f);
            f.scale = gles.RenderScale();
            f.meshMb = MeshMegabytes(*engine);
            all.push_back(f);
        }
        Input::Reset();
    }
    struct LevelScene {
        const char* arg;
        int level;
        const char* world;
    };
    const LevelScene levels[] = {{"level1", 1, "World_01"},
                                 {"level2", 2, "World_02"},
                                 {"level4", 4, "World_03"},
                                 {"level13", 13, "World_04"},
                                 {"level22", 22, "World_05"}};
    struct Variant {
        const char* label = "";
        bool rtShadows = false;
        int refresh = -1; // -1: the map's own setting
        bool groundCasters = false;
    };
    auto playLevel = [&](const LevelScene& l, const Variant& v) {
        engine.reset();
        PersistentStore::SetCurrent(PersistentStore::InMemory());
        PersistentStore::Current().SetInt("LevelNum", l.level);
        GGame::Game::Reset();
        GamePlay::SeedFromClock = false;
        engine = gametest::FreshEngine();
        if (!SceneManager::LoadSceneNow("Main").Ok()) return;
        GameObject::Create("Autopilot")->AddComponent<Autopilot>();
        if (!Settle(*engine, gles)) {
            std::fprintf(stderr, "level %d did not reach driving\n", l.level);
            return;
        }
        gles.SetRenderTargetShadows(v.rtShadows);
        gles.SetGroundShadowCasters(v.groundCasters);
        for (MiniMap* map : GameObject::FindObjectsOfType<MiniMap>(true)) {
            if (v.refresh > 0) map->RefreshInterval = v.refresh;
            if (*v.label && map->MapTexture())
                std::printf("%s: map texture %dx%d, redrawn every %d frame(s)\n", v.label,
                            map->MapTexture()->Width(), map->MapTexture()->Height(), map->RefreshInterval);
        }
        Figures f =
            Summarise(std::string("level ") + std::to_string(l.level) + " (" + l.world + ")" + v.label,
                      Measure(*engine, window, true, gles));
        g_counts.Into(f);
        f.scale = gles.RenderScale();
        f.meshMb = MeshMegabytes(*engine);
        all.push_back(f);
        gles.SetRenderTargetShadows(false);
        gles.SetGroundShadowCasters(false);
    };
    for (const LevelScene& l : levels)
        if (Wanted(argc, argv, l.arg)) playLevel(l, Variant{});
    if (Wanted(argc, argv, "restart")) Restart(engine, window, gles);
    if (Wanted(argc, argv, "minimap")) {
        const Variant variants[] = {{" map:shadow,1 ground casters", true, 1, true},
                                    {" map:1 ground casters", false, 1, true},
                                    {" map:shadow,2 ground casters", true, 2, true},
                                    {" map:2 ground casters", false, 2, true},
                                    {" map:2", false, 2, false}};
        for (const Variant& v : variants)
            playLevel(levels[0], v);
    }
    engine.reset();

    const double bare = !all.empty() && all[0].name == "bare pass" ? all[0].median : 0;
    std::printf("%-34s %10s %10s %10s %8s %8s %7s %9s %9s\n", "scene", "median ms", "p99 ms", "mean ms",
                "fps", "x bare", "scale", "RSS MB", "mesh MB");
    for (const Figures& f : all)
        std::printf("%-34s %10.2f %10.2f %10.2f %8.1f %8.2f %7.2f %9.1f %9.1f\n", f.name.c_str(), f.median,
                    f.p99, f.mean, f.median > 0 ? 1000.0 / f.median : 0.0, bare > 0 ? f.median / bare : 0.0,
                    f.scale, double(f.rssKb) / 1024.0, f.meshMb);
    std::printf("%-34s %10s %10s %10s %10s %10s\n", "draws a frame", "scene", "shadow", "UI", "triangles",
                "CPU ms");
    for (const Figures& f : all)
        if (f.draws > 0)
            std::printf("%-34s %10.1f %10.1f %10.1f %10.0f %10.1f\n", f.name.c_str(), f.draws, f.shadowDraws,
                        f.overlayDraws, f.triangles, f.cpuMs);
    std::printf("peak RSS (VmHWM) %.1f MB\n", double(StatusKb("VmHWM:")) / 1024.0);
    return 0;
}
