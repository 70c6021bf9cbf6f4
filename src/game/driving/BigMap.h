#pragma once
// The HUD's full-screen map panel: opening it blows the corner minimap up to the
// full-screen layout and zoom, closing it puts the corner map back as it was.
// The panel is this component's object; it stays inactive until OnOpen.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace bl {
class Image;
class MiniMap;
} // namespace bl

class BigMap : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "BigMap"; }

    float Zoom = 300; // metres: the map's zoom and camera size while open
    std::vector<bl::Ref<bl::GameObject>> ObjectsHide;
    bl::Ref<bl::Image> MiniMapMask; // the minimap's mask image
    bl::Ref<bl::Image> MiniMapBg;
    bl::Ref<bl::GameObject> Outline; // the corner map's frame

    void OnOpen();
    void OnCloseBigMap();

    // The map this panel drives: the game controller's, else the one set here
    // (a HUD shown without a game controller).
    bl::Ref<bl::MiniMap> MiniMap;

protected:
    void OnEnable() override;

private:
    bl::MiniMap* Map() const;
    float m_enableTime = 0;
    float m_zoom = 0;
    float m_orthographicSize = 0;
};
