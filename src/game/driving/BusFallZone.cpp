#include "game/driving/BusFallZone.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/Bus.h"

Bus* BusFallZone::BusOf(bl::Collider& collider) {
    // The same object the engine's fall zone reports: the body's, else the collider's.
    bl::Rigidbody* body = collider.AttachedRigidbody();
    bl::GameObject* fallen = body ? body->gameObject() : collider.gameObject();
    return fallen ? fallen->GetComponent<Bus>() : nullptr;
}

void BusFallZone::OnTriggerEnter(bl::Collider& other) {
    Bus* bus = BusOf(other);
    if (!bus) return;
    std::erase_if(m_inside, [](const Inside& e) { return !e.bus; }); // buses gone with their level
    auto it =
        std::find_if(m_inside.begin(), m_inside.end(), [bus](const Inside& e) { return e.bus.Get() == bus; });
    if (it != m_inside.end()) {
        ++it->colliders; // another collider of a bus already inside
        return;
    }
    m_inside.push_back({bus, 1});
    bus->OnFallDead();
}

void BusFallZone::OnTriggerExit(bl::Collider& other) {
    Bus* bus = BusOf(other);
    if (!bus) return;
    auto it =
        std::find_if(m_inside.begin(), m_inside.end(), [bus](const Inside& e) { return e.bus.Get() == bus; });
    if (it != m_inside.end() && --it->colliders <= 0) m_inside.erase(it);
}
