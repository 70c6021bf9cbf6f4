/*
 * Keeps the tint state that is multiplied into a graphic's own colour, and runs its timed fade.
 * CrossFadeColor records the start, target and clock, then registers the graphic with UISystem.
 * TickFade advances the tint until it reports the end. Disabling or destroying the graphic
 * mid-fade withdraws it through StopFade, so m_fading has to match that registration.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UISystem.h"

namespace bl {

Graphic::~Graphic() {
    if (m_fading && Engine::HasCurrent())
        if (auto* ui = Engine::Current().FindSystem<UISystem>()) ui->StopFade(this);
}

RectTransform* Graphic::rectTransform() const {
    return RectTransform::Of(transform());
}

void Graphic::CrossFadeColor(const bl::Color& target, float durationSeconds, bool ignoreTimeScale,
                             bool useAlpha) {
    bl::Color to = target;
    if (!useAlpha) to.a = m_tint.a;
    if (durationSeconds <= 0 || !IsActiveAndEnabled()) {
        m_tint = to;
        if (m_fading) {
            m_fading = false;
            if (Engine::HasCurrent()) Engine::Current().System<UISystem>().StopFade(this);
        }
        return;
    }
    // A fade begun during another starts from the tint reached so far, so the colour doesn't jump,
    // and StartFade isn't called a second time.
    m_fadeFrom = m_tint;
    m_fadeTo = to;
    m_fadeTime = 0;
    m_fadeDuration = durationSeconds;
    m_fadeUnscaled = ignoreTimeScale;
    if (!m_fading) {
        m_fading = true;
        Engine::Current().System<UISystem>().StartFade(this);
    }
}

bool Graphic::TickFade(float scaledDt, float unscaledDt) {
    if (!m_fading) return false;
    m_fadeTime += m_fadeUnscaled ? unscaledDt : scaledDt;
    // The duration is above zero here because CrossFadeColor handles the rest itself. At 0.05 s of
    // a 0.2 s fade t is 0.25, so alpha going from 1 to 0 stands at 0.75.
    const float t = Clamp01(m_fadeTime / m_fadeDuration);
    m_tint = glm::mix(m_fadeFrom, m_fadeTo, t);
    if (t >= 1) m_fading = false;
    return m_fading;
}

void Graphic::OnDisable() {
    // A hidden graphic finishes its fade at once, so it shows the right colour when shown again.
    if (m_fading) {
        m_tint = m_fadeTo;
        m_fading = false;
        if (Engine::HasCurrent()) Engine::Current().System<UISystem>().StopFade(this);
    }
}

bl::Color Graphic::DrawColor(float groupAlpha) const {
    bl::Color c = Colour * m_tint;
    c.a *= groupAlpha;
    return c;
}

bool Graphic::IsRaycastHit(const Vec2& screenPoint) const {
    auto* rt = rectTransform();
    // The upright bounds reject distant points first; a rotated rect fills only part of them, so
    // the exact test decides.
    return rt && rt->WorldBounds().Contains(screenPoint) &&
           RectTransform::RectangleContainsScreenPoint(*rt, screenPoint);
}

bool Graphic::SetAnimatedFloat(std::string_view property, float value) {
    if (property == "alpha" || property == "color.a")
        Colour.a = value;
    else if (property == "color.r")
        Colour.r = value;
    else if (property == "color.g")
        Colour.g = value;
    else if (property == "color.b")
        Colour.b = value;
    else
        return false;
    return true;
}

RectTransform* EnsureRectTransform(GameObject& go) {
    if (auto* rt = RectTransform::Of(go.transform())) return rt;
    return go.AddComponent<RectTransform>();
}

} // namespace bl
