/*
 * Scrolls the ribbon's texture by adding speed times frame time to an offset and writing it into
 * the renderer's property block. The speed moves gradually towards zero or Speed, so halts and
 * restarts are ramps.
 */
#include "game/driving/SplineArrow.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/GamePlay.h"

bl::MeshRenderer* SplineArrow::Renderer() {
    if (!meshRenderer) meshRenderer = gameObject()->GetComponent<bl::MeshRenderer>();
    return meshRenderer.Get();
}

void SplineArrow::Start() {
    // Scrolling begins at full speed, with no ramp.
    m_speed = Speed;
    if (bl::MeshRenderer* r = Renderer()) r->GetPropertyBlock(m_mpb);
}

void SplineArrow::Update() {
    GamePlay* game = GamePlay::Instance();
    const float target = game && game->IsHolding() ? 0.f : Speed;
    const float dt = bl::Time::DeltaTime();
    // At the defaults, going from -0.5 to 0 at 0.5 per second takes one second.
    m_speed = bl::MoveTowards(m_speed, target, SpeedAccel * dt);
    m_offsetX += m_speed * dt;
    bl::MeshRenderer* r = Renderer();
    if (!r) return;
    r->GetPropertyBlock(m_mpb);
    // Keeps whatever else the block or the material says about the offset.
    const int id = bl::ShaderProperty::Offset();
    const bl::Vec4 fallback =
        r->SharedMaterial() ? r->SharedMaterial()->Properties.GetVector(id) : bl::Vec4(0);
    bl::Vec4 offset = m_mpb.GetVector(id, fallback);
    offset.x = m_offsetX;
    m_mpb.SetVector(id, offset);
    r->SetPropertyBlock(m_mpb);
}
