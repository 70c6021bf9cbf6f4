#pragma once
// Helpers on engine objects and vectors.
#include "engine/core/Math.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "game/framework/ExplosionForce.h"

namespace bl {
class Animation;
class Button;
class Rigidbody;
class SpriteRenderer;
class Transform;
} // namespace bl

struct PylonEngineExtension {
    // Drawn size (w, current height).
    static void SetWidth(bl::SpriteRenderer* sprite, float w);

    // 2-D push away from a 2-D point, fading to 0 at the radius (clamped).
    static void AddExplosionForce1(bl::Rigidbody2D* body, float explosionForce, bl::Vec2 explosionPosition,
                                   float explosionRadius, float upwardsModifier = 0,
                                   bl::ForceMode2D mode = bl::ForceMode2D::Force);
    // 2-D push from a 3-D point; the falloff is not clamped, so beyond the radius
    // it pulls. A non-zero uplift adds an upward push.
    static void AddExplosionForce(bl::Rigidbody2D* body, float explosionForce, bl::Vec3 explosionPosition,
                                  float explosionRadius, float upliftModifier = 0);
    // 3-D explosion on a physics body at `pos` with the record's settings.
    static void AddExplosionForce(bl::Rigidbody* body, bl::Vec3 pos, const ExplosionForce& explosion);

    static bl::Vec3 Multiply(bl::Vec3 a, bl::Vec3 b) { return a * b; }
    // Counter-clockwise by `degrees`.
    static bl::Vec2 Rotate(bl::Vec2 v, float degrees);
    static bl::Vec2 XZ(bl::Vec3 v) { return {v.x, v.z}; }
    static bl::Vec3 UpdateXZ(bl::Vec3 v, float x, float z) { return {x, v.y, z}; }

    // Shows the default clip's pose at normalised time t and leaves it stopped.
    static void MoveToNormalizedTime(bl::Animation* anim, float t);
    // Restarts the default clip from its beginning.
    static void PlayFromStart(bl::Animation* anim);

    // Particle systems of the direct children of trans (not trans itself).
    static void PlayParticle(bl::Transform* trans);
    static void StopParticle(bl::Transform* trans);
    // Multiplies the local scale of trans and every descendant that has a particle system.
    static void ScaleParticle(bl::Transform* trans, float scale);

    static bl::Color SetAlpha(bl::Color c, float a) {
        c.a = a;
        return c;
    }
    // The button image's alpha spread to every image (else text) of its subtree.
    static void SetInteractableColor(bl::Button* button);
};
