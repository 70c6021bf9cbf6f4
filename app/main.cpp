/*
 * Turns the command line into an AppOptions and hands it to one of three ends: the ads simulation,
 * the listing of recorded events, or a run of the game. The helpers at the top check single
 * values: Number and WholeNumber build validators that CLI11 calls during the parse, while
 * ParseWindowSize runs after it. Main then checks the window size and the URLs itself, since those
 * need its own messages. A RunSession has to accept the options before the game starts with them.
 * Usage errors end the process with exit code 64.
 */
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>

#include <CLI/CLI.hpp>

#include "App.h"
#include "RunSession.h"
#include "engine/core/Charconv.h"
#include "game/ads/AdsSimulator.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/WebPlatform.h"
#endif
#include "services/http/HttpUrl.h"

namespace {

// "WxH", each side 64 to 16384 pixels; digits only, so no number can overflow.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    // The first "x" splits the text, so in "1280x720x2" the right side is "720x2", which fails the
    // check that all of it was read.
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    // At most five characters are read, so the largest value is 99999, which fits an int before
    // the range is tested.
    auto side = [](std::string_view digits, int& out) {
        if (digits.empty() || digits.size() > 5) return false;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        // from_chars stops at the first character it can't use and accepts a minus sign. The end
        // test therefore refuses "720p", which reads as 720 with one character left, and the lower
        // bound refuses "-100".
        return ec == std::errc() && end == digits.data() + digits.size() && out >= 64 && out <= 16384;
    };
    // With nothing after the "x", x + 1 equals the length; substr then gives an empty view instead
    // of throwing, and side refuses it.
    const std::string_view t(text);
    // On failure width or height may already have been overwritten, so a caller must not use them
    // after a false result.
    return side(t.substr(0, x), width) && side(t.substr(x + 1), height);
}

// Bounds as a person writes them ("1e-06", "0.5", "1"), not as %f prints a double.
std::string Readable(double v) {
    char buf[32];
    // Fifteen significant digits need at most 22 characters with sign, point and exponent, so the
    // buffer can't cut a number short.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// The value as given, cut short: a flag's message stays one line whatever was typed.
std::string Given(const std::string& text) {
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

// Our range checks instead of CLI11's: those print the limits of a double (309 digits
// for "no upper bound") and let NaN through, as CLI11 also reads "nan" and "inf".
// A finite number from `lo` to `hi` (hi infinite: no upper bound).
CLI::Validator Number(double lo, double hi) {
    const std::string range = std::isinf(hi) ? "a finite number of at least " + Readable(lo)
                                             : "a number from " + Readable(lo) + " to " + Readable(hi);
    // The lambda holds its bounds and text by value because it runs during the parse in main,
    // after this function has returned. To CLI11 an empty string means the value is accepted; any
    // other text is the error message.
    return CLI::Validator(
        [lo, hi, range](std::string& text) {
            double v = 0;
            auto [end, ec] = bl::FromChars(text.data(), text.data() + text.size(), v);
            // isfinite matters when hi is infinite, as "inf" would otherwise pass v <= hi. The end
            // test refuses trailing text such as "5s".
            if (ec == std::errc() && end == text.data() + text.size() && std::isfinite(v) && v >= lo &&
                v <= hi)
                return std::string();
            return "expected " + range + ", got " + Given(text);
        },
        std::isinf(hi) ? "NUMBER >= " + Readable(lo)
                       : "NUMBER in [" + Readable(lo) + " - " + Readable(hi) + "]");
}

// A whole number from `lo` to `hi` in decimal digits. The text is handed on without
// leading zeros, so CLI11's conversion cannot read it as octal.
template <class T> CLI::Validator WholeNumber(T lo, T hi) {
    const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
    return CLI::Validator(
        [lo, hi, range](std::string& text) {
            T v{};
            // A number too large for T comes back as an error in ec rather than wrapping. For an
            // unsigned T a minus sign isn't read at all, so "-1" fails here and not at the range
            // test.
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (ec == std::errc() && end == text.data() + text.size() && v >= lo && v <= hi) {
                // "010" is handed on as "10"; read as octal it would have become 8.
                text = std::to_string(v);
                return std::string();
            }
            return "expected a whole number from " + range + ", got " + Given(text);
        },
        "INT in [" + std::to_string(lo) + " - " + std::to_string(hi) + "]");
}

} // namespace

int main(int argc, char** argv) {
    AppOptions o;
    CLI::App cli{"Busline — a city-bus driving game.\n"
                 "Without options it opens a window and boots into the game."};
    cli.set_version_flag("--version", "busline 0.1");
    // Kept as text because one flag fills two options after the parse; empty means the flag was
    // not given.
    std::string window;
    cli.add_flag("--headless", o.headless,
                 "Run without a window, renderer or audio device (tests, bots, benchmarks)");
    cli.add_option("--frames", o.frames, "Stop after N frames")
        ->check(WholeNumber<long>(0, std::numeric_limits<long>::max()));
    cli.add_option("--seconds", o.seconds, "Stop after S seconds of game time")
        ->check(Number(0, std::numeric_limits<double>::infinity()));
    // Zero is refused, so a fixed frame always has some duration.
    cli.add_option("--fixed-dt", o.fixedDt,
                   "Give every frame this duration in seconds (default headless: 1/60)")
        ->check(Number(1e-6, 1.0));
    cli.add_option("--render-scale", o.renderScale,
                   "Draw the 3D scene at this fraction of the window's resolution, 0.5-1 (the UI stays "
                   "sharp); turns the automatic scale off")
        ->check(Number(0.5, 1.0));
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
    cli.add_option("--language", o.language,
                   "Show the game in this language: en, tr, ru, es, pt-BR, de, fr, ar, hi, id, ja, ko, "
                   "zh-Hans, or qps (pseudo-language); the profile's setting is not changed");
    cli.add_option("--system-languages", o.systemLanguages,
                   "The system's preferred languages, most wanted first (\"de-DE,en\"); default: "
                   "LANGUAGE, LC_ALL, LC_MESSAGES, LANG");
    // Zero is a valid seed, so the value can't show whether the flag was given; the option's count
    // does, after the parse.
    std::uint64_t seed = 0;
    auto* seedOption =
        cli.add_option("--seed", seed,
                       "Seed of every random generator the game uses, so a run repeats (headless and "
                       "fixed-frame-time runs: " +
                           std::to_string(RunSession::DefaultSeed) + " when not given)")
            ->check(WholeNumber<std::uint64_t>(0, std::numeric_limits<std::uint64_t>::max()));
    cli.add_option("--level", o.level,
                   "Start directly at level N on a throwaway profile (yours is not touched)")
        ->check(WholeNumber<int>(1, std::numeric_limits<int>::max()));
    cli.add_option("--record", o.record,
                   "Write every input the run receives (with its frame, the seed and the settings) to FILE");
    cli.add_option("--replay", o.replay,
                   "Play a recording back headless and check that it ends in the recorded state");
    cli.add_flag("-v,--verbose", o.verbose, "Debug log lines");
    cli.add_flag("--autopilot", o.autopilot,
                 "A bot plays through the on-screen controls; each ended attempt prints one JSON line");
    cli.add_option("--attempts", o.attempts, "Stop after N ended attempts (with --autopilot)")
        ->check(WholeNumber<int>(1, std::numeric_limits<int>::max()));

    auto* events =
        cli.add_subcommand("events", "Print the recorded analytics events as JSON lines, oldest first");
    // Separate from the main --profile, so the flag works on either side of the subcommand's name;
    // the one after "events" wins if both are given.
    std::string eventsProfile;
    events->add_option("--profile", eventsProfile, "Profile database (default: the user's profile)");

    auto* adsSim = cli.add_subcommand(
        "ads-sim", "Run ad requests through the mediation against the sandbox networks on a simulated clock");
    AdsSimOptions sim;
    adsSim->add_option("--remote-config", sim.RemoteConfig,
                       "Remote configuration source: an http:// URL or a JSON file");
    adsSim->add_option("--country", sim.Country, "Two-letter country code (default: the desktop's locale)");
    adsSim->add_option("--requests", sim.Requests, "Requests per ad kind (default 1000)")
        ->check(WholeNumber<int>(1, std::numeric_limits<int>::max()));
    adsSim->add_flag("--all-networks", sim.AllNetworks, "Create every network adapter, none disabled");
    adsSim->add_option("--seed", sim.Seed, "Seed of the simulated networks (default 1)")
        ->check(WholeNumber<std::uint32_t>(0, std::numeric_limits<std::uint32_t>::max()));

    try {
        // CLI11 also throws for --help and --version, with exit code 0. exit prints the text or
        // the error, and its various error codes are all replaced by 64.
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version succeed; every bad flag or value is a usage error.
        return cli.exit(e) == 0 ? 0 : 64;
    }
    // Both subcommands return before the checks below, so a bad --window value doesn't stop them.
    if (*adsSim) return RunAdsSim(sim, o.assets, o.verbose, std::cout);
    if (*events) return PrintEvents(eventsProfile.empty() ? o.profile : eventsProfile, std::cout);
    if (seedOption->count()) o.seed = seed;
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
    // "://" decides how the value is treated: with it the text must parse as a URL, without it the
    // text is a file path and only its length is checked. An empty value passes as a path of
    // length 0.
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
    // Filled in before Prepare, which gets the options with the profile path already set; a path
    // given by --profile is kept.
    if (o.profile.empty()) o.profile = (bl::WebPlatform::PersistentDir() / "profile.db").string();
    // The browser calls the frames after main has returned, so the session must
    // outlive main's stack.
    static RunSession session;
    if (!session.Prepare(o, std::cerr)) return 64;
    return RunGameInBrowser(o);
#else
    // An ordinary local is enough here, since it lives until RunGame has returned.
    RunSession session;
    if (!session.Prepare(o, std::cerr)) return 64;
    return RunGame(o);
#endif
}
