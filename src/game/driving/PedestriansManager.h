#pragma once
// Gives every PedestriansPath below it one pedestrian at start, a random figure
// from Config, created under this object and named "Pedestrians_0", "Pedestrians_1", ...
// in hierarchy order of the paths.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class PedestriansPath;
struct PedestriansConfig;

class PedestriansManager : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "PedestriansManager"; }

    std::vector<bl::Ref<PedestriansPath>> PathList; // filled at start
    std::shared_ptr<PedestriansConfig> Config;

protected:
    void Start() override;
};
