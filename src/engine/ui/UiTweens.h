#pragma once
// Tweens of UI values, bound to the widget (they die silently with it and
// Tweens::Kill(widget) finds them): image fill, graphic colour and alpha, canvas
// group alpha, anchored position and size.
//   UiTweens::Fill(countdown, n / 5.f, 1).SetEase(Ease::Linear);
//   UiTweens::AnchorPosX(pageRoot, x - margin, 0.2f).OnComplete([this] { OnPageMoveEnd(); });
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace bl {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

namespace UiTweens {

Tween Fill(Image* image, float end, float duration);
Tween Color(Graphic* graphic, const bl::Color& end, float duration);
Tween Fade(Graphic* graphic, float alpha, float duration);
Tween Fade(CanvasGroup* group, float alpha, float duration);
Tween AnchorPos(RectTransform* rect, const Vec2& end, float duration);
Tween AnchorPosX(RectTransform* rect, float x, float duration);
Tween AnchorPosY(RectTransform* rect, float y, float duration);
Tween SizeDelta(RectTransform* rect, const Vec2& end, float duration);

} // namespace UiTweens

} // namespace bl
