/*
 * Counts, remembers and reports what enters the trigger, preferring the rigidbody's object to the
 * collider's own.
 */
#include "engine/content/FallZone.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace bl {

void FallZone::OnTriggerEnter(Collider& other) {
    GameObject* fallen = other.AttachedRigidbody() ? other.AttachedRigidbody()->gameObject() : other.gameObject();
    if (!fallen) return;
    // Count and last object are updated before the signal, so slots that read them see this entry.
    ++m_count;
    m_last = fallen;
    m_entered.Emit(*fallen);
}

} // namespace bl
