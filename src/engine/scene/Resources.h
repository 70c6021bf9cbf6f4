#pragma once
// Assets loaded by path, relative to the asset folder and without extension:
//   Resources::Load<Template>("Level/Level_007")  ->  assets/Level/Level_007.json
// Results are cached per type and path; a missing or broken file is reported once
// and yields null. Modules register loaders for their own types (textures, clips).
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

namespace bl {

// Raw text of a file (.txt, .json, .csv, .bytes).
struct TextAsset {
    std::string path;
    std::string text;
};

// A JSON document (tables, configuration assets). `document` keeps key order.
struct DataAsset {
    std::string path;
    nlohmann::ordered_json document;
};

// An object template: one object tree in the scene format, instantiated on demand.
struct Template {
    std::string path;
    std::string file;
    nlohmann::json root;
};

class Resources {
public:
    template <class T> using Loader = std::function<std::shared_ptr<T>(const std::string& path)>;

    template <class T> static std::shared_ptr<T> Load(std::string_view path);
    template <class T> static void RegisterLoader(Loader<T> loader);

    // The file for a resource path: the first existing of path + each extension
    // under the asset folder. Paths that climb out of the asset folder are refused.
    static std::filesystem::path Resolve(std::string_view path, const std::vector<std::string>& extensions);
    static bool ReadFile(const std::filesystem::path& file, std::string& out);
    static void ClearCache();
    // Reports a failed load once per (type, path).
    static void ReportMissing(std::string_view typeName, std::string_view path, const std::string& why);
    // Why the last load of (type, path) failed ("" when it did not), so a loader that
    // refers to the resource can put the reason into its own error.
    static std::string WhyMissing(std::string_view typeName, std::string_view path);

private:
    using Key = std::pair<std::type_index, std::string>;
    struct Registry {
        std::map<std::type_index, std::function<std::shared_ptr<void>(const std::string&)>> loaders;
        std::map<Key, std::shared_ptr<void>> cache;
    };
    static Registry& Reg();
    static void EnsureBuiltIns();
};

template <class T> std::shared_ptr<T> Resources::Load(std::string_view path) {
    EnsureBuiltIns();
    auto& r = Reg();
    Key key{std::type_index(typeid(T)), std::string(path)};
    if (auto it = r.cache.find(key); it != r.cache.end()) return std::static_pointer_cast<T>(it->second);
    auto lit = r.loaders.find(std::type_index(typeid(T)));
    if (lit == r.loaders.end()) {
        ReportMissing(typeid(T).name(), path, "no loader for this type");
        return nullptr;
    }
    auto res = std::static_pointer_cast<T>(lit->second(key.second));
    if (res) r.cache[key] = res; // failures are not cached so a fixed file loads next time
    return res;
}

template <class T> void Resources::RegisterLoader(Loader<T> loader) {
    Reg().loaders[std::type_index(typeid(T))] = [loader](const std::string& p) -> std::shared_ptr<void> {
        return loader(p);
    };
}

} // namespace bl
