#pragma once
// Small enums shared by the UI widgets. Values are the integers scene files use.
#include <cstdint>

namespace bl {

// Where text sits in its rect: the first word is the vertical place.
enum class TextAnchor : int {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

enum class ImageType : int { Simple = 0, Filled = 1 };
enum class FillMethod : int { Horizontal = 0, Vertical = 1, Radial360 = 4 };
// Horizontal: Left 0, Right 1. Vertical: Bottom 0, Top 1.
// Radial 360: Bottom 0, Right 1, Top 2, Left 3 (where the filled arc begins).
enum class FillOrigin : int { Bottom = 0, Right = 1, Top = 2, Left = 3 };
enum class OriginHorizontal : int { Left = 0, Right = 1 };

// Procedural outline of an image, drawn with signed distance fields.
enum class ImageShape : int { Rectangle = 0, RoundedRectangle = 1, Circle = 2, Ring = 3 };
// Free: the corner radius as set. Rounded: half the shorter side (pill ends).
enum class CornerStyle : int { Free = 0, Rounded = 1 };

} // namespace bl
