/*
 * Scrolls the texture by writing a new offset into the renderer's property block on every update,
 * while the trigger callbacks switch a dither value in the same block. Both paths read the block
 * back before changing it, so neither write drops the other's value.
 */
#include "game/driving/Arrow.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/GamePlay.h"
#include "game/driving/Bus.h"

bl::MeshRenderer* Arrow::Renderer() {
    if (!meshRenderer) meshRenderer = gameObject()->GetComponent<bl::MeshRenderer>();
    return meshRenderer.Get();
}

void Arrow::Start() {
    m_speed = Speed;
    bl::MeshRenderer* r = Renderer();
    if (!r) return;
    r->GetPropertyBlock(m_mpb);
    // Update keeps x, y and w of this value and replaces only z with the running offset.
    if (r->SharedMaterial()) m_MainTex_ST = r->SharedMaterial()->MainTextureST();
    // An arrow that starts under the bus has been told so before its Start.
    if (m_enableDither) {
        m_mpb.SetFloat(bl::ShaderProperty::EnableDither(), 1.f);
        r->SetPropertyBlock(m_mpb);
    }
}

void Arrow::Update() {
    GamePlay* game = GamePlay::Instance();
    const float target = game && game->IsHolding() ? 0.f : Speed;
    const float dt = bl::Time::DeltaTime();
    // At the default values, easing from -0.5 to 0 at 0.5 per second takes one second.
    m_speed = bl::MoveTowards(m_speed, target, SpeedAccel * dt);
    // fmod keeps the sign, so the offset stays inside (-1, 1) either way it runs.
    m_offsetX = std::fmod(m_offsetX + m_speed * dt, 1.f);
    bl::MeshRenderer* r = Renderer();
    if (!r) return;
    r->GetPropertyBlock(m_mpb);
    m_mpb.SetVector(bl::ShaderProperty::MainTexST(),
                    bl::Vec4(m_MainTex_ST.x, m_MainTex_ST.y, m_offsetX, m_MainTex_ST.w));
    r->SetPropertyBlock(m_mpb);
}

void Arrow::SetDither(bool b) {
    if (b == m_enableDither) return;
    m_enableDither = b;
    bl::MeshRenderer* r = Renderer();
    if (!r) return;
    r->GetPropertyBlock(m_mpb);
    m_mpb.SetFloat(bl::ShaderProperty::EnableDither(), b ? 1.f : 0.f);
    r->SetPropertyBlock(m_mpb);
}

// The collider may sit on a child of the bus, so the search goes up through the parents.
bool Arrow::IsBus(const bl::Collider& collider) {
    const bl::GameObject* go = collider.gameObject();
    return go && go->GetComponentInParent<Bus>() != nullptr;
}

void Arrow::OnTriggerEnter(bl::Collider& other) {
    if (IsBus(other)) SetDither(true);
}

// Turns the dither back on if one bus collider has left while another still overlaps.
void Arrow::OnTriggerStay(bl::Collider& other) {
    if (IsBus(other)) SetDither(true);
}

void Arrow::OnTriggerExit(bl::Collider& other) {
    if (IsBus(other)) SetDither(false);
}
