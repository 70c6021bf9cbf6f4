#include <charconv>
#include <cmath>
#include <iostream>

#include <CLI/CLI.hpp>

#include "App.h"
#include "RunSession.h"
#include "engine/core/Charconv.h"
#include "game/ads/AdsSimulator.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/WebPlatform.h"
#endif
#include "services/remoteconfig/HttpUrl.h"

namespace {

// "WxH", each side 64 to 16384 pixels; digits only, so no number can overflow.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    auto side = [](std::string_view digits, int& out) {
        if (digits.empty() || digits.size() > 5) return false;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        return ec == std::errc() && end == digits.data() + digits.size() && out >= 64 && out <= 16384;
    };
    const std::string_view t(text);
    return side(t.substr(0, x), width) && side(t.substr(x + 1), height);
}

// CLI11 reads "nan" and "inf" as numbers, and its range checks let NaN through.
const CLI::Validator Finite(
    [](std::string& text) {
        double v = 0;
        auto [end, ec] = bl::FromChars(text.data(), text.data() + text.size(), v);
        return ec == std::errc() && end == text.data() + text.size() && std::isfinite(v)
                   ? std::string()
                   : "expected a finite number, got " + text.substr(0, 40);
    },
    "FINITE");

} // namespace

int main(int argc, char** argv) {
    AppOptions o;
    CLI::App cli{"Busline — a city-bus driving game.\n"
                 "Without options it opens a window and boots into the game."};
    cli.set_version_flag("--version", "busline 0.1");
    std::string window;
    cli.add_flag("--headless", o.headless,
                 "Run without a window, renderer or audio device (tests, bots, benchmarks)");
    cli.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--seconds", o.seconds, "Stop after S seconds of game time")
        ->check(CLI::NonNegativeNumber)
        ->check(Finite);
    cli.add_option("--fixed-dt", o.fixedDt,
                   "Give every frame this duration in seconds (default headless: 1/60)")
        ->check(CLI::Range(1e-6, 1.0))
        ->check(Finite);
    cli.add_option("--render-scale", o.renderScale,
                   "Draw the 3D scene at this fraction of the window's resolution, 0.5-1 (the UI stays "
                   "sharp); turns the automatic scale off")
        ->check(CLI::Range(0.5, 1.0))
        ->check(Finite);
    cli.add_option(
        "--profile", o.profile,
        "Profile database (default: $XDG_DATA_HOME/busline/profile.db, ~/.local/share/busline/profile.db)");
    cli.add_option("--scene", o.scene, "Open this scene instead of the boot scene (e.g. UiGallery, Sandbox)");
    cli.add_option("--screenshot", o.screenshot,
                   "Write a PNG of the last frame to FILE and exit (use with --frames)");
    cli.add_option("--window", window,
                   "Window size WxH in pixels (default: as the window was left, else 1280x720)");
    cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 toggles)");
    cli.add_option("--device", o.device, "Device preset: desktop, phone, phone-notch (2436x1125), tablet");
    cli.add_option("--remote-config", o.remoteConfig,
                   "Remote configuration source: an http:// URL or a JSON file");
    cli.add_option("--analytics-url", o.analyticsUrl,
                   "Collector URL; when set, analytics events are uploaded");
    cli.add_option("--assets", o.assets, "Asset folder (default: the build's assets)");
    cli.add_option("--seed", o.seed, "Seed of every random generator the game uses, so a run repeats")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--level", o.level, "Start directly at level N on a throwaway profile (yours is not touched)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--record", o.record,
                   "Write every input the run receives (with its frame, the seed and the settings) to FILE");
    cli.add_option("--replay", o.replay,
                   "Play a recording back headless and check that it ends in the recorded state");
    cli.add_flag("-v,--verbose", o.verbose, "Debug log lines");
    cli.add_flag("--autopilot", o.autopilot,
                 "A bot plays through the on-screen controls; each ended attempt prints one JSON line");
    cli.add_option("--attempts", o.attempts, "Stop after N ended attempts (with --autopilot)")
        ->check(CLI::PositiveNumber);

    auto* events =
        cli.add_subcommand("events", "Print the recorded analytics events as JSON lines, oldest first");
    std::string eventsProfile;
    events->add_option("--profile", eventsProfile, "Profile database (default: the user's profile)");

    auto* adsSim = cli.add_subcommand(
        "ads-sim", "Run ad requests through the mediation against the sandbox networks on a simulated clock");
    AdsSimOptions sim;
    adsSim->add_option("--remote-config", sim.RemoteConfig, "Remote configuration source: an http:// URL or a JSON file");
    adsSim->add_option("--country", sim.Country, "Two-letter country code (default: the desktop's locale)");
    adsSim->add_option("--requests", sim.Requests, "Requests per ad kind (default 1000)")->check(CLI::PositiveNumber);
    adsSim->add_flag("--all-networks", sim.AllNetworks, "Create every network adapter, none disabled");
    adsSim->add_option("--seed", sim.Seed, "Seed of the simulated networks (default 1)");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version succeed; every bad flag or value is a usage error.
        return cli.exit(e) == 0 ? 0 : 64;
    }
    if (*adsSim) return RunAdsSim(sim, o.assets, o.verbose, std::cout);
    if (*events) return PrintEvents(eventsProfile.empty() ? o.profile : eventsProfile, std::cout);
    o.windowGiven = !window.empty();
    if (!window.empty() && !ParseWindowSize(window, o.windowWidth, o.windowHeight)) {
        std::cerr << "busline: --window expects WxH from 64x64 to 16384x16384, for example 1280x720\n";
        return 64;
    }
    if (!o.analyticsUrl.empty() && !bl::svc::HttpUrl::Parse(o.analyticsUrl)) {
        std::cerr << "busline: --analytics-url expects an http:// or https:// URL of at most "
                  << bl::svc::HttpUrl::MaxLength << " characters\n";
        return 64;
    }
    const bool remoteIsUrl = o.remoteConfig.find("://") != std::string::npos;
    if (remoteIsUrl ? !bl::svc::HttpUrl::Parse(o.remoteConfig) : o.remoteConfig.size() > 4096) {
        std::cerr << "busline: --remote-config expects an http:// or https:// URL of at most "
                  << bl::svc::HttpUrl::MaxLength << " characters, or a file path\n";
        return 64;
    }
#ifdef __EMSCRIPTEN__
    // The profile lives in the folder the page keeps in IndexedDB, and every commit
    // is copied there (WebPlatform.cpp says how that keeps writes durable).
    bl::WebPlatform::Install();
    if (o.profile.empty()) o.profile = (bl::WebPlatform::PersistentDir() / "profile.db").string();
    // The browser calls the frames after main has returned, so the session must
    // outlive main's stack.
    static RunSession session;
    if (!session.Prepare(o, std::cerr)) return 64;
    return RunGameInBrowser(o);
#else
    RunSession session;
    if (!session.Prepare(o, std::cerr)) return 64;
    return RunGame(o);
#endif
}
