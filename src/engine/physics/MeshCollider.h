#pragma once
// Triangle-mesh collider, exact for static and kinematic bodies (level geometry);
// under a dynamic body Bullet can only use its convex hull.
#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"

namespace bl {

class MeshCollider : public Collider {
public:
    std::string_view TypeName() const override { return "MeshCollider"; }
    // Triangle list in the object's local space; three indices per triangle.
    const std::vector<Vec3>& Vertices() const { return m_vertices; }
    void SetVertices(const std::vector<Vec3>& vertices);
    const std::vector<std::uint32_t>& Indices() const { return m_indices; }
    void SetIndices(const std::vector<std::uint32_t>& indices);
    void SetTriangles(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);

protected:
    bool FillShape(ColliderDesc& desc) const override;

private:
    std::vector<Vec3> m_vertices;
    std::vector<std::uint32_t> m_indices;
};

} // namespace bl
