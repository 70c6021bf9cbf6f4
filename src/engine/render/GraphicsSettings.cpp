/*
 * Copies recognised graphics settings from JSON into the renderer options, checking each key on
 * its own, so one bad value does not block the others. Absent keys change nothing and give no
 * warning.
 */
#include "engine/render/GraphicsSettings.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace bl {
namespace {

void Warn(std::string* warnings, const char* key, const char* expected) {
    if (!warnings) return;
    if (!warnings->empty()) *warnings += "; ";
    *warnings += std::string("\"") + key + "\" should be " + expected;
}

} // namespace

void ApplyGraphicsSettings(const nlohmann::json& json, GlesRendererOptions& options, std::string* warnings) {
    if (!json.is_object()) return;
    if (auto it = json.find("msaa"); it != json.end()) {
        // A non-string value matches none of the cases and ends in the warning. For "4x" the first
        // character gives the sample count 4.
        const std::string v = it->is_string() ? it->get<std::string>() : std::string();
        if (v == "auto")
            options.Msaa = kMsaaAuto;
        else if (v == "off")
            options.Msaa = 0;
        else if (v == "2x" || v == "4x" || v == "8x")
            options.Msaa = v[0] - '0';
        else
            Warn(warnings, "msaa", "\"auto\", \"off\", \"2x\", \"4x\" or \"8x\"");
    }
    if (auto it = json.find("dynamic_resolution"); it != json.end()) {
        if (it->is_boolean())
            options.DynamicResolution = it->get<bool>();
        else
            Warn(warnings, "dynamic_resolution", "true or false");
    }
    if (auto it = json.find("render_scale"); it != json.end()) {
        // The type test must come first, since get throws on a non-number.
        if (it->is_number() && std::isfinite(it->get<double>()) && *it >= 0.5 && *it <= 1.0)
            options.RenderScale = it->get<float>();
        else
            Warn(warnings, "render_scale", "a number from 0.5 to 1");
    }
    if (auto it = json.find("shadow_map_size"); it != json.end()) {
        // A fractional form such as 1024.0 is refused, and the range is checked before narrowing
        // to int.
        if (it->is_number_integer() && *it >= 256 && *it <= 4096)
            options.ShadowMapSize = it->get<int>();
        else
            Warn(warnings, "shadow_map_size", "a whole number from 256 to 4096");
    }
}

} // namespace bl
