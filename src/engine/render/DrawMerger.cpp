#include "engine/render/DrawMerger.h"

namespace bl {

namespace {

constexpr uint32_t kNone = ~0u;

bool SmallMesh(const DrawItem& item) {
    const Mesh* mesh = item.MeshRef;
    return mesh && item.MaterialRef && !mesh->Indices.empty() && !mesh->Vertices.empty() &&
           mesh->Vertices.size() <= DrawMerger::kMaxVertices;
}

} // namespace

bool DrawMerger::CanMergeSurface(const DrawItem& item) {
    if (!SmallMesh(item)) return false;
    const Material& mat = *item.MaterialRef;
    if (mat.Blend != BlendMode::Opaque || mat.IsTransparent()) return false;
    // A render target is sampled upside down (a per-draw flag) and changes each frame.
    if (mat.MainTexture && mat.MainTexture->IsRenderTarget()) return false;
    return !ResolveSurface(mat, item.Block).Dither;
}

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
    m_groupOf.assign(order.size(), kNone);
    for (size_t k = 0; k < order.size(); ++k) {
        const DrawItem& item = frame.Items[order[k]];
        const bool eligible = m_enabled && (depth ? SmallMesh(item) : CanMergeSurface(item));
        if (!eligible) {
            Run& r = m_runs.emplace_back();
            r.Item = order[k];
            r.Triangles = item.MeshRef ? item.MeshRef->TriangleCount() : 0;
            continue;
        }
        const ResolvedSurface s = depth ? ResolvedSurface{} : ResolveSurface(*item.MaterialRef, item.Block);
        uint32_t g = 0;
        while (g < m_groups.size() && !SameDraw(*m_groups[g].First, m_groups[g].Surface, item, s, depth))
            ++g;
        if (g == m_groups.size()) {
            Group& group = m_groups.emplace_back();
            group.First = &item;
            group.Surface = s;
            group.Run = uint32_t(m_runs.size());
            Run& r = m_runs.emplace_back();
            r.Item = order[k];
            r.Triangles = item.MeshRef->TriangleCount();
        }
        ++m_groups[g].Members;
        m_groupOf[k] = g;
    }
    // Groups of one stay plain draws of their item.
    for (uint32_t g = 0; g < m_groups.size(); ++g) {
        if (m_groups[g].Members < 2) continue;
        Run& run = m_runs[m_groups[g].Run];
        run.Merged = true;
        run.Members = m_groups[g].Members;
        run.FirstIndex = uint32_t(m_indices.size());
        run.Triangles = 0;
        for (size_t k = 0; k < order.size(); ++k) {
            if (m_groupOf[k] != g) continue;
            const DrawItem& item = frame.Items[order[k]];
            const Mesh& mesh = *item.MeshRef;
            const Color color =
                depth ? Colors::White : ResolveSurface(*item.MaterialRef, item.Block).BaseColor;
            const auto base = uint32_t(m_vertices.size());
            if (depth) {
                for (const Vertex& v : mesh.Vertices)
                    m_vertices.emplace_back(v).Position = Vec3(item.Model * Vec4(v.Position, 1.f));
            } else {
                // What the shader would do with the item's model and normal matrix.
                const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(item.Model)));
                for (const Vertex& v : mesh.Vertices) {
                    Vertex& o = m_vertices.emplace_back(v);
                    o.Position = Vec3(item.Model * Vec4(v.Position, 1.f));
                    o.Normal = normalMat * v.Normal;
                    o.Tint = color * v.Tint;
                }
            }
            for (uint32_t i : mesh.Indices)
                m_indices.push_back(base + i);
            run.Triangles += mesh.TriangleCount();
        }
        run.IndexCount = uint32_t(m_indices.size()) - run.FirstIndex;
    }
}

} // namespace bl
