#pragma once
// A trigger volume below a world: whatever rigid body falls into it is reported
// through ConnectEntered (the game takes the bus's hearts there). Needs a trigger
// collider on the same object; ValidateWorld reports a world without one.
#include "engine/core/Behaviour.h"
#include "engine/core/Signal.h"

namespace bl {

class FallZone : public Behaviour {
public:
    std::string_view TypeName() const override { return "FallZone"; }

    // The object that fell in: the entering collider's rigidbody object, or the
    // collider's own object when it has no body.
    [[nodiscard]] Connection ConnectEntered(std::function<void(GameObject&)> slot) {
        return m_entered.Connect(std::move(slot));
    }
    int EnteredCount() const { return m_count; }
    GameObject* LastEntered() const { return m_last.Get(); }

    void OnTriggerEnter(Collider& other) override;

private:
    Signal<GameObject&> m_entered;
    int m_count = 0;
    Ref<GameObject> m_last;
};

} // namespace bl
