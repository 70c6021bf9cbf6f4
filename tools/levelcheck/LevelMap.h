#pragma once
// Top-down pictures of levels for designers: the world's drivable surfaces (roads
// grey, other ground in a muted tint of its own colour), water, obstacles, the
// route, the start and the finish, and what the autopilot drove: its path coloured
// by speed, the hits it took and where it fell off. North (+z) is up and east (-x,
// the right-hand side of a bus facing north) is right, as seen from above.
#include <string>
#include <vector>

#include "MapImage.h"
#include "engine/core/Math.h"

namespace bl {
class GameObject;
}

struct MapShape {
    enum class Kind { Water, Surface, Obstacle };
    Kind Type = Kind::Surface;
    std::vector<bl::Vec2> Outline; // world (x, z)
    float Top = 0;                 // highest point, metres: higher shapes are drawn over lower ones
    Rgba Fill;
};

struct TrackPoint {
    bl::Vec2 Pos; // world (x, z)
    float SpeedKmh = 0;
};

struct LevelMap {
    int Level = 0;
    std::string World;
    std::vector<MapShape> Shapes;
    std::vector<bl::Vec2> Route;
    float RouteWidth = 3; // metres
    bl::Vec2 Start{0}, StartForward{0, 1};
    std::vector<bl::Vec2> Finish;                  // the finish trigger's footprint
    std::vector<std::vector<TrackPoint>> Attempts; // the driven paths, the reported attempt last
    std::vector<bl::Vec2> Hits, Falls;             // where the bus hit something, and left the map
    bool Completed = false;
    std::string Result; // after "Level N" in the caption, e.g. "completed in 28.4 s"
};

// Reads the level and its world as they stand (world scene loaded, level object
// instantiated): surfaces are the solid colliders on `groundLayer`, obstacles the
// other solid colliders of the scenery (moving bodies such as traffic and the bus
// are left out), water the large flat blue surfaces without a collider.
LevelMap CaptureLevelMap(const bl::GameObject* levelRoot, int groundLayer);

// World (x, z) to picture pixels.
struct MapView {
    float Scale = 1;           // pixels per metre
    float East = 0, North = 0; // world x and z at the map area's top-left corner
    int Left = 0, Top = 0;     // the map area's top-left pixel
    PixelPoint ToPixel(bl::Vec2 xz) const {
        return {Left + (East - xz.x) * Scale, Top + (North - xz.y) * Scale};
    }
};

struct MapPicture {
    MapImage Image;
    MapView View;
    int MapW = 0, MapH = 0; // the map area (at View.Left, View.Top), between caption and legend
};

// The area shown is the route, the start, the finish and the driven paths with a
// margin, scaled so its longer side is `mapSize` pixels.
MapPicture DrawLevelMap(const LevelMap& map, int mapSize = 1100);

// The map alone (no caption, no legend), drawn to fit size x size.
MapImage DrawLevelThumbnail(const LevelMap& map, int size);

struct MapIndexEntry {
    int Level = 0;
    bool Completed = false;
    MapImage Thumbnail;
};
// All thumbnails side by side in rows, each with its level number.
MapImage DrawMapIndex(const std::vector<MapIndexEntry>& entries, int columns = 6);

// The colours, for a reader (and a test) to tell the parts apart.
namespace MapColors {
inline const Rgba Void = Rgba::Hex("#101318");
inline const Rgba Ground = Rgba::Hex("#4E5A45");
inline const Rgba Road = Rgba::Hex("#8A8E95");
inline const Rgba Pavement = Rgba::Hex("#B7B9BC");
inline const Rgba Water = Rgba::Hex("#2F6EA8");
inline const Rgba Obstacle = Rgba::Hex("#26272B");
inline const Rgba ObstacleEdge = Rgba::Hex("#4C4F56");
inline const Rgba Route = Rgba::Hex("#FFFFFF66");
inline const Rgba Start = Rgba::Hex("#2ECC40");
inline const Rgba Hit = Rgba::Hex("#FF8C1A");
inline const Rgba Fall = Rgba::Hex("#FF2E4D");
} // namespace MapColors

// Slow is blue, then green and yellow, fast is red; `kmh` clamped to 0..SpeedScaleKmh.
Rgba SpeedColor(float kmh);
inline constexpr float SpeedScaleKmh = 50;
