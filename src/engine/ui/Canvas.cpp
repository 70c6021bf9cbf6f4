/*
 * Enabling hands the canvas to the UISystem; disabling or destroying it takes it out again. Each
 * layout works out the pixels per canvas unit, then sets that as the root's scale and the screen
 * divided by it as the root's size, so the two multiply back to the full screen.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace bl {

Canvas::~Canvas() {
    // A canvas can outlive the engine, so Current() is asked for only while there is one.
    if (Engine::HasCurrent())
        if (auto* ui = Engine::Current().FindSystem<UISystem>()) ui->RemoveCanvas(this);
}

RectTransform* Canvas::rectTransform() const {
    return RectTransform::Of(transform());
}

bool Canvas::IsRootCanvas() const {
    for (Transform* t = transform()->Parent(); t; t = t->Parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

float Canvas::ComputeScaleFactor(const Vec2& screenPx, const Vec2& reference, float match) {
    if (reference.x <= 0 || reference.y <= 0 || screenPx.x <= 0 || screenPx.y <= 0) return 1;
    // Blending in log space keeps a 2x wider and 2x taller screen symmetric.
    const float logW = std::log2(screenPx.x / reference.x);
    const float logH = std::log2(screenPx.y / reference.y);
    // For 3840 x 1080 against 1920 x 1080 the logs are 1 and 0: match 0 gives 2, match 1 gives 1,
    // and 0.5 gives about 1.41.
    return std::exp2(Lerp(logW, logH, Clamp01(match)));
}

void Canvas::UpdateLayout(int widthPx, int heightPx) {
    auto* rt = rectTransform();
    if (!rt || widthPx <= 0 || heightPx <= 0) return;
    const Vec2 screen{float(widthPx), float(heightPx)};
    m_scaleFactor = ScaleMode == CanvasScaleMode::ScaleWithScreenSize
                        ? ComputeScaleFactor(screen, ReferenceResolution, MatchWidthOrHeight)
                        : (ConstantScaleFactor > 0 ? ConstantScaleFactor : 1);
    const Vec3 scale(m_scaleFactor, m_scaleFactor, 1);
    if (rt->LocalScale() != scale) rt->SetLocalScale(scale);
    if (rt->LocalRotation() != Quat(1, 0, 0, 0)) rt->SetLocalRotation(Quat(1, 0, 0, 0));
    // The root sits at the screen centre; its parent (if any) has no rect, so the
    // anchored position is the local position.
    rt->SetLayout(Vec2(0), Vec2(0), Vec2(0.5f), screen / m_scaleFactor, screen * 0.5f);
}

// UpdateLayout returns early without a RectTransform, so one is ensured here.
void Canvas::Awake() {
    EnsureRectTransform(*gameObject());
}

void Canvas::OnEnable() {
    Engine::Current().System<UISystem>().AddCanvas(this);
}

void Canvas::OnDisable() {
    if (auto* ui = Engine::Current().FindSystem<UISystem>()) ui->RemoveCanvas(this);
}

} // namespace bl
