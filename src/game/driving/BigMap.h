#pragma once
// The HUD's full-screen map panel: opening it blows the corner minimap up to the
// panel's map frame and shows the whole level north-up, its route and its finish
// drawn over the map; closing it puts the corner map back as it was. Without a
// level (a HUD shown on its own) the big map follows the bus at Zoom.
// The panel is this component's object; it stays inactive until OnOpen.
#include <vector>

#include "engine/core/Math.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace bl {
class Image;
class MapMarker;
class MapPath;
class MiniMap;
class Spline;
} // namespace bl

class BigMap : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "BigMap"; }

    float Zoom = 300; // metres: the map's zoom and camera size while open
    std::vector<bl::Ref<bl::GameObject>> ObjectsHide;
    bl::Ref<bl::Image> MiniMapMask; // the minimap's mask image
    bl::Ref<bl::Image> MiniMapBg;
    bl::Ref<bl::GameObject> Outline; // the corner map's frame
    // Shown only while the panel is open (the route line, the finish flag).
    std::vector<bl::Ref<bl::GameObject>> ObjectsShow;
    bl::Ref<bl::MapPath> Route;
    bl::Ref<bl::MapMarker> FinishMarker;
    // Metres between the route's points on the map.
    static constexpr float RouteStep = 4;

    // Points along `spline` every `step` metres, its end included.
    static std::vector<bl::Vec3> SampleRoute(const bl::Spline& spline, float step);

    void OnOpen();
    void OnCloseBigMap();

    // The map this panel drives: the game controller's, else the one set here
    // (a HUD shown without a game controller).
    bl::Ref<bl::MiniMap> MiniMap;

protected:
    void OnEnable() override;

private:
    bl::MiniMap* Map() const;
    // Puts the playing level's route and finish on the map and frames them with the
    // bus; false when no level is being played.
    bool ShowLevel(bl::MiniMap& map);
    float m_enableTime = 0;
    float m_zoom = 0;
    float m_orthographicSize = 0;
};
