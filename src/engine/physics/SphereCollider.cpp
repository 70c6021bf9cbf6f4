/*
 * Holds the sphere's radius and writes it, as a magnitude, into the collider description.
 */
#include "engine/physics/SphereCollider.h"

#include <cmath>

namespace bl {

void SphereCollider::SetRadius(float radius) {
    m_radius = radius;
    Refresh();
}

bool SphereCollider::FillShape(ColliderDesc& d) const {
    d.Shape = ColliderShape::Sphere;
    d.Radius = std::fabs(m_radius);
    return true;
}

} // namespace bl
