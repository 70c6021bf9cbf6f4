// Frame time of the UI gallery at 1280x720 with the real GL renderer (software
// rendering through Mesa when there is no GPU). Runs under SDL's offscreen driver,
// so it needs no display; it reports median and p99 frame times and the UI's draw
// calls per frame.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>
#include <GLES3/gl3.h>

#include "App.h"
#include "engine/core/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"
#include "engine/ui/UISystem.h"

using namespace bl;

namespace {

void BM_GalleryFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    PersistentStore::SetCurrent(PersistentStore::InMemory());
    Engine engine;
    RegisterAllComponents();
    RegisterBuiltScenes();
    Window window;
    WindowConfig wc;
    wc.Width = 1280;
    wc.Height = 720;
    wc.VSync = false;
    if (const char* m = std::getenv("BUSLINE_MSAA")) wc.Msaa = std::atoi(m);
    if (!window.Open(wc)) {
        state.SkipWithError(("no GL context: " + window.Error()).c_str());
        return;
    }
    GlesRenderer gles(GlesRendererOptions{window.MsaaSamples(), 2048});
    std::string error;
    if (!gles.Initialize(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto& rs = engine.System<RenderSystem>();
    rs.SetRenderer(&gles);
    rs.SetScreenSize(window.DrawableWidth(), window.DrawableHeight());
    if (!SceneManager::LoadSceneNow("UiGallery").Ok()) {
        state.SkipWithError("UiGallery did not load");
        return;
    }
    for (int i = 0; i < 30; ++i) { // warm-up: shaders, atlases, shadow map
        engine.Step(1.0f / 60.0f);
        glFinish();
        window.SwapBuffers();
    }
    std::vector<double> ms;
    ms.reserve(4096);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        engine.Step(1.0f / 60.0f);
        glFinish(); // count the GPU (llvmpipe) work in the frame it belongs to
        window.SwapBuffers();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    double median = ms[ms.size() / 2];
    double p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["median_fps"] = 1000.0 / median;
    if (auto* ui = engine.FindSystem<UISystem>()) state.counters["ui_draw_calls"] = ui->LastDrawCalls();
    state.counters["msaa"] = window.MsaaSamples();
}
BENCHMARK(BM_GalleryFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
