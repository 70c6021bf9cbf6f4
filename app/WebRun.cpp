// The web build's run (compiled only there): the browser's animation frame calls
// the same GameRun::Frame the desktop loop does, and the page reads the game
// through the functions exported below (web/INTERFACE.md).
#include <cstdio>
#include <iostream>
#include <string>

#include <emscripten.h>

#include "App.h"
#include "GameRun.h"
#include "engine/core/Engine.h"
#include "engine/i18n/Localization.h"
#include "engine/platform/WebPlatform.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/vehicle/VehicleController.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/core/User.h"
#include "game/driving/Bus.h"

namespace {

GameRun* g_run = nullptr;
int g_exitStatus = -1; // -1 while the game runs

// For the benchmarks (bench/web): when the first frame of a ready level was drawn
// (performance.now() in ms, -1 before), and the main-thread time the frames took.
double g_firstLevelFrameMs = -1;
long g_frames = 0;
double g_frameMsTotal = 0;

const char* StateName(GameState s) {
    switch (s) {
    case GameState::Hall:
        return "Hall";
    case GameState::Gaming:
        return "Gaming";
    case GameState::Result:
        return "Result";
    }
    return "?";
}

void OnAnimationFrame(void*) {
    const double start = emscripten_get_now();
    const bool running = g_run->Frame();
    const double end = emscripten_get_now();
    ++g_frames;
    g_frameMsTotal += end - start;
    if (g_firstLevelFrameMs < 0)
        if (GamePlay* game = GamePlay::Instance();
            game && game->IsStageReady() && game->GameState == GameState::Gaming)
            g_firstLevelFrameMs = end;
    if (running) return;
    // The run is over (the autopilot's attempts, a fatal load): tear it down as the
    // desktop does after its loop, and leave the page as it is.
    emscripten_cancel_main_loop();
    g_exitStatus = g_run->Finish();
    delete g_run;
    g_run = nullptr;
    std::cout.flush();
    bl::WebPlatform::RequestPersist();
}

} // namespace

int RunGameInBrowser(const AppOptions& options) {
    g_run = new GameRun(options);
    if (!g_run->Start()) {
        g_exitStatus = g_run->Status();
        delete g_run;
        g_run = nullptr;
        return g_exitStatus;
    }
    // 0 fps: the browser's animation frame paces the loop (vsync, paused in a
    // hidden tab). Never returns: main's frame is unwound and the page runs on.
    emscripten_set_main_loop_arg(&OnAnimationFrame, nullptr, 0, 1);
    return 0;
}

extern "C" {

// {"level":N,"gameState":"...","hearts":N,"coins":N,"speedKmh":X} for tests and
// embedding pages; the text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* busline_status() {
    static std::string json;
    int level = 0, hearts = 0, coins = 0;
    const char* state = "Loading"; // before the game controller exists (boot, loading)
    double speed = 0;
    if (GamePlay* game = GamePlay::Instance()) {
        level = game->CurrentLevel();
        state = StateName(game->GameState);
        hearts = game->Heart();
        coins = GGame::Game::User().Coins.Value();
        if (game->Bus && game->Bus->Vehicle) speed = game->Bus->Vehicle->SpeedKmh();
    }
    // The language is the tag of one of the shipped tables (en, pt-BR, zh-Hans): nothing
    // in it needs escaping.
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "{\"level\":%d,\"gameState\":\"%s\",\"hearts\":%d,\"coins\":%d,\"speedKmh\":%.2f,"
                  "\"language\":\"%s\"}",
                  level, state, hearts, coins, speed, bl::Localization::Language().c_str());
    json = buf;
    return json.c_str();
}

// The page's safe-area insets (env(safe-area-inset-*)) in CSS pixels.
EMSCRIPTEN_KEEPALIVE void busline_set_safe_area(float left, float top, float right, float bottom) {
    bl::WebPlatform::SetSafeAreaCss(left, top, right, bottom);
}

// {"firstLevelFrameMs":X,"frames":N,"frameMsTotal":X,"renderScale":X} for the
// benchmarks: performance.now() after the first frame of a ready level (-1 before),
// the frames run and the main-thread milliseconds they took in all, and the 3D
// scene's render scale now (0 without a GL renderer).
EMSCRIPTEN_KEEPALIVE const char* busline_frame_info() {
    static std::string json;
    float scale = 0;
    if (g_run && bl::Engine::HasCurrent())
        if (auto* gles = dynamic_cast<bl::GlesRenderer*>(
                &bl::Engine::Current().System<bl::RenderSystem>().CurrentRenderer()))
            scale = gles->RenderScale();
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "{\"firstLevelFrameMs\":%.1f,\"frames\":%ld,\"frameMsTotal\":%.1f,\"renderScale\":%.2f}",
                  g_firstLevelFrameMs, g_frames, g_frameMsTotal, double(scale));
    json = buf;
    return json.c_str();
}

// The run's exit status once it has ended (the desktop's process status), -1 before.
EMSCRIPTEN_KEEPALIVE int busline_exit_status() {
    return g_exitStatus;
}

} // extern "C"
