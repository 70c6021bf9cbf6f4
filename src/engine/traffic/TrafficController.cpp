/*
 * Switches the listed vehicles on near the centre and off far from it at each update. Distances
 * are horizontal and compared as squares, which avoids a square root.
 */
#include "engine/traffic/TrafficController.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/ComponentRegistry.h"

namespace bl {

Vec3 TrafficController::CenterPosition() const {
    if (Transform* c = m_centerPoint.Get()) return c->Position();
    return transform()->Position();
}

// Tests the inner radius only, so a vehicle in the margin band can be active and yet out of range
// here.
bool TrafficController::IsInRange(const Vec3& p) const {
    const Vec3 c = CenterPosition();
    const Vec2 d{p.x - c.x, p.z - c.z}; // horizontal: a bus on a bridge still counts
    return glm::dot(d, d) <= Radius * Radius;
}

int TrafficController::ActiveVehicleCount() const {
    int n = 0;
    for (const auto& v : Vehicles)
        if (v && v->ActiveSelf()) ++n;
    return n;
}

void TrafficController::AddVehicle(GameObject* vehicle) {
    if (vehicle) Vehicles.emplace_back(vehicle);
}

void TrafficController::Update() {
    const Vec3 c = CenterPosition();
    const float in = Radius * Radius;
    const float out = (Radius + RadiusMargin) * (Radius + RadiusMargin);
    for (const auto& ref : Vehicles) {
        GameObject* v = ref.Get();
        if (!v) continue;
        const Vec3 p = v->transform()->Position();
        const Vec2 d{p.x - c.x, p.z - c.z};
        const float d2 = glm::dot(d, d);
        // With the defaults, in is 120 * 120 = 14400 and out is 130 * 130 = 16900. At 125 m d2 is
        // 15625, between the two, so neither branch runs and the vehicle keeps its state.
        if (v->ActiveSelf() && d2 > out) v->SetActive(false);
        else if (!v->ActiveSelf() && d2 <= in) v->SetActive(true);
    }
}

void RegisterTrafficComponents(ComponentRegistry& r) {
    r.Register<TrafficController>("TrafficController", [](FieldSet<TrafficController>& f) {
        f.Field("centerPoint", &TrafficController::m_centerPoint)
            .Field("radius", &TrafficController::Radius)
            .Field("radiusMargin", &TrafficController::RadiusMargin)
            .Field("vehicles", &TrafficController::Vehicles);
    });
}

} // namespace bl
