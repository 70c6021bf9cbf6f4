/*
 * Turns engine gravity off at start, then accelerates the body each physics step, whatever its
 * mass.
 */
#include "game/driving/CustomGravity.h"

#include "engine/physics/Rigidbody.h"

void CustomGravity::Start() {
    if (Rigidbody) Rigidbody->SetUseGravity(false);
}

void CustomGravity::FixedUpdate() {
    if (Rigidbody) Rigidbody->AddForce(bl::kUp * (globalGravity * gravityScale), bl::ForceMode::Acceleration);
}
