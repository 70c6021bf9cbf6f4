#pragma once
// The game's tuning assets, each a JSON data asset under assets/Config/ loaded
// through Resources (a field naming "Config/GameConfig" loads it; a missing or
// malformed field is a load error naming the file and field).
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Resources.h"

// Bus templates, one per skin index.
struct VehicleConfig {
    std::vector<std::shared_ptr<bl::Template>> PlayerBuses;
    // The entry at User.CarSkin clamped to the list (never null for a loaded asset).
    std::shared_ptr<bl::Template> GetCurrentBusTemplate() const;
};

struct GameConfig {
    float DrawRange = 3.75f;
    float TimeToHideHoldGuide = 1;
};

struct CarConfig {
    bl::Vec4 RedLightColor{1, 0, 0, 1};
    bl::Vec4 YellowLightColor{1, 0.8f, 0, 1};
    int PlaneLayer = 0;
    float CarOnHitDura1 = 0.3f;
    float CarOnHitDura2 = 0.2f;
    int CarOnHitCount = 5;
    float HitDura = 0.3f;
    float FallDeadTime = 0.2f;
    float BrakeLightSpeed = 1;
    float IndicatorLightOn = 1;
};

// Registers the Resources loaders of the three assets (called with the game's
// component registration).
void RegisterGameConfigLoaders();
