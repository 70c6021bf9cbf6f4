#pragma once
// Settings of one explosion push (PylonEngineExtension::AddExplosionForce).
struct ExplosionForce {
    float explosionForce = 0;
    float explosionRadius = 0;
    float upwardsModifier = 0;
};
