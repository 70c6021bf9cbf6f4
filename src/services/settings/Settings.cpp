/*
 * Serves typed settings from JSON groups, each built from a file in the assets with the user's
 * file of the same name laid over it. Group loads on first use and caches; the lookups walk a
 * dotted key and return the caller's fallback when it is missing, or log and do so when the type
 * is wrong. ReloadAll and SetUserDir drop the cache, so references from Group must not be kept
 * across them. The shared state has no lock.
 */
#include "services/settings/Settings.h"

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace bl::svc {

namespace {
std::map<std::string, std::unique_ptr<Settings>, std::less<>> g_groups;
// Empty means the default directory in UserDir.
std::filesystem::path g_userDir;

std::filesystem::path UserDir() {
    return g_userDir.empty() ? Paths::UserConfigDir() / "settings" : g_userDir;
}

// Without recursion: the point is to refuse documents too deep to recurse over.
bool NestsDeeperThan(const nlohmann::json& doc, int limit) {
    // The root counts as level 1 and only objects and arrays are pushed, so {"a":{"b":1}} has
    // depth 2.
    std::vector<std::pair<const nlohmann::json*, int>> stack{{&doc, 1}};
    while (!stack.empty()) {
        auto [v, depth] = stack.back();
        stack.pop_back();
        if (depth > limit) return true;
        if (v->is_structured())
            for (const auto& child : *v)
                if (child.is_structured()) stack.push_back({&child, depth + 1});
    }
    return false;
}

bool ReadJson(const std::filesystem::path& file, nlohmann::json& out) {
    std::ifstream in(file);
    // A file that cannot be opened is no error and is not logged: the user's overlay is optional.
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = nlohmann::json::parse(ss.str(), nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        Log::Errorf("settings: {}: not a JSON object; using the built-in values", file.string());
        out = nlohmann::json::object();
        return false;
    }
    // Done before Merge, which recurses once per level and relies on this bound.
    if (NestsDeeperThan(out, Settings::MaxDepth)) {
        Log::Errorf("settings: {}: nests deeper than {} levels; using the built-in values", file.string(),
                    Settings::MaxDepth);
        out = nlohmann::json::object();
        return false;
    }
    return true;
}

// Overlay `over` onto `base`; a value whose type differs from the built-in one
// is refused so that a typo in a user file cannot turn an id into a number.
void Merge(nlohmann::json& base, const nlohmann::json& over, const std::string& file, const std::string& prefix) {
    // A key the built-in file lacks is added as it is. Objects merge key by key, while arrays are
    // replaced whole. Integers and fractions have distinct JSON types but may replace each other:
    // 2.5 over 3 is taken, "3" over 3 is refused.
    for (auto it = over.begin(); it != over.end(); ++it) {
        std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
        auto found = base.find(it.key());
        if (found == base.end()) {
            base[it.key()] = it.value();
        } else if (found->is_object() && it.value().is_object()) {
            Merge(*found, it.value(), file, key);
        } else if (found->type() != it.value().type() && !(found->is_number() && it.value().is_number())) {
            Log::Errorf("settings: {}: key \"{}\" has the wrong type; using the built-in value", file, key);
        } else {
            *found = it.value();
        }
    }
}
} // namespace

struct SettingsLoader {
    static std::unique_ptr<Settings> Load(std::string_view group) {
        auto s = std::make_unique<Settings>();
        s->m_name = std::string(group);
        auto builtIn = Paths::AssetRoot() / "settings" / (s->m_name + ".json");
        // If this file is malformed an empty object remains, and the user's keys are then taken
        // without a type to compare against.
        ReadJson(builtIn, s->m_json);
        nlohmann::json user;
        auto userFile = UserDir() / (s->m_name + ".json");
        if (ReadJson(userFile, user)) Merge(s->m_json, user, userFile.string(), "");
        return s;
    }
};

const Settings& Settings::Group(std::string_view group) {
    auto it = g_groups.find(group);
    if (it == g_groups.end()) it = g_groups.emplace(std::string(group), SettingsLoader::Load(group)).first;
    return *it->second;
}

void Settings::ReloadAll() { g_groups.clear(); }

void Settings::SetUserDir(const std::filesystem::path& dir) {
    g_userDir = dir;
    // Cached groups were merged from the old directory; clearing them makes the next Group call
    // read the new one.
    g_groups.clear();
}

const nlohmann::json* Settings::Find(std::string_view key) const {
    const nlohmann::json* cur = &m_json;
    size_t start = 0;
    // "a.b" finds "a", then "b" inside it. Using <= lets the empty part after a trailing dot be
    // looked up too, so "a." does not pass for "a". A name that itself contains a dot cannot be
    // reached.
    while (start <= key.size()) {
        size_t dot = key.find('.', start);
        std::string part(key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (!cur->is_object()) return nullptr;
        auto it = cur->find(part);
        if (it == cur->end()) return nullptr;
        cur = &*it;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return cur;
}

bool Settings::Has(std::string_view key) const { return Find(key) != nullptr; }

std::string Settings::String(std::string_view key, std::string_view fallback) const {
    auto* v = Find(key);
    if (v && v->is_string()) return v->get<std::string>();
    // Only a present value of another type is logged, and JSON null counts as one; a missing key
    // quietly gives the fallback.
    if (v) Log::Errorf("settings: {}.json: key \"{}\" is not a string", m_name, key);
    return std::string(fallback);
}

double Settings::Number(std::string_view key, double fallback) const {
    auto* v = Find(key);
    if (v && v->is_number()) return v->get<double>();
    if (v) Log::Errorf("settings: {}.json: key \"{}\" is not a number", m_name, key);
    return fallback;
}

double Settings::NumberIn(std::string_view key, double fallback, double lo, double hi) const {
    // The fallback passes through the same range check, so it should lie within [lo, hi];
    // otherwise a merely missing key logs an error. With bounds 1 and 600000, a value of 1e300 is
    // logged and replaced.
    const double v = Number(key, fallback);
    if (std::isfinite(v) && v >= lo && v <= hi) return v;
    Log::Errorf("settings: {}.json: key \"{}\" is {} but must lie in [{}, {}]; using {}", m_name, key, v, lo,
                hi, fallback);
    return fallback;
}

bool Settings::Bool(std::string_view key, bool fallback) const {
    auto* v = Find(key);
    if (v && v->is_boolean()) return v->get<bool>();
    if (v) Log::Errorf("settings: {}.json: key \"{}\" is not a boolean", m_name, key);
    return fallback;
}

} // namespace bl::svc
