#pragma once
// The game's tuning assets, each a JSON data asset under assets/Config/ loaded
// through Resources (a field naming "Config/GameConfig" loads it; a missing or
// malformed field is a load error naming the file and field).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Resources.h"

// Bus templates, one per skin index. Only the driven bus is needed for a level, so
// each template is read when first asked for (the loaded asset checks that every
// file is there; what is wrong inside one shows when it is read).
struct VehicleConfig {
    // Template paths ("cars/Bus_01"), one per skin index.
    std::vector<std::string> PlayerBuses;
    int BusCount() const { return static_cast<int>(PlayerBuses.size()); }
    // The template of bus `index`, read on first use; null when out of the list or
    // when the template cannot be loaded (Resources reports why).
    std::shared_ptr<bl::Template> Bus(int index) const;
    // The entry at User.CarSkin clamped to the list.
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
