/*
 * Places the input as a user file over a small built-in group of the same name, reads keys through
 * the typed accessors and checks that the resulting document kept its types. The built-in file is
 * written once per process, the user file on each call.
 */
#include <filesystem>
#include <fstream>

#include "FuzzTargets.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "services/settings/Settings.h"

namespace fuzz {

int Settings(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    using bl::svc::Settings;
    static const fs::path root = [] {
        fs::path r = fs::path(ScratchDir()) / "settings";
        fs::create_directories(r / "assets" / "settings");
        fs::create_directories(r / "user");
        std::ofstream(r / "assets" / "settings" / "fuzz.json")
            << R"({"id": "built-in", "n": 5, "on": true, "group": {"inner": {"x": "y"}, "list": [1, 2]}})";
        bl::Log::SetMinLevel(bl::LogLevel::Error);
        return r;
    }();
    bl::Paths::SetAssetRoot(root / "assets");
    // The stream is a temporary, so it is closed at the end of this statement, before the group is
    // read.
    std::ofstream(root / "user" / "fuzz.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    Settings::SetUserDir(root / "user");
    const Settings& s = Settings::Group("fuzz");
    (void)s.String("id");
    (void)s.String("group.inner.x");
    (void)s.Number("n");
    (void)s.NumberIn("n", 1, 0, 10);
    (void)s.Bool("on");
    (void)s.Has("group.list");
    // A user file can change values but never the type of a built-in key.
    if (!s.Json().is_object() || !s.Json()["id"].is_string() || !s.Json()["n"].is_number()) std::abort();
    return 0;
}

} // namespace fuzz
