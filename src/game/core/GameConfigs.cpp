/*
 * Turns three JSON assets into the typed config structs that Resources hands out. A registered
 * loader passes its path to LoadAsset, which fetches the document, builds the struct with its
 * defaults and runs that type's reader over it; the readers chain small field helpers that report
 * through one shared error string. Loading any of these types depends on RegisterGameConfigLoaders
 * having run. Bus templates are only checked for presence here and are loaded later, through
 * VehicleConfig::Bus.
 */
#include "game/core/GameConfigs.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/LoadContext.h"
#include "game/core/Game.h"
#include "game/core/User.h"

namespace {

using Json = nlohmann::ordered_json;

// Reads one asset file, reporting what is wrong with the file and the field, and
// yields null so a scene naming a broken asset fails its load with that message.
template <class T, class Read>
std::shared_ptr<T> LoadAsset(const std::string& path, const char* kind, Read read) {
    auto data = bl::Resources::Load<bl::DataAsset>(path);
    if (!data) return nullptr; // Resources already said why
    if (!data->document.is_object()) {
        bl::Resources::ReportMissing(kind, path, data->path + ": expected a JSON object");
        return nullptr;
    }
    // Starts from the struct's default values and is filled in place. A failed read drops the
    // whole object, so a half-filled config never leaves this function.
    auto asset = std::make_shared<T>();
    std::string error;
    if (!read(data->document, *asset, error)) {
        bl::Resources::ReportMissing(kind, path, data->path + ": " + error);
        return nullptr;
    }
    return asset;
}

// A missing key counts as success. On a wrong type the comma expression stores the message first
// and then returns false.
bool ReadFloat(const Json& doc, const char* key, float& out, std::string& error) {
    if (!doc.contains(key)) return true; // keeps the default
    if (!doc[key].is_number()) return error = std::string("/") + key + ": expected a number", false;
    out = doc[key].get<float>();
    return true;
}

// A number written as 5.0 is refused, because the JSON library holds it as a float and not as an
// integer.
bool ReadInt(const Json& doc, const char* key, int& out, std::string& error) {
    if (!doc.contains(key)) return true;
    if (!doc[key].is_number_integer()) return error = std::string("/") + key + ": expected an integer", false;
    out = doc[key].get<int>();
    return true;
}

// Components are written as they are checked, so [1, 0.8, "x", 1] fails at index 2 with the first
// two already stored. That does no harm, since LoadAsset discards the struct.
bool ReadColor(const Json& doc, const char* key, bl::Vec4& out, std::string& error) {
    if (!doc.contains(key)) return true;
    const Json& c = doc[key];
    if (!c.is_array() || c.size() != 4)
        return error = std::string("/") + key + ": expected [r, g, b, a]", false;
    for (int i = 0; i < 4; ++i) {
        if (!c[i].is_number())
            return error = std::string("/") + key + "/" + std::to_string(i) + ": expected a number", false;
        out[i] = c[i].get<float>();
    }
    return true;
}

// Unlike the fields of the other configs, this list is required: there is no default bus to fall
// back on.
bool ReadVehicleConfig(const Json& doc, VehicleConfig& out, std::string& error) {
    if (!doc.contains("PlayerBuses") || !doc["PlayerBuses"].is_array())
        return error = "/PlayerBuses: expected a list of bus template paths", false;
    const Json& list = doc["PlayerBuses"];
    // The bus lookup clamps into this list, so it can never be empty.
    if (list.empty()) return error = "/PlayerBuses: at least one bus template is needed", false;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = "/PlayerBuses/" + std::to_string(i);
        if (!list[i].is_string()) return error = at + ": expected a template path", false;
        const std::string path = list[i].get<std::string>();
        // Looks for the file without parsing it. One absent template fails the whole config, so a
        // bad path shows at load and not when a player picks that skin.
        if (bl::Resources::Resolve(path, {".json"}).empty())
            return error = at + ": template '" + path + "' could not be loaded: no such file", false;
        // The order of the file is kept, because the position in this list is the skin index.
        out.PlayerBuses.push_back(path);
    }
    return true;
}

// The && chain stops at the first bad field, so the error names that one and later fields are not
// read.
bool ReadGameConfig(const Json& doc, GameConfig& out, std::string& error) {
    return ReadFloat(doc, "DrawRange", out.DrawRange, error) &&
           ReadFloat(doc, "TimeToHideHoldGuide", out.TimeToHideHoldGuide, error);
}

bool ReadCarConfig(const Json& doc, CarConfig& out, std::string& error) {
    return ReadColor(doc, "RedLightColor", out.RedLightColor, error) &&
           ReadColor(doc, "YellowLightColor", out.YellowLightColor, error) &&
           ReadInt(doc, "PlaneLayer", out.PlaneLayer, error) &&
           ReadFloat(doc, "CarOnHitDura1", out.CarOnHitDura1, error) &&
           ReadFloat(doc, "CarOnHitDura2", out.CarOnHitDura2, error) &&
           ReadInt(doc, "CarOnHitCount", out.CarOnHitCount, error) &&
           ReadFloat(doc, "HitDura", out.HitDura, error) &&
           ReadFloat(doc, "FallDeadTime", out.FallDeadTime, error) &&
           ReadFloat(doc, "BrakeLightSpeed", out.BrakeLightSpeed, error) &&
           ReadFloat(doc, "IndicatorLightOn", out.IndicatorLightOn, error);
}

} // namespace

std::shared_ptr<bl::Template> VehicleConfig::Bus(int index) const {
    if (index < 0 || index >= BusCount()) return nullptr;
    // Resources keeps what it loaded, so a bus read once is not read again.
    return bl::Resources::Load<bl::Template>(PlayerBuses[static_cast<size_t>(index)]);
}

std::shared_ptr<bl::Template> VehicleConfig::GetCurrentBusTemplate() const {
    // Must come before the clamp: an empty list would give an upper bound of -1, below the lower
    // bound of 0, which std::clamp does not allow.
    if (PlayerBuses.empty()) return nullptr;
    // With three buses a stored skin of 7 gives bus 2, and -1 gives bus 0. GamePlay::LevelLoad
    // repeats this clamp to record the driven skin, so the two have to change together.
    return Bus(std::clamp(GGame::Game::User().CarSkin.Value(), 0, BusCount() - 1));
}

void RegisterGameConfigLoaders() {
    bl::Resources::RegisterLoader<VehicleConfig>([](const std::string& path) {
        return LoadAsset<VehicleConfig>(path, "VehicleConfig", ReadVehicleConfig);
    });
    bl::Resources::RegisterLoader<GameConfig>(
        [](const std::string& path) { return LoadAsset<GameConfig>(path, "GameConfig", ReadGameConfig); });
    bl::Resources::RegisterLoader<CarConfig>(
        [](const std::string& path) { return LoadAsset<CarConfig>(path, "CarConfig", ReadCarConfig); });
}
