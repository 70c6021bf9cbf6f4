#pragma once
// The centre of a world's traffic: traffic vehicles (any objects, typically cars on
// a PathFollower) are kept alive only within `Radius` metres of the centre point,
// so a town full of cars costs only the few near the player. The game points the
// centre at the bus after each level load (SetCenterPoint(bus transform)).
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace bl {

class ComponentRegistry;

class TrafficController : public Behaviour {
public:
    std::string_view TypeName() const override { return "TrafficController"; }

    Transform* CenterPoint() const { return m_centerPoint.Get(); }
    void SetCenterPoint(Transform* t) { m_centerPoint = t; }

    // Metres around the centre within which traffic vehicles stay active.
    float Radius = 120.f;
    // Hysteresis so a vehicle on the rim does not flicker on and off, metres.
    float RadiusMargin = 10.f;
    // The traffic vehicles this controller manages.
    std::vector<Ref<GameObject>> Vehicles;

    // The centre in world space: the centre point, or this object when none is set.
    Vec3 CenterPosition() const;
    bool IsInRange(const Vec3& worldPosition) const;
    int ActiveVehicleCount() const;
    // Adds a vehicle (kept or parked by the next update).
    void AddVehicle(GameObject* vehicle);

    Ref<Transform> m_centerPoint; // field for files: "centerPoint"

protected:
    void Update() override;
};

void RegisterTrafficComponents(ComponentRegistry& registry);

} // namespace bl
