/*
 * Collects the paths below this object, then creates a randomly picked figure for them one by one
 * and hands it its path through Pedestrian::SetPath. With no paths it ends silently; with paths
 * but no templates it warns once and creates nothing.
 */
#include "game/driving/PedestriansManager.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneFormat.h"
#include "game/driving/Pedestrian.h"
#include "game/driving/PedestriansConfig.h"
#include "game/driving/PedestriansPath.h"
#include "game/framework/RandomTools.h"

void PedestriansManager::Start() {
    // Whatever the field held before is dropped in favour of the paths found.
    PathList.clear();
    for (PedestriansPath* p : gameObject()->GetComponentsInChildren<PedestriansPath>())
        PathList.emplace_back(p);
    if (PathList.empty()) return;
    if (!Config || Config->Pedestrians.empty()) {
        bl::Log::Warnf("PedestriansManager '{}': no pedestrian templates, {} path(s) stay empty",
                       gameObject()->name, PathList.size());
        return;
    }
    for (size_t i = 0; i < PathList.size(); ++i) {
        const auto& figure = RandomTools::PickRandomOne(Config->Pedestrians);
        bl::LoadResult result;
        bl::GameObject* go = bl::SceneFormat::Instantiate(*figure, transform(), &result);
        if (!go) {
            bl::Log::Warnf("PedestriansManager: {}", result.ToString());
            // The index still advances, so a failure at path 1 leaves Pedestrians_0 and
            // Pedestrians_2.
            continue;
        }
        go->name = fmt::format("Pedestrians_{}", i);
        if (auto* pedestrian = go->GetComponent<Pedestrian>()) pedestrian->SetPath(PathList[i].Get());
    }
}
