#pragma once
// Triangle mesh on the CPU; the GL renderer uploads it on first use and again
// whenever Version() changes (call MarkChanged after editing the arrays).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/GpuSlot.h"

namespace bl {

struct Vertex {
    Vec3 Position{0};
    Vec3 Normal{0, 1, 0};
    Vec2 UV{0};
    Color Tint{1, 1, 1, 1};
};

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : Name(std::move(name)) {}
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string Name;
    std::vector<Vertex> Vertices;
    std::vector<uint32_t> Indices; // triangles, counter-clockwise front faces

    // What the GPU copy draws: Indices.size(), also once the CPU copy is released.
    int IndexCount() const { return m_released ? m_releasedIndexCount : int(Indices.size()); }
    int TriangleCount() const { return IndexCount() / 3; }
    const Bounds& LocalBounds() const { return m_bounds; }
    void RecalculateBounds();
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    // After editing Vertices/Indices: recomputes bounds and bumps the version.
    void MarkChanged();
    uint32_t Version() const { return m_version; }

    // Frees Vertices and Indices, keeping the bounds and the index count, for a mesh
    // whose owner can make it again: once on the GPU nothing else reads it, and a new
    // GL context (which needs the arrays to upload) must make the owner rebuild it
    // (the GL renderer reports a released mesh it is asked to upload). Static batches
    // do this; meshes shared by renderers, colliders and the minimap keep theirs.
    // MarkChanged (after filling the arrays again) ends the released state.
    void ReleaseCpuCopy();
    bool CpuCopyReleased() const { return m_released; }

    GpuSlot& Gpu() const { return m_gpu; }

private:
    Bounds m_bounds;
    uint32_t m_version = 1;
    bool m_released = false;
    int m_releasedIndexCount = 0;
    mutable GpuSlot m_gpu;
};

using MeshPtr = std::shared_ptr<Mesh>;

// Appends `mesh` posed by `model` to a world-space vertex/index list: positions and
// normals as the shader would transform them (the model and its normal matrix), the
// colour `tint` multiplied into each vertex's tint, as the shader multiplies them.
// Static batches and the renderer's merged draws both bake this way.
void AppendWorldSpace(const Mesh& mesh, const Mat4& model, const Color& tint, std::vector<Vertex>& vertices,
                      std::vector<uint32_t>& indices);

} // namespace bl
