/*
 * Splits the input into a scene and up to seven templates, writes them into a scratch asset
 * folder, loads the scene by name and steps it three frames. The folder, the component
 * registration and the null audio backend are set up once per process; the input files, the
 * resource cache, the scene manager and the engine are renewed for each input.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "App.h"
#include "FuzzTargets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"

namespace fuzz {

int Scene(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const fs::path assets = [] {
        fs::path a = fs::path(ScratchDir()) / "scene-assets";
        fs::create_directories(a / "scenes");
        fs::create_directories(a / "T");
        // The shipped resources (materials, cars, levels, tables) beside the input,
        // so inputs built from real templates load as far as they do in the game.
        std::error_code ec;
        // `scenes` and `T` are left out because this target writes its own files there. With `ec`
        // passed, a folder that cannot be opened gives an empty loop instead of an exception.
        for (const auto& e : fs::directory_iterator(BUSLINE_BUILD_ASSETS, ec))
            if (e.path().filename() != "scenes" && e.path().filename() != "T")
                fs::create_directory_symlink(e.path(), a / e.path().filename(), ec);
        bl::Log::SetMinLevel(bl::LogLevel::Error);
        RegisterAllComponents();
        bl::AudioSystem::Init(bl::AudioBackendKind::Null);
        return a;
    }();
    bl::Paths::SetAssetRoot(assets);

    // Scene text, then the templates, split at lines "--".
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    // Part 0 is the scene and part n is template `T/(n-1)`: "S\n--\nA" puts S in
    // `scenes/Fuzz.json` and A in `T/0.json`. Text after an eighth piece is ignored.
    for (int part = 0; part < 8; ++part) {
        std::size_t cut = text.find("\n--\n", start);
        const std::string_view piece = text.substr(start, cut == std::string_view::npos ? cut : cut - start);
        const fs::path file =
            part == 0 ? assets / "scenes" / "Fuzz.json" : assets / "T" / (std::to_string(part - 1) + ".json");
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(piece.data(), std::streamsize(piece.size()));
        if (cut == std::string_view::npos) {
            // Templates left by an earlier, longer input are removed, so the result depends on
            // this input alone.
            for (int rest = part + 1; rest < 8; ++rest)
                fs::remove(assets / "T" / (std::to_string(rest - 1) + ".json"));
            break;
        }
        // Skips the four characters of the separator.
        start = cut + 4;
    }

    bl::Resources::ClearCache();
    bl::SceneManager::Reset();
    {
        bl::Engine engine;
        bl::LoadResult r = bl::SceneManager::LoadSceneNow("Fuzz");
        // For whoever writes corpus seeds: a seed should load, or it explores little.
        if (std::getenv("BUSLINE_FUZZ_VERBOSE"))
            std::fprintf(stderr, "%s\n", r.Ok() ? "loaded" : r.ToString().c_str());
        if (r.Ok())
            for (int frame = 0; frame < 3; ++frame)
                engine.Step(1.f / 60.f);
    }
    return 0;
}

} // namespace fuzz
