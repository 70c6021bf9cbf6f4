#pragma once
// The pedestrian figures a world may use: a data asset listing templates, e.g.
// assets/Props/PedestriansConfig.json = { "Pedestrians": ["Props/Pedestrian_01", ...] }.
// A PedestriansManager field naming the asset loads it through Resources.
#include <memory>
#include <vector>

#include "engine/scene/Resources.h"

struct PedestriansConfig {
    std::vector<std::shared_ptr<bl::Template>> Pedestrians;
};

// Registers the Resources loader of the asset (called by RegisterRouteComponents).
void RegisterPedestriansConfigLoader();
