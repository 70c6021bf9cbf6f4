/*
 * Tracks the enabled lights and the enabled scene settings in two lists, ordered by when they were
 * enabled, and serves the front entry of each as the one in use. Disabling the front entry hands
 * its role to the next, and enabling it again puts it at the back.
 */
#include "engine/render/Light.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"

namespace bl {
namespace {
std::vector<Light*>& Lights() {
    static std::vector<Light*> v;
    return v;
}
std::vector<SceneLighting*>& Lightings() {
    static std::vector<SceneLighting*> v;
    return v;
}
template <class T> void Unlist(std::vector<T*>& v, T* p) { v.erase(std::remove(v.begin(), v.end(), p), v.end()); }
} // namespace

// The lists hold raw pointers, so an object must leave them before it dies; m_listed makes this do
// nothing after an earlier OnDisable.
Light::~Light() { OnDisable(); }
void Light::OnEnable() {
    if (!m_listed) Lights().push_back(this);
    m_listed = true;
}
void Light::OnDisable() {
    if (m_listed) Unlist(Lights(), this);
    m_listed = false;
}
Light* Light::Sun() { return Lights().empty() ? nullptr : Lights().front(); }

SunLight Light::MakeSun() const {
    SunLight s;
    s.Direction = transform()->Forward();
    s.LightColor = LightColor;
    s.Intensity = Intensity;
    s.Shadows = Shadows;
    s.ShadowStrength = ShadowStrength;
    s.ShadowDistance = ShadowDistance;
    return s;
}

SceneLighting::~SceneLighting() { OnDisable(); }
void SceneLighting::OnEnable() {
    if (!m_listed) Lightings().push_back(this);
    m_listed = true;
}
void SceneLighting::OnDisable() {
    if (m_listed) Unlist(Lightings(), this);
    m_listed = false;
}
SceneLighting* SceneLighting::Current() { return Lightings().empty() ? nullptr : Lightings().front(); }

} // namespace bl
