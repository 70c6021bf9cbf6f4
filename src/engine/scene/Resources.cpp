/*
 * Finds files under the asset folder, reads them, and supplies the loaders for text, JSON data and
 * object templates. Load calls EnsureBuiltIns first, then runs the loader registered for the type,
 * which resolves the path, reads and parses. A loader that fails records the reason through
 * ReportMissing and returns null, so nothing enters the cache and the next Load tries again.
 */
#include "engine/scene/Resources.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/scene/SceneFormat.h"

namespace bl {

namespace {
// Both are keyed by "type:path". The set limits the log to one line per key, while the map keeps
// the latest reason.
std::set<std::string> g_reported;
std::map<std::string, std::string> g_why;
} // namespace

// A function-local static exists from its first use, so loaders can be registered while other
// source files still run their static initialisers.
Resources::Registry& Resources::Reg() {
    static Registry r;
    return r;
}

std::filesystem::path Resources::Resolve(std::string_view path, const std::vector<std::string>& extensions) {
    namespace fs = std::filesystem;
    fs::path rel(path);
    if (rel.is_absolute()) return {};
    for (auto& part : rel)
        if (part == "..") return {}; // content never reaches outside the asset folder
    fs::path base = Paths::AssetRoot() / rel;
    // With an error_code, a file system query that fails counts as "not found" instead of
    // throwing.
    std::error_code ec;
    if (fs::is_regular_file(base, ec)) return base;
    for (auto& ext : extensions) {
        fs::path p = base;
        // Appends rather than replaces: "Level/v1.2" becomes "Level/v1.2.json", where
        // replace_extension would give "Level/v1.json".
        p += ext;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return {};
}

// `out` keeps its old content when the file cannot be opened. An empty file succeeds with an empty
// string.
bool Resources::ReadFile(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Forgetting the reports as well lets a file that is still missing be logged again. Assets already
// handed out live on through their shared_ptr.
void Resources::ClearCache() {
    Reg().cache.clear();
    g_reported.clear();
    g_why.clear();
}

void Resources::ReportMissing(std::string_view typeName, std::string_view path, const std::string& why) {
    std::string key = std::string(typeName) + ":" + std::string(path);
    // Stored on each call, before the once-only check, so WhyMissing gives the new reason even
    // when the log stays quiet.
    g_why[key] = why;
    if (g_reported.insert(key).second) Log::Errorf("Resources: cannot load '{}': {}", path, why);
}

std::string Resources::WhyMissing(std::string_view typeName, std::string_view path) {
    auto it = g_why.find(std::string(typeName) + ":" + std::string(path));
    return it == g_why.end() ? std::string() : it->second;
}

void Resources::EnsureBuiltIns() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterLoader<TextAsset>([](const std::string& path) -> std::shared_ptr<TextAsset> {
        auto file = Resolve(path, {".txt", ".json", ".csv", ".bytes"});
        auto t = std::make_shared<TextAsset>();
        t->path = path;
        if (file.empty() || !ReadFile(file, t->text)) {
            ReportMissing("TextAsset", path, "no such file under " + Paths::AssetRoot().string());
            return nullptr;
        }
        return t;
    });
    RegisterLoader<DataAsset>([](const std::string& path) -> std::shared_ptr<DataAsset> {
        auto file = Resolve(path, {".json"});
        std::string text;
        if (file.empty() || !ReadFile(file, text)) {
            ReportMissing("DataAsset", path, "no such file under " + Paths::AssetRoot().string());
            return nullptr;
        }
        auto d = std::make_shared<DataAsset>();
        d->path = path;
        // parse throws on malformed text. The exception ends here as a report and a null result,
        // so callers of Load see the same outcome as for a missing file.
        try {
            d->document = nlohmann::ordered_json::parse(text);
        } catch (const std::exception& e) {
            ReportMissing("DataAsset", path, file.string() + ": " + e.what());
            return nullptr;
        }
        return d;
    });
    RegisterLoader<Template>([](const std::string& path) -> std::shared_ptr<Template> {
        auto file = Resolve(path, {".json"});
        if (file.empty()) {
            ReportMissing("Template", path, "no such file under " + Paths::AssetRoot().string());
            return nullptr;
        }
        auto t = std::make_shared<Template>();
        t->path = path;
        t->file = file.string();
        LoadResult r;
        // When parsing worked but the root is, say, a list, `r` holds no error, so the message is
        // made here instead.
        if (!SceneFormat::ParseFile(t->file, t->root, r) || !t->root.is_object()) {
            ReportMissing("Template", path, r.Ok() ? t->file + ": /: expected an object" : r.ToString());
            return nullptr;
        }
        return t;
    });
}

} // namespace bl
