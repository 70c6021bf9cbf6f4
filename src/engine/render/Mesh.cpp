/*
 * Keeps what is derived from a mesh's arrays in step with them: bounds, smooth normals, a version
 * number and an index count that outlives the arrays. After an edit, RecalculateNormals comes
 * before MarkChanged, because it bumps no version itself.
 */
#include "engine/render/Mesh.h"

#include "engine/render/Renderer.h"

namespace bl {

Mesh::~Mesh() {
    GpuGarbage::Release(m_gpu, GpuGarbage::Kind::VertexArray, GpuGarbage::Kind::Buffer,
                        GpuGarbage::Kind::Buffer);
}

void Mesh::RecalculateBounds() {
    m_bounds = Bounds{};
    for (const Vertex& v : Vertices)
        m_bounds.Encapsulate(v.Position);
    // Static renderers cache their world bounds: tell them a mesh changed.
    Renderer::MarkStaticDataChanged();
}

void Mesh::RecalculateNormals() {
    for (Vertex& v : Vertices)
        v.Normal = Vec3(0);
    // Writing the test as i + 2 < size skips an incomplete last triangle and, unlike size - 2,
    // can't wrap around on an empty list.
    for (size_t i = 0; i + 2 < Indices.size(); i += 3) {
        Vertex& a = Vertices[Indices[i]];
        Vertex& b = Vertices[Indices[i + 1]];
        Vertex& c = Vertices[Indices[i + 2]];
        // Left unnormalised: its length is twice the triangle's area, which gives the weighting.
        const Vec3 n = glm::cross(b.Position - a.Position, c.Position - a.Position);
        a.Normal += n;
        b.Normal += n;
        c.Normal += n;
    }
    for (Vertex& v : Vertices) {
        const float len = glm::length(v.Normal);
        v.Normal = len > 1e-12f ? v.Normal / len : Vec3(0, 1, 0);
    }
}

void Mesh::MarkChanged() {
    m_released = false;
    RecalculateBounds();
    ++m_version;
}

void Mesh::ReleaseCpuCopy() {
    if (m_released) return;
    // Must be read before the swaps below empty Indices.
    m_releasedIndexCount = int(Indices.size());
    m_released = true;
    std::vector<Vertex>().swap(Vertices);
    std::vector<uint32_t>().swap(Indices);
}

void AppendWorldSpace(const Mesh& mesh, const Mat4& model, const Color& tint, std::vector<Vertex>& vertices,
                      std::vector<uint32_t>& indices) {
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model)));
    // Indices are rebased: with 8 vertices already listed, index 2 becomes 10.
    const auto base = uint32_t(vertices.size());
    for (const Vertex& v : mesh.Vertices) {
        Vertex& o = vertices.emplace_back(v);
        o.Position = Vec3(model * Vec4(v.Position, 1.f));
        o.Normal = normalMat * v.Normal;
        o.Tint = tint * v.Tint;
    }
    for (uint32_t i : mesh.Indices)
        indices.push_back(base + i);
}

} // namespace bl
