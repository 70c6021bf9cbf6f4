// The small collider shapes: each only fills its part of the collider description.
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

namespace bl {

// Each setter stores its value before calling Refresh(), because FillShape reads the members: a
// description filled during the refresh then carries the new value.
void BoxCollider::SetSize(const Vec3& size) {
    m_size = size;
    Refresh();
}

// Size is a full edge length and may be negative; the absolute value is halved, so (2, -4, 1)
// gives half extents (1, 2, 0.5).
bool BoxCollider::FillShape(ColliderDesc& d) const {
    d.Shape = ColliderShape::Box;
    d.HalfExtents = glm::abs(m_size) * 0.5f;
    return true;
}

void SphereCollider::SetRadius(float radius) {
    m_radius = radius;
    Refresh();
}

bool SphereCollider::FillShape(ColliderDesc& d) const {
    d.Shape = ColliderShape::Sphere;
    d.Radius = std::fabs(m_radius);
    return true;
}

void CapsuleCollider::SetRadius(float radius) {
    m_radius = radius;
    Refresh();
}

void CapsuleCollider::SetHeight(float height) {
    m_height = height;
    Refresh();
}

void CapsuleCollider::SetDirection(int axis) {
    // Clamped to the axis indices 0 to 2: -1 becomes 0 and 7 becomes 2.
    m_direction = axis < 0 ? 0 : (axis > 2 ? 2 : axis);
    Refresh();
}

bool CapsuleCollider::FillShape(ColliderDesc& d) const {
    d.Shape = ColliderShape::Capsule;
    d.Radius = std::fabs(m_radius);
    d.Height = std::fabs(m_height);
    d.Direction = m_direction;
    return true;
}

void MeshCollider::SetVertices(const std::vector<Vec3>& vertices) {
    m_vertices = vertices;
    Refresh();
}

void MeshCollider::SetIndices(const std::vector<std::uint32_t>& indices) {
    m_indices = indices;
    Refresh();
}

// Replaces both arrays before a single Refresh(). Calling SetVertices and SetIndices instead
// refreshes in between, while new vertices are still paired with old indices.
void MeshCollider::SetTriangles(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    Refresh();
}

// A false return leaves the description untouched.
bool MeshCollider::FillShape(ColliderDesc& d) const {
    if (m_vertices.empty()) return false; // not set up yet: nothing to collide with
    d.Shape = ColliderShape::Mesh;
    d.Vertices = m_vertices;
    d.Indices = m_indices;
    return true;
}

} // namespace bl
