/*
 * Stores the capsule's sizes, with each setter ending in Refresh so that an existing shape is
 * rebuilt.
 */
#include "engine/physics/CapsuleCollider.h"

#include <cmath>

namespace bl {

void CapsuleCollider::SetRadius(float radius) {
    m_radius = radius;
    Refresh();
}

void CapsuleCollider::SetHeight(float height) {
    m_height = height;
    Refresh();
}

void CapsuleCollider::SetDirection(int axis) {
    // Clamps to the nearest axis: -1 becomes 0, 7 becomes 2.
    m_direction = axis < 0 ? 0 : (axis > 2 ? 2 : axis);
    Refresh();
}

bool CapsuleCollider::FillShape(ColliderDesc& d) const {
    d.Shape = ColliderShape::Capsule;
    // The member keeps its sign; only the shape gets the absolute value.
    d.Radius = std::fabs(m_radius);
    d.Height = std::fabs(m_height);
    d.Direction = m_direction;
    return true;
}

} // namespace bl
