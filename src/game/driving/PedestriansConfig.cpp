/*
 * Teaches Resources to build a PedestriansConfig from a JSON data asset. The loader reads the
 * asset, checks its list and loads the templates in list order. The result is all or nothing: one
 * bad entry yields null rather than a shorter list.
 */
#include "game/driving/PedestriansConfig.h"

#include <string>

void RegisterPedestriansConfigLoader() {
    bl::Resources::RegisterLoader<PedestriansConfig>([](const std::string& path)
                                                         -> std::shared_ptr<PedestriansConfig> {
        auto data = bl::Resources::Load<bl::DataAsset>(path);
        if (!data) return nullptr; // Resources already said why
        const auto& doc = data->document;
        // The tests run in this order because indexing a const JSON object by an absent key is
        // undefined.
        if (!doc.is_object() || !doc.contains("Pedestrians") || !doc["Pedestrians"].is_array()) {
            bl::Resources::ReportMissing("PedestriansConfig", path,
                                         data->path + ": /Pedestrians: expected a list of template paths");
            return nullptr;
        }
        auto config = std::make_shared<PedestriansConfig>();
        const auto& list = doc["Pedestrians"];
        for (size_t i = 0; i < list.size(); ++i) {
            // The index is zero-based, so a bad second entry is reported at /Pedestrians/1.
            const std::string at = data->path + ": /Pedestrians/" + std::to_string(i);
            if (!list[i].is_string()) {
                bl::Resources::ReportMissing("PedestriansConfig", path, at + ": expected a template path");
                return nullptr;
            }
            auto t = bl::Resources::Load<bl::Template>(list[i].get<std::string>());
            if (!t) {
                bl::Resources::ReportMissing("PedestriansConfig", path,
                                             at + ": template '" + list[i].get<std::string>() +
                                                 "' could not be loaded");
                return nullptr;
            }
            config->Pedestrians.push_back(std::move(t));
        }
        return config;
    });
}
