/*
 * Finds one material at start, from a mesh renderer or else a particle system, and rewrites its
 * alpha each frame while the colour channels stay as they are.
 */
#include "game/driving/OscillateAlpha.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

void OscillateAlpha::Start() {
    if (auto* r = gameObject()->GetComponent<bl::MeshRenderer>())
        m_material = r->Material();
    else if (auto* p = gameObject()->GetComponent<bl::ParticleSystem>())
        m_material = p->Material();
}

void OscillateAlpha::Update() {
    if (!m_material) return;
    bl::Color c = m_material->Color();
    // The sine's -1..1 becomes alpha 0..1, starting from 0.5 at t = 0.
    c.a = 0.5f + 0.5f * static_cast<float>(std::sin(2.0 * bl::Time::TimeSinceLevelLoad()));
    m_material->SetColor(c);
}
