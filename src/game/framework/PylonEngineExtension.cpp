/*
 * Pushes bodies away from explosions, poses or restarts an animation's default clip, plays, stops
 * and scales particle systems, and spreads a button's alpha. The helpers keep no state, and those
 * taking an engine object do nothing when it is null. The three explosion variants weaken with
 * distance differently, so one cannot stand in for another.
 */
#include "game/framework/PylonEngineExtension.h"

#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/framework/TransformExtension.h"

using bl::Vec2;
using bl::Vec3;

void PylonEngineExtension::SetWidth(bl::SpriteRenderer* sprite, float w) {
    if (sprite) sprite->SetSize({w, sprite->Size().y});
}

void PylonEngineExtension::AddExplosionForce1(bl::Rigidbody2D* body, float explosionForce, Vec2 explosionPosition,
                                              float explosionRadius, float upwardsModifier, bl::ForceMode2D mode) {
    if (!body) return;
    Vec2 d = body->Position() - explosionPosition;
    const float distance = glm::length(d);
    // The modifier bends only the direction; the falloff still uses the distance measured before
    // it. An offset of (3, 0) with modifier 4 becomes (3, 4), so the push points along (0.6, 0.8)
    // while the distance stays 3.
    if (upwardsModifier != 0) {
        d.y += upwardsModifier;
        d = glm::length(d) > 0 ? glm::normalize(d) : Vec2(0);
    } else {
        d = distance > 0 ? d / distance : Vec2(0);
    }
    // At distance 2 of radius 8 the factor is 0.75, so a force of 100 pushes with 75.
    const float falloff = bl::Clamp01(1 - distance / explosionRadius);
    body->AddForce(d * bl::Lerp(0, explosionForce, falloff), mode);
}

void PylonEngineExtension::AddExplosionForce(bl::Rigidbody2D* body, float explosionForce, Vec3 explosionPosition,
                                             float explosionRadius, float upliftModifier) {
    if (!body) return;
    // The distance counts z too, but only x and y of the unit direction are applied, so a body off
    // the explosion's plane gets a weaker push.
    const Vec3 d = body->transform()->Position() - explosionPosition;
    const float distance = glm::length(d);
    const Vec3 dir = distance > 0 ? d / distance : Vec3(0);
    const float push = explosionForce * (1 - distance / explosionRadius);
    body->AddForce(Vec2(dir.x, dir.y) * push);
    if (upliftModifier != 0) body->AddForce(Vec2(0, 1) * explosionForce * (1 - upliftModifier / explosionRadius));
}

void PylonEngineExtension::AddExplosionForce(bl::Rigidbody* body, Vec3 pos, const ExplosionForce& e) {
    if (!body) return;
    // The usual engine explosion: the push comes from the centre lowered by the
    // upwards modifier, falls linearly to 0 at the radius and is none beyond it.
    const Vec3 center = body->Position();
    const float distance = glm::length(center - pos);
    // A radius of 0 or less switches off both this cut-off and the falloff below, so the full
    // force applies at any distance.
    if (e.explosionRadius > 0 && distance > e.explosionRadius) return;
    Vec3 from = pos;
    from.y -= e.upwardsModifier;
    const Vec3 d = center - from;
    const float len = glm::length(d);
    if (len <= 0) return;
    const float falloff = e.explosionRadius > 0 ? 1 - distance / e.explosionRadius : 1;
    body->AddForce(d / len * (e.explosionForce * falloff), bl::ForceMode::Force);
}

Vec2 PylonEngineExtension::Rotate(Vec2 v, float degrees) {
    const float r = degrees * 0.017453292f;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.y * c + v.x * s};
}

void PylonEngineExtension::MoveToNormalizedTime(bl::Animation* anim, float t) {
    if (!anim) return;
    bl::AnimationState* state = anim->DefaultState();
    if (!state) return;
    // Sample applies the pose at once, between Play and Stop, so the clip need not run for a frame
    // to show it.
    state->SetNormalizedTime(t);
    anim->Play(state->name);
    anim->Sample();
    anim->Stop();
}

void PylonEngineExtension::PlayFromStart(bl::Animation* anim) {
    if (!anim) return;
    anim->SetEnabled(false);
    anim->SetEnabled(true);
    anim->Stop();
    // Without a default clip the component has still been re-enabled and stopped, but nothing
    // plays.
    bl::AnimationState* state = anim->DefaultState();
    if (!state) return;
    state->SetNormalizedTime(0);
    anim->Play(state->name);
}

void PylonEngineExtension::PlayParticle(bl::Transform* trans) {
    if (!trans) return;
    for (bl::Transform* child : trans->Children())
        if (auto* ps = child->gameObject()->GetComponent<bl::ParticleSystem>()) ps->Play();
}

void PylonEngineExtension::StopParticle(bl::Transform* trans) {
    if (!trans) return;
    for (bl::Transform* child : trans->Children())
        if (auto* ps = child->gameObject()->GetComponent<bl::ParticleSystem>()) ps->Stop();
}

// The factor multiplies the present scale, so two calls with 2 give 4. Objects without a particle
// system keep their scale, but their children are still visited.
void PylonEngineExtension::ScaleParticle(bl::Transform* trans, float scale) {
    if (!trans) return;
    if (trans->gameObject()->GetComponent<bl::ParticleSystem>()) trans->SetLocalScale(trans->LocalScale() * scale);
    for (bl::Transform* child : trans->Children()) ScaleParticle(child, scale);
}

void PylonEngineExtension::SetInteractableColor(bl::Button* button) {
    if (!button) return;
    auto* image = button->gameObject()->GetComponent<bl::Image>();
    if (!image) return;
    const float alpha = image->Colour.a;
    // The list includes the button itself, which just gets its own alpha back.
    for (bl::Transform* t : TransformExtension::GetAllChildren(button->transform())) {
        if (auto* img = t->gameObject()->GetComponent<bl::Image>()) img->Colour.a = alpha;
        else if (auto* text = t->gameObject()->GetComponent<bl::Text>()) text->Colour.a = alpha;
    }
}
