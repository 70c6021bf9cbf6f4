#pragma once
// Account identifiers and tuning of the outside services. Each settings group is
// assets/settings/<group>.json, overlaid key by key by the same file in the user's
// config directory (<config>/settings/<group>.json). Code never holds an account id
// as a constant: it asks a group for a key and supplies only a neutral fallback.
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace bl::svc {

class Settings {
public:
    // The merged group, loaded once and cached. A file that is not valid JSON (or
    // nests deeper than MaxDepth), or a key whose value has the wrong type, is
    // reported with the file and key, and the built-in (asset) values stay in force
    // for what could not be read.
    static const Settings& Group(std::string_view group);

    // Forget cached groups (tests change files or directories between cases).
    static void ReloadAll();
    // Replace the user override directory (tests); empty restores the default.
    static void SetUserDir(const std::filesystem::path& dir);

    // A file nesting deeper than this is refused as a whole (logged).
    static constexpr int MaxDepth = 32;

    // Dotted key paths: "admob.android.app_id".
    std::string String(std::string_view key, std::string_view fallback = "") const;
    double Number(std::string_view key, double fallback = 0) const;
    // A number that must lie in [lo, hi]; anything else is logged and gives the fallback.
    double NumberIn(std::string_view key, double fallback, double lo, double hi) const;
    bool Bool(std::string_view key, bool fallback = false) const;
    bool Has(std::string_view key) const;
    const nlohmann::json& Json() const { return m_json; }
    const std::string& Name() const { return m_name; }

private:
    const nlohmann::json* Find(std::string_view key) const;
    std::string m_name;
    nlohmann::json m_json = nlohmann::json::object();
    friend struct SettingsLoader;
};

} // namespace bl::svc
