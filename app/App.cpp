#include "App.h"
#include "RunSession.h"
#include "ScreenshotShortcut.h"

#include <csignal>
#include <iostream>

#include <chrono>
#include <cstdlib>
#include <string_view>

#include <SDL.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Device.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowMemory.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/GraphicsSettings.h"
#include "engine/render/IRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"
#include "game/ads/Ads.h"
#include "game/ads/Logger.h"
#include "game/analytics/ABTest.h"
#include "game/autopilot/Autopilot.h"
#include "game/core/GamePlay.h"
#include "game/screens/UIManager.h"
#include "services/adsdk/UiAdPresenter.h"
#include "services/hub/Services.h"
#include "services/settings/Settings.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) {
    g_interrupted = 1;
}

// A scene the app cannot run without failed to load: report it and stop.
struct FatalLoad {
    bool failed = false;
    std::string message;
};

std::filesystem::path ProfilePath(const AppOptions& o) {
    return o.profile.empty() ? bl::PersistentStore::DefaultPath() : std::filesystem::path(o.profile);
}

bool OpenProfile(const AppOptions& o) {
    std::filesystem::path path = ProfilePath(o);
    auto store = bl::PersistentStore::Open(path);
    if (!store) {
        std::cerr << "busline: cannot open the profile " << path << "\n";
        return false;
    }
    bl::PersistentStore::SetCurrent(std::move(store));
    return true;
}

} // namespace

int RunGame(const AppOptions& o) {
    if (o.verbose) {
        bl::Log::SetMinLevel(bl::LogLevel::Debug);
        Logger::Enable = true; // the ad layer's own channel ("[ads]...")
    }
    if (!o.assets.empty()) bl::Paths::SetAssetRoot(o.assets);
    if (o.seed >= 0) RunSession::SeedEveryGenerator(static_cast<std::uint32_t>(o.seed));
    // Runs that must repeat keep the generator as seeded here.
    GamePlay::SeedFromClock = !o.headless && o.seed < 0;
    ABTest::SeedFromClock = GamePlay::SeedFromClock;
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);

    if (!o.device.empty() && !bl::Device::SelectPreset(o.device)) {
        std::cerr << "busline: unknown --device '" << o.device << "' (desktop, phone, phone-notch, tablet)\n";
        return 64;
    }
    if (!OpenProfile(o)) return 1;
    bl::Engine engine;
    bl::svc::Services::Start({ProfilePath(o), o.remoteConfig, o.analyticsUrl});
    struct ServicesGuard {
        ~ServicesGuard() { bl::svc::Services::Stop(); }
    } servicesGuard; // every return path joins the service threads before the engine goes
    RegisterAllComponents();
    RegisterBuiltScenes();

    // Window, renderer, input pump and sound device; headless runs use the null
    // twins, so logic, physics, layout and visibility run exactly the same.
    std::unique_ptr<bl::Window> window;
    std::unique_ptr<bl::WindowMemory> windowMemory;
    std::unique_ptr<bl::GlesRenderer> gles;
    std::unique_ptr<ScreenshotShortcut> screenshotKey;
    bl::EventPump pump;
    auto& renderSystem = engine.System<bl::RenderSystem>();
    if (!o.headless) {
        bl::WindowConfig wc;
        wc.Width = o.windowWidth;
        wc.Height = o.windowHeight;
        // A device preset without --window opens at that device's size (0: the preset's).
        const bool devicePreset = !o.device.empty() && o.device != "desktop";
        if (devicePreset && !o.windowGiven) wc.Width = wc.Height = 0;
        wc.Fullscreen = o.fullscreen;
        wc.DevicePreset = o.device.empty() ? "desktop" : o.device;
        // A fixed frame time means an offline run (screenshots): no vsync wait.
        wc.VSync = o.fixedDt <= 0;
        // An offscreen run (screenshots, CI) has no window a player placed: it
        // neither reads nor writes the remembered one.
        const char* driverWanted = std::getenv("SDL_VIDEODRIVER");
        // Nor does a device preset's: it tries that device's shape, and must neither
        // open as the player's window was nor leave its shape for the next run.
        if (!(driverWanted && std::string_view(driverWanted) == "offscreen") && !devicePreset) {
            windowMemory = std::make_unique<bl::WindowMemory>(bl::WindowMemory::DefaultPath());
            windowMemory->Restore(wc, o.windowGiven, o.fullscreen);
        }
        window = std::make_unique<bl::Window>();
        if (!window->Open(wc)) return window->ReportOpenFailure();
        // Without a display SDL quietly falls back to its offscreen driver; a player
        // would get a game running where nobody can see it. Only accept that driver
        // when it was asked for (screenshots, CI).
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* wanted = std::getenv("SDL_VIDEODRIVER");
        if (driver && std::string_view(driver) == "offscreen" &&
            !(wanted && std::string_view(wanted) == "offscreen")) {
            std::cerr << "busline: no display found (set DISPLAY or WAYLAND_DISPLAY)\n"
                         "hint: run with --headless, or with SDL_VIDEODRIVER=offscreen for screenshots\n";
            return bl::kExitNoDisplay;
        }
        // Graphics settings (MSAA, resolution scale, shadow map), then the command line.
        bl::GlesRendererOptions renderOptions;
        std::string graphicsWarnings;
        bl::ApplyGraphicsSettings(bl::svc::Settings::Group("graphics").Json(), renderOptions,
                                  &graphicsWarnings);
        if (!graphicsWarnings.empty()) bl::Log::Warn("settings/graphics.json: " + graphicsWarnings);
        // An offline run (fixed frame time: screenshots, recordings) is not paced by
        // the clock, so frame times say nothing about the player's machine.
        if (o.fixedDt > 0 && renderOptions.DynamicResolution) {
            renderOptions.DynamicResolution = false;
            renderOptions.RenderScale = 1.f;
        }
        if (o.renderScale > 0) {
            renderOptions.DynamicResolution = false;
            renderOptions.RenderScale = static_cast<float>(o.renderScale);
        }
        gles = std::make_unique<bl::GlesRenderer>(renderOptions);
        // With vsync a frame lasts at least one refresh: a display slower than 60 Hz sets
        // the budget the resolution scale keeps to (a faster one does not tighten it).
        if (SDL_DisplayMode mode{}; wc.VSync && SDL_GetWindowDisplayMode(window->Native(), &mode) == 0 &&
                                    mode.refresh_rate > 0 && mode.refresh_rate < 60)
            gles->SetFrameBudget(1000.f / float(mode.refresh_rate));
        std::string error;
        if (!gles->Initialize(&error)) {
            std::cerr << "busline: the renderer could not start: " << error
                      << "\nhint: run with --headless\n";
            return bl::kExitNoDisplay;
        }
        renderSystem.SetRenderer(gles.get());
        screenshotKey = std::make_unique<ScreenshotShortcut>(*gles);
        // A bot plays on whatever has focus; a recording holds input events only, so
        // a pause its replay could not repeat would make the replay end elsewhere.
        UIManager::PauseOnFocusLoss = !o.autopilot && o.record.empty();
        renderSystem.SetScreenSize(window->DrawableWidth(), window->DrawableHeight());
        pump.SetWindow(window.get());
        engine.System<bl::InputSystem>().SetEventPump(&pump);
        bl::AudioSystem::Init(bl::AudioBackendKind::Mixer);
    } else {
        renderSystem.SetScreenSize(bl::Device::ScreenWidth(), bl::Device::ScreenHeight());
        engine.System<bl::InputSystem>();
        bl::AudioSystem::Init(bl::AudioBackendKind::Null);
    }

    FatalLoad fatal;
    auto onFail =
        bl::SceneManager::LoadFailed().Connect([&](const std::string& name, const bl::LoadResult& r) {
            if (name == kBootScene || name == "Main") {
                fatal.failed = true;
                fatal.message = r.ToString();
            }
        });

    // Sandbox ads draw their overlays with the UI toolkit in the persistent scene.
    bl::svc::ads::InstallUiAdPresenter();
    struct PresenterGuard {
        ~PresenterGuard() { bl::svc::ads::UninstallUiAdPresenter(); }
    } presenterGuard;

    const std::string first = o.scene.empty() ? kBootScene : o.scene;
    bl::LoadResult r = bl::SceneManager::LoadSceneNow(first);
    if (!r.Ok()) {
        std::cerr << "busline: cannot load the scene '" << first << "':\n" << r.ToString() << "\n";
        return 1;
    }

    Autopilot* autopilot = nullptr;
    if (o.autopilot) {
        bl::GameObject* bot = bl::GameObject::Create("Autopilot");
        autopilot = bot->AddComponent<Autopilot>();
        autopilot->Attempts = o.attempts;
        autopilot->Report = [](const std::string& line) { std::cout << line << std::endl; };
    }

    // Headless runs and fixed-step runs give every frame the same duration so they
    // repeat exactly; a window run measures real frame time (capped, so a stall in
    // a debugger does not fast-forward the game).
    const bool fixedStep = o.headless || o.fixedDt > 0;
    const float fixedDt = static_cast<float>(o.fixedDt > 0 ? o.fixedDt : 1.0 / 60.0);
    // Interstitial pacing reads the local clock; a fixed-step run races ahead of it,
    // so there the clock runs with the run's own time and the run stays repeatable.
    if (fixedStep)
        Ads::SetLocalClock([start = Ads::LocalClock::now()] {
            return start + std::chrono::duration_cast<Ads::LocalClock::duration>(
                               std::chrono::duration<double>(bl::Time::RealtimeSinceStartup()));
        });
    auto last = std::chrono::steady_clock::now();
    long frame = 0;
    int status = 0;
    while (!g_interrupted) {
        if (o.frames >= 0 && frame >= o.frames) break;
        if (o.seconds >= 0 && bl::Time::TimeSinceStart() >= o.seconds) break;
        if (window && window->QuitRequested()) break;
        if (autopilot && autopilot->Done()) break;
        RunSession* session = RunSession::Current();
        if (session && session->Done(frame)) break;
        float dt = fixedDt;
        if (!fixedStep) {
            auto now = std::chrono::steady_clock::now();
            dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
            last = now;
        }
        if (window) renderSystem.SetScreenSize(window->DrawableWidth(), window->DrawableHeight());
        if (session) dt = session->BeforeStep(frame, dt, renderSystem);
        engine.Step(dt);
        if (session) session->AfterStep();
        ++frame;
        if (fatal.failed) {
            std::cerr << "busline: cannot load the scene 'Main':\n" << fatal.message << "\n";
            return 1;
        }
        bool finalFrame = (o.frames >= 0 && frame >= o.frames) ||
                          (o.seconds >= 0 && bl::Time::TimeSinceStart() >= o.seconds);
        if (finalFrame && !o.screenshot.empty()) {
            if (!gles) {
                std::cerr << "busline: --screenshot needs a renderer; drop --headless "
                             "(SDL_VIDEODRIVER=offscreen needs no display)\n";
                status = 1;
            } else if (!bl::SaveScreenshot(*gles, o.screenshot)) {
                std::cerr << "busline: could not write the screenshot " << o.screenshot << "\n";
                status = 1;
            } else {
                bl::Log::Infof("busline: screenshot written to {}", o.screenshot);
            }
        }
        if (screenshotKey) screenshotKey->Update();
        if (windowMemory) windowMemory->Update(window->Placement(), bl::Time::RealtimeSinceStartup());
        if (window) window->SwapBuffers();
    }
    if (windowMemory) windowMemory->Flush(window->Placement());
    bl::Log::Infof("busline: stopped after {} frames, {:.2f} s of game time", frame,
                   bl::Time::TimeSinceStart());
    if (RunSession* session = RunSession::Current()) status = session->Finish(frame, status);
    bl::AudioSystem::Shutdown();
    return status;
}
