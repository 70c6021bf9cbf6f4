#pragma once
// Sits next to a world's fall zone (a trigger below the world) and tells the bus
// that fell in: Bus::OnFallDead once each time the bus enters, however many of
// its colliders cross the trigger.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class Bus;

class BusFallZone : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "BusFallZone"; }

    void OnTriggerEnter(bl::Collider& other) override;
    void OnTriggerExit(bl::Collider& other) override;

private:
    static Bus* BusOf(bl::Collider& collider);
    struct Inside {
        bl::Ref<Bus> bus;
        int colliders = 0;
    };
    std::vector<Inside> m_inside;
};
