/*
 * Holds a triangle list for the base Collider, with each setter calling Refresh to rebuild the
 * shape.
 */
#include "engine/physics/MeshCollider.h"

namespace bl {

void MeshCollider::SetVertices(const std::vector<Vec3>& vertices) {
    m_vertices = vertices;
    Refresh();
}

void MeshCollider::SetIndices(const std::vector<std::uint32_t>& indices) {
    m_indices = indices;
    Refresh();
}

// Replaces both lists before a single Refresh, so an active collider is not built from new
// vertices and old indices in between.
void MeshCollider::SetTriangles(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    Refresh();
}

bool MeshCollider::FillShape(ColliderDesc& d) const {
    if (m_vertices.empty()) return false; // not set up yet: nothing to collide with
    d.Shape = ColliderShape::Mesh;
    d.Vertices = m_vertices;
    d.Indices = m_indices;
    return true;
}

} // namespace bl
