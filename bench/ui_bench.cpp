// Cost of the UI per frame without a GPU: drawing every canvas into the overlay
// batch (the gallery screen: ~110 graphics with texts, fills, shapes and a mask) and
// routing a moving pointer over 40 buttons. Reports the UI's draw calls per frame.
#include <string>

#include <benchmark/benchmark.h>

#include "demos/UiGallery.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/OverlayBatch.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

using namespace bl;

static void BM_UiGalleryDraw(benchmark::State& state) {
    Engine engine;
    auto& ui = engine.System<UISystem>();
    // Keep this equal to the size passed to batch.Begin, so the UI is laid out for the same screen
    // it is drawn into.
    ui.SetScreenSizeOverride(1920, 1080);
    BuildUiGallery(*engine.CreateScene("UiGallery"));
    // Runs three whole frames before timing; the loop then calls only DrawOverlay, without
    // stepping the engine.
    engine.Run(3);
    OverlayBatch batch;
    for (auto _ : state) {
        batch.Begin(1920, 1080);
        ui.DrawOverlay(batch);
        benchmark::DoNotOptimize(batch.QuadCount());
    }
    // These counters describe the last iteration only. The quad count is still there because the
    // batch is restarted at the top of an iteration, not at its end.
    state.counters["ui_draw_calls"] = ui.LastDrawCalls();
    state.counters["graphics"] = ui.LastGraphicsDrawn();
    state.counters["quads"] = batch.QuadCount();
}
BENCHMARK(BM_UiGalleryDraw)->Unit(benchmark::kMicrosecond);

static void BM_UiPointerRouting(benchmark::State& state) {
    Engine engine;
    engine.System<InputSystem>();
    auto& ui = engine.System<UISystem>();
    ui.SetScreenSizeOverride(1920, 1080);
    // Input state is static and outlives any one engine, so it is cleared before this benchmark
    // and again at its end.
    Input::Reset();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < 40; ++i) {
        auto* go = GameObject::Create("b" + std::to_string(i), canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchorMin(Vec2(0));
        rt->SetAnchorMax(Vec2(0));
        rt->SetSizeDelta({170, 120});
        // Eight columns by five rows: x goes from 120 to 1520 and y from 150 to 870. The steps of
        // 200 and 180 exceed the 170 by 120 size, which leaves gaps where the pointer hits no
        // button.
        rt->SetAnchoredPosition({120 + float(i % 8) * 200, 150 + float(i / 8) * 180});
        go->AddComponent<Image>();
        go->AddComponent<Button>();
        GameObject::Create("label", go->transform())->AddComponent<Text>()->SetText("Button");
    }
    // Pointer 1 goes down once and is not released inside the loop, so every timed move belongs to
    // a held pointer. The moves must use the same id.
    Input::InjectPointerDown(1, 100, 100);
    engine.Run(2);
    int f = 0;
    for (auto _ : state) {
        ++f;
        // Strides of 37 and 53 scatter the pointer over x 100 to 1699 and y 100 to 999 without
        // random numbers, so runs are repeatable. Frame 1 gives (137, 153); frame 44 has wrapped
        // in both axes and gives (128, 632).
        Input::InjectPointerMove(1, float(100 + (f * 37) % 1600), float(100 + (f * 53) % 900));
        // The loop bypasses engine.Run, so it has to begin the input frame itself, after injecting
        // the move and before the UI processes events.
        Input::BeginFrame();
        ui.Events().Process();
    }
    Input::Reset();
}
BENCHMARK(BM_UiPointerRouting)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
