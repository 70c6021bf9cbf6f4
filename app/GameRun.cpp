#include "GameRun.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>

#include <SDL.h>

#include "App.h"
#include "RunSession.h"
#include "ScreenshotShortcut.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/i18n/Localization.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Device.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowMemory.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/GraphicsSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"
#include "game/ads/Ads.h"
#include "game/ads/Logger.h"
#include "game/analytics/ABTest.h"
#include "game/autopilot/Autopilot.h"
#include "game/core/GameLanguage.h"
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

struct ServicesGuard {
    ~ServicesGuard() { bl::svc::Services::Stop(); }
};
struct PresenterGuard {
    ~PresenterGuard() { bl::svc::ads::UninstallUiAdPresenter(); }
};

} // namespace

// Members in the order they are made: they are released in reverse, so the
// services stop (and join their threads) after the window and before the engine.
struct GameRun::State {
    explicit State(const AppOptions& o) : options(o) {}
    AppOptions options;
    std::unique_ptr<bl::Engine> engine;
    std::optional<ServicesGuard> services;
    std::unique_ptr<bl::Window> window;
    std::unique_ptr<bl::WindowMemory> windowMemory;
    std::unique_ptr<bl::GlesRenderer> gles;
    std::unique_ptr<ScreenshotShortcut> screenshotKey;
    bl::EventPump pump;
    // A scene the app cannot run without failed to load: report it and stop.
    bool fatalLoad = false;
    std::string fatalMessage;
    bl::Connection onFail;
    // A level that cannot load, in a run that ends on it (headless or bot).
    bool endOnLevelFailure = false;
    bool levelFailed = false;
    std::string levelFailure;
    bl::Connection onLevelFail;
    std::optional<PresenterGuard> presenter;
    Autopilot* autopilot = nullptr;
    bool fixedStep = false;
    float fixedDt = 1.f / 60.f;
    std::chrono::steady_clock::time_point last;
};

GameRun::GameRun(const AppOptions& options) : m_state(std::make_unique<State>(options)) {}

GameRun::~GameRun() = default;

bool GameRun::Start() {
    State& s = *m_state;
    const AppOptions& o = s.options;
    auto fail = [this](int status) {
        m_status = status;
        return false;
    };
    if (o.verbose) {
        bl::Log::SetMinLevel(bl::LogLevel::Debug);
        Logger::Enable = true; // the ad layer's own channel ("[ads]...")
    }
    if (!o.assets.empty()) bl::Paths::SetAssetRoot(o.assets);
    // A seeded run (every headless or fixed-frame-time run, any --seed) draws every
    // number from that seed, so it repeats; only a window run without one stays random.
    if (o.seed) RunSession::SeedEveryGenerator(*o.seed);
    GamePlay::SeedFromClock = !o.seed;
    ABTest::SeedFromClock = !o.seed;
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);

    if (!o.device.empty() && !bl::Device::SelectPreset(o.device)) {
        std::cerr << "busline: unknown --device '" << o.device << "' (desktop, phone, phone-notch, tablet)\n";
        return fail(64);
    }
    if (!o.systemLanguages.empty()) bl::Localization::SetSystemLanguages(o.systemLanguages);
    if (!o.language.empty() && !bl::Localization::Find(o.language)) {
        std::string tags;
        for (const std::string& tag : bl::Localization::Tags())
            tags += (tags.empty() ? "" : ", ") + tag;
        std::cerr << "busline: unknown --language '" << o.language << "' (" << tags << ")\n";
        return fail(64);
    }
    if (!OpenProfile(o)) return fail(1);
    s.engine = std::make_unique<bl::Engine>();
    bl::svc::Services::Start({ProfilePath(o), o.remoteConfig, o.analyticsUrl,
                              o.seed ? std::optional(RunSession::AnalyticsIdSeed(*o.seed)) : std::nullopt});
    s.services.emplace(); // every way out joins the service threads before the engine goes
    RegisterAllComponents();
    RegisterBuiltScenes();
    GameLanguage::SetOverride(o.language);
    GameLanguage::Apply();

    // Window, renderer, input pump and sound device; headless runs use the null
    // twins, so logic, physics, layout and visibility run exactly the same.
    bl::Engine& engine = *s.engine;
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
            s.windowMemory = std::make_unique<bl::WindowMemory>(bl::WindowMemory::DefaultPath());
            s.windowMemory->Restore(wc, o.windowGiven, o.fullscreen);
        }
        s.window = std::make_unique<bl::Window>();
        if (!s.window->Open(wc)) return fail(s.window->ReportOpenFailure());
        // Without a display SDL quietly falls back to its offscreen driver; a player
        // would get a game running where nobody can see it. Only accept that driver
        // when it was asked for (screenshots, CI).
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* wanted = std::getenv("SDL_VIDEODRIVER");
        if (driver && std::string_view(driver) == "offscreen" &&
            !(wanted && std::string_view(wanted) == "offscreen")) {
            std::cerr << "busline: no display found (set DISPLAY or WAYLAND_DISPLAY)\n"
                         "hint: run with --headless, or with SDL_VIDEODRIVER=offscreen for screenshots\n";
            return fail(bl::kExitNoDisplay);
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
        s.gles = std::make_unique<bl::GlesRenderer>(renderOptions);
        // With vsync a frame lasts at least one refresh: a display slower than 60 Hz sets
        // the budget the resolution scale keeps to (a faster one does not tighten it).
        if (SDL_DisplayMode mode{}; wc.VSync && SDL_GetWindowDisplayMode(s.window->Native(), &mode) == 0 &&
                                    mode.refresh_rate > 0 && mode.refresh_rate < 60)
            s.gles->SetFrameBudget(1000.f / float(mode.refresh_rate));
        std::string error;
        if (!s.gles->Initialize(&error)) {
            std::cerr << "busline: the renderer could not start: " << error
                      << "\nhint: run with --headless\n";
            return fail(bl::kExitNoDisplay);
        }
        renderSystem.SetRenderer(s.gles.get());
        s.screenshotKey = std::make_unique<ScreenshotShortcut>(*s.gles);
        // A bot plays on whatever has focus; a recording holds input events only, so
        // a pause its replay could not repeat would make the replay end elsewhere.
        UIManager::PauseOnFocusLoss = !o.autopilot && o.record.empty();
        renderSystem.SetScreenSize(s.window->DrawableWidth(), s.window->DrawableHeight());
        s.pump.SetWindow(s.window.get());
        engine.System<bl::InputSystem>().SetEventPump(&s.pump);
        bl::AudioSystem::Init(bl::AudioBackendKind::Mixer);
    } else {
        renderSystem.SetScreenSize(bl::Device::ScreenWidth(), bl::Device::ScreenHeight());
        engine.System<bl::InputSystem>();
        bl::AudioSystem::Init(bl::AudioBackendKind::Null);
    }

    // A headless or bot run has nobody to show a broken level to: it ends with the
    // message and a non-zero status. A player's window goes back to the hall.
    s.endOnLevelFailure = o.headless || o.autopilot;
    GamePlay::HallOnLoadFailure = !s.endOnLevelFailure;
    s.onLevelFail = GamePlay::ConnectLevelLoadFailed([&s](int level, const std::string& message) {
        if (s.levelFailed) return;
        s.levelFailed = true;
        s.levelFailure = "level " + std::to_string(level) + " cannot be loaded:\n" + message;
    });

    s.onFail = bl::SceneManager::LoadFailed().Connect([&s](const std::string& name, const bl::LoadResult& r) {
        if (name == kBootScene || name == "Main") {
            s.fatalLoad = true;
            s.fatalMessage = r.ToString();
        }
    });

    // Sandbox ads draw their overlays with the UI toolkit in the persistent scene.
    bl::svc::ads::InstallUiAdPresenter();
    s.presenter.emplace();

    const std::string first = o.scene.empty() ? kBootScene : o.scene;
    bl::LoadResult r = bl::SceneManager::LoadSceneNow(first);
    if (!r.Ok()) {
        std::cerr << "busline: cannot load the scene '" << first << "':\n" << r.ToString() << "\n";
        return fail(1);
    }

    if (o.autopilot) {
        bl::GameObject* bot = bl::GameObject::Create("Autopilot");
        s.autopilot = bot->AddComponent<Autopilot>();
        s.autopilot->Attempts = o.attempts;
        s.autopilot->Report = [](const std::string& line) { std::cout << line << std::endl; };
    }

    // Headless runs and fixed-step runs give every frame the same duration so they
    // repeat exactly; a window run measures real frame time (capped, so a stall in
    // a debugger does not fast-forward the game).
    s.fixedStep = o.headless || o.fixedDt > 0;
    s.fixedDt = static_cast<float>(o.fixedDt > 0 ? o.fixedDt : 1.0 / 60.0);
    // Interstitial pacing reads the local clock; a fixed-step run races ahead of it,
    // so there the clock runs with the run's own time and the run stays repeatable.
    if (s.fixedStep)
        Ads::SetLocalClock([start = Ads::LocalClock::now()] {
            return start + std::chrono::duration_cast<Ads::LocalClock::duration>(
                               std::chrono::duration<double>(bl::Time::RealtimeSinceStartup()));
        });
    s.last = std::chrono::steady_clock::now();
    m_started = true;
    return true;
}

bool GameRun::Frame() {
    if (!m_started || m_fatal || m_finished) return false;
    State& s = *m_state;
    const AppOptions& o = s.options;
    if (g_interrupted) return false;
    if (o.frames >= 0 && m_frame >= o.frames) return false;
    if (o.seconds >= 0 && bl::Time::TimeSinceStart() >= o.seconds) return false;
    if (s.window && s.window->QuitRequested()) return false;
    if (s.autopilot && s.autopilot->Done()) return false;
    RunSession* session = RunSession::Current();
    if (session && session->Done(m_frame)) return false;

    auto& renderSystem = s.engine->System<bl::RenderSystem>();
    float dt = s.fixedDt;
    if (!s.fixedStep) {
        auto now = std::chrono::steady_clock::now();
        dt = std::min(0.1f, std::chrono::duration<float>(now - s.last).count());
        s.last = now;
    }
    if (s.window) renderSystem.SetScreenSize(s.window->DrawableWidth(), s.window->DrawableHeight());
    if (session) dt = session->BeforeStep(m_frame, dt, renderSystem);
    s.engine->Step(dt);
    if (session) session->AfterStep();
    ++m_frame;
    if (s.fatalLoad) {
        std::cerr << "busline: cannot load the scene 'Main':\n" << s.fatalMessage << "\n";
        m_status = 1;
        m_fatal = true;
        return false;
    }
    if (s.endOnLevelFailure && s.levelFailed) {
        std::cerr << "busline: " << s.levelFailure << "\n";
        m_status = 1;
        return false;
    }
    const bool finalFrame =
        (o.frames >= 0 && m_frame >= o.frames) || (o.seconds >= 0 && bl::Time::TimeSinceStart() >= o.seconds);
    if (finalFrame && !o.screenshot.empty()) {
        if (!s.gles) {
            std::cerr << "busline: --screenshot needs a renderer; drop --headless "
                         "(SDL_VIDEODRIVER=offscreen needs no display)\n";
            m_status = 1;
        } else if (!bl::SaveScreenshot(*s.gles, o.screenshot)) {
            std::cerr << "busline: could not write the screenshot " << o.screenshot << "\n";
            m_status = 1;
        } else {
            bl::Log::Infof("busline: screenshot written to {}", o.screenshot);
        }
    }
    if (s.screenshotKey) s.screenshotKey->Update();
    if (s.windowMemory) s.windowMemory->Update(s.window->Placement(), bl::Time::RealtimeSinceStartup());
    if (s.window) s.window->SwapBuffers();
    return true;
}

int GameRun::Finish() {
    // A run that could not start, or stopped on a scene it cannot run without,
    // reports that and nothing more.
    if (!m_started || m_fatal || m_finished) return m_status;
    m_finished = true;
    State& s = *m_state;
    if (s.windowMemory) s.windowMemory->Flush(s.window->Placement());
    bl::Log::Infof("busline: stopped after {} frames, {:.2f} s of game time", m_frame,
                   bl::Time::TimeSinceStart());
    if (RunSession* session = RunSession::Current()) m_status = session->Finish(m_frame, m_status);
    bl::AudioSystem::Shutdown();
    return m_status;
}
