#pragma once
// One row of the skin table "Table/skin.0.json": a bus skin the shop offers.
#include <memory>
#include <string>

namespace bl {
class Texture;
struct Template;
} // namespace bl

class CarSkinInfo {
public:
    int SkinId = 0;
    std::string Prefab; // model template name under "cars/"
    std::string Path;   // carried by the table, read by nothing
    std::string Icon;   // icon picture name under "CarSkinIcon/"
    bool Invaild = false;
    bool IsUnlock = false; // run-time ownership (SkinManager::Init merges the stored list)

    // The picture at "CarSkinIcon/" + Icon; null when it is missing.
    std::shared_ptr<bl::Texture> GetIconprite() const;
    // The model template at "cars/" + Prefab; null when it is missing.
    std::shared_ptr<bl::Template> GetPrefab() const;
    void Init() {}

    std::string IconPath() const { return "CarSkinIcon/" + Icon; }
    std::string PrefabPath() const { return "cars/" + Prefab; }
};
