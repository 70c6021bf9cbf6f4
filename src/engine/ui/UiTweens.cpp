/*
 * Builds each tween from a getter, a setter, an end value and a duration, then binds it to the
 * widget. The lambdas hold raw pointers, so a new tween here needs SetTarget as well.
 */
#include "engine/ui/UiTweens.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace bl::UiTweens {

// Setters run only while the target lives: the tween is bound to it.
Tween Fill(Image* image, float end, float duration) {
    return Tweens::To([image] { return image->FillAmount; }, [image](float v) { image->FillAmount = v; }, end,
                      duration)
        .SetTarget(image);
}

Tween Color(Graphic* g, const bl::Color& end, float duration) {
    // Going through Vec4 moves all four channels together, alpha included.
    return Tweens::To([g] { return Vec4(g->Colour); }, [g](Vec4 v) { g->Colour = v; }, Vec4(end), duration)
        .SetTarget(g);
}

Tween Fade(Graphic* g, float alpha, float duration) {
    // Writes alpha alone, so red, green and blue can be changed by other code meanwhile.
    return Tweens::To([g] { return g->Colour.a; }, [g](float v) { g->Colour.a = v; }, alpha, duration)
        .SetTarget(g);
}

// UISystem multiplies this alpha into the graphics below the group, so one tween fades a whole
// panel.
Tween Fade(CanvasGroup* group, float alpha, float duration) {
    return Tweens::To([group] { return group->Alpha; }, [group](float v) { group->Alpha = v; }, alpha,
                      duration)
        .SetTarget(group);
}

Tween AnchorPos(RectTransform* rt, const Vec2& end, float duration) {
    return Tweens::To([rt] { return rt->AnchoredPosition(); }, [rt](Vec2 v) { rt->SetAnchoredPosition(v); },
                      end, duration)
        .SetTarget(rt);
}

Tween AnchorPosX(RectTransform* rt, float x, float duration) {
    return Tweens::To([rt] { return rt->AnchoredPosition().x; },
                      [rt](float v) {
                          // y is read anew at each step, so a tween of y can run alongside; a y
                          // captured at the start would undo its movement.
                          rt->SetAnchoredPosition({v, rt->AnchoredPosition().y});
                      },
                      x, duration)
        .SetTarget(rt);
}

Tween AnchorPosY(RectTransform* rt, float y, float duration) {
    return Tweens::To([rt] { return rt->AnchoredPosition().y; },
                      [rt](float v) {
                          // Keeps the current x in the same way: if another tween has moved x to
                          // 30, writing v = 5 gives (30, 5).
                          rt->SetAnchoredPosition({rt->AnchoredPosition().x, v});
                      },
                      y, duration)
        .SetTarget(rt);
}

Tween SizeDelta(RectTransform* rt, const Vec2& end, float duration) {
    return Tweens::To([rt] { return rt->SizeDelta(); }, [rt](Vec2 v) { rt->SetSizeDelta(v); }, end, duration)
        .SetTarget(rt);
}

} // namespace bl::UiTweens
