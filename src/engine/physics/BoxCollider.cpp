/*
 * Holds a box's full size and describes it to Collider as half extents.
 */
#include "engine/physics/BoxCollider.h"

namespace bl {

void BoxCollider::SetSize(const Vec3& size) {
    m_size = size;
    Refresh();
}

bool BoxCollider::FillShape(ColliderDesc& d) const {
    d.Shape = ColliderShape::Box;
    // The sign is dropped: size (-2, 1, 4) gives (1, 0.5, 2).
    d.HalfExtents = glm::abs(m_size) * 0.5f;
    return true;
}

} // namespace bl
