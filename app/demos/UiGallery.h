#pragma once
// The "UiGallery" scene: every widget kind on one screen (buttons in each state,
// images with each fill and shape, texts in sizes, alignments and wrapping, a
// running tween, an animator) over a lit 3D object with its shadow and particles.
// Used to eyeball the toolkit and by the screenshot test.
#include "engine/scene/LoadContext.h"

namespace bl {

class Scene;

LoadResult BuildUiGallery(Scene& scene);
// Registers the builder with the SceneManager under "UiGallery".
void RegisterUiGalleryScene();

// Where the gallery puts things, in canvas units of its 1920x1080 canvas (lower-left
// origin), for tests that look at the pixels.
namespace UiGalleryLayout {
inline constexpr float ButtonRowY = 960;
inline constexpr float ButtonX0 = 170, ButtonDx = 250;
inline constexpr float ButtonW = 220, ButtonH = 80;
inline constexpr float TitleY = 1040;
inline constexpr float ShapeRowY = 760;
inline constexpr float FillRowY = 560;
inline constexpr float TextRowY = 330;
} // namespace UiGalleryLayout

} // namespace bl
