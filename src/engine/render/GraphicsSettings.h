#pragma once
// The graphics settings group (assets/settings/graphics.json, overlaid key by key by
// the user's copy) read into renderer options:
//   "msaa": "auto" (the renderer decides: none on a software rasteriser), "off",
//           "2x", "4x" or "8x";
//   "dynamic_resolution": true to let the frame-budget controller pick the 3D
//           scene's scale, false for a fixed one;
//   "render_scale": the fixed scale (0.5..1), or where the controller starts;
//   "shadow_map_size": texels per side (256..4096).
// Values of the wrong type or out of range are reported in `warnings` and leave the
// option as it was.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/render/IRenderer.h"

namespace bl {

void ApplyGraphicsSettings(const nlohmann::json& json, GlesRendererOptions& options,
                           std::string* warnings = nullptr);

} // namespace bl
