/*
 * Turns an ordered list of draws into runs in two steps. The first walks the order, gives each
 * draw that cannot merge a run of its own, and chains the others into the first group whose draw
 * state matches. The second follows the chain of each group with two or more members and appends
 * their world-space geometry to the shared buffers. Colour and depth merging take the same path
 * but differ in what qualifies, what must match and what is baked. Each merge replaces the
 * previous one's results.
 */
#include "engine/render/DrawMerger.h"

namespace bl {

namespace {

constexpr uint32_t kNone = ~0u;

// Checks the material as well as the mesh, because callers dereference MaterialRef once this has
// passed.
bool SmallMesh(const DrawItem& item) {
    const Mesh* mesh = item.MeshRef;
    return mesh && item.MaterialRef && !mesh->Indices.empty() && !mesh->Vertices.empty() &&
           mesh->Vertices.size() <= DrawMerger::kMaxVertices;
}

} // namespace

bool DrawMerger::CanMergeSurface(const DrawItem& item) {
    return SmallMesh(item) && CanMergeSurface(item, ResolveSurface(*item.MaterialRef, item.Block));
}

bool DrawMerger::CanMergeSurface(const DrawItem& item, const ResolvedSurface& surface) {
    if (!SmallMesh(item)) return false;
    const Material& mat = *item.MaterialRef;
    if (mat.Blend != BlendMode::Opaque || mat.IsTransparent()) return false;
    // A render target is sampled upside down (a per-draw flag) and changes each frame.
    if (mat.MainTexture && mat.MainTexture->IsRenderTarget()) return false;
    return !surface.Dither;
}

// Both items must have passed SmallMesh, as their materials are dereferenced unchecked. BaseColor
// is not compared, since it is baked per vertex.
bool DrawMerger::SameDraw(const DrawItem& a, const ResolvedSurface& sa, const DrawItem& b,
                          const ResolvedSurface& sb, bool depth) {
    const Material& ma = *a.MaterialRef;
    const Material& mb = *b.MaterialRef;
    if (ma.DoubleSided != mb.DoubleSided) return false;
    if (depth) return true;
    return ma.MainTexture == mb.MainTexture && ma.Lit == mb.Lit && ma.ReceiveShadows == mb.ReceiveShadows &&
           ma.Fog == mb.Fog && ma.EffectiveQueue() == mb.EffectiveQueue() && sa.Emission == sb.Emission &&
           sa.MainTexST == sb.MainTexST && sa.Offset == sb.Offset;
}

void DrawMerger::MergeSurfaces(const RenderFrame& frame, std::span<const uint32_t> order) {
    Merge(frame, order, false);
}

void DrawMerger::MergeDepth(const RenderFrame& frame, std::span<const uint32_t> order) {
    Merge(frame, order, true);
}

void DrawMerger::Merge(const RenderFrame& frame, std::span<const uint32_t> order, bool depth) {
    m_runs.clear();
    m_groups.clear();
    m_vertices.clear();
    m_indices.clear();
    // Resetting every link makes each chain end in kNone; m_colorOf may keep old entries, but only
    // eligible ones, written below, are read.
    m_nextInGroup.assign(order.size(), kNone);
    m_colorOf.resize(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const DrawItem& item = frame.Items[order[k]];
        // Resolved once per item: the eligibility, the group and the bake read it.
        const ResolvedSurface s =
            depth || !SmallMesh(item) ? ResolvedSurface{} : ResolveSurface(*item.MaterialRef, item.Block);
        const bool eligible = m_enabled && (depth ? SmallMesh(item) : CanMergeSurface(item, s));
        if (!eligible) {
            Run& r = m_runs.emplace_back();
            r.Item = order[k];
            r.Triangles = item.MeshRef ? item.MeshRef->TriangleCount() : 0;
            continue;
        }
        m_colorOf[k] = depth ? Colors::White : s.BaseColor;
        uint32_t g = 0;
        while (g < m_groups.size() && !SameDraw(*m_groups[g].First, m_groups[g].Surface, item, s, depth))
            ++g;
        if (g == m_groups.size()) {
            Group& group = m_groups.emplace_back();
            group.First = &item;
            group.Surface = s;
            // Kept as an index because m_runs may reallocate as it grows.
            group.Run = uint32_t(m_runs.size());
            group.Head = uint32_t(k);
            Run& r = m_runs.emplace_back();
            r.Item = order[k];
            r.Triangles = item.MeshRef->TriangleCount();
        } else {
            // Tail still names the previous member here, so it must be linked before Tail moves
            // on.
            m_nextInGroup[m_groups[g].Tail] = uint32_t(k);
        }
        m_groups[g].Tail = uint32_t(k);
        ++m_groups[g].Members;
    }
    // Groups of one stay plain draws of their item.
    for (const Group& group : m_groups) {
        if (group.Members < 2) continue;
        Run& run = m_runs[group.Run];
        run.Merged = true;
        run.Members = group.Members;
        run.FirstIndex = uint32_t(m_indices.size());
        // The first member's count was stored when the run was made, and the loop adds it again.
        run.Triangles = 0;
        for (uint32_t k = group.Head; k != kNone; k = m_nextInGroup[k]) {
            const DrawItem& item = frame.Items[order[k]];
            const Mesh& mesh = *item.MeshRef;
            if (depth) {
                // Taken before this mesh's vertices go in: after a 24-vertex mesh in an empty
                // buffer, base is 24 and the next mesh's index 5 becomes 29.
                const auto base = uint32_t(m_vertices.size());
                for (const Vertex& v : mesh.Vertices)
                    m_vertices.emplace_back(v).Position = Vec3(item.Model * Vec4(v.Position, 1.f));
                for (uint32_t i : mesh.Indices)
                    m_indices.push_back(base + i);
            } else {
                AppendWorldSpace(mesh, item.Model, m_colorOf[k], m_vertices, m_indices);
            }
            run.Triangles += mesh.TriangleCount();
        }
        run.IndexCount = uint32_t(m_indices.size()) - run.FirstIndex;
    }
}

} // namespace bl
