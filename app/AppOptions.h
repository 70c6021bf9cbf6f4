#pragma once
// Command-line options of the busline executable.
#include <cstdint>
#include <optional>
#include <string>

struct AppOptions {
    bool headless = false;
    long frames = -1;       // stop after this many frames (-1: run until closed)
    double seconds = -1;    // stop after this much game time (-1: no limit)
    double fixedDt = -1;    // fixed frame time in seconds (-1: real time; headless default 1/60)
    double renderScale = 0; // 3D scene resolution scale, 0.5..1 (0: the graphics settings decide)
    std::string profile;    // profile database path ("" = the user's data directory)
    std::string scene;      // first scene ("" = the boot scene)
    std::string screenshot; // PNG written after the last frame
    int windowWidth = 1280, windowHeight = 720;
    bool windowGiven = false; // --window was given (it wins over the remembered size)
    bool fullscreen = false;
    std::string device; // device preset name
    std::string remoteConfig;
    std::string analyticsUrl;
    std::string assets;
    std::string language;        // show the game in this language (--language TAG)
    std::string systemLanguages; // the system's preferred languages (the page: navigator.languages)
    // Seed of every random generator (--seed). None: a run that must repeat gets
    // RunSession::DefaultSeed, a window run stays random.
    std::optional<std::uint64_t> seed;
    bool verbose = false;
    bool autopilot = false; // a bot plays through the touch path
    int attempts = 0;       // stop after this many ended attempts (0: no limit)
    int level = 0;          // start at this level on a throwaway profile (0: the profile's level)
    std::string record;     // write every input of the run to this file
    std::string replay;     // play a recording back headless and compare its end
};

// The scene the engine opens first; it holds the boot object.
inline constexpr const char* kBootScene = "Boot";
