#include "engine/render/StaticBatcher.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace bl {

namespace {

bool SameSurface(const ResolvedSurface& a, const ResolvedSurface& b) {
    return a.BaseColor == b.BaseColor && a.Emission == b.Emission && a.MainTexST == b.MainTexST &&
           a.Offset == b.Offset && a.Dither == b.Dither;
}

int CellOf(float v) {
    return int(std::floor(v / StaticBatcher::kCellSize));
}

} // namespace

// False means the renderer cannot be batched, and `m` may then be partly filled. Batch is left
// untouched; Rebuild assigns it.
bool StaticBatcher::Describe(MeshRenderer& r, Member& m) {
    if (!r.IsStatic || r.HasPropertyBlock()) return false;
    const MeshPtr& mesh = r.Mesh();
    const MaterialPtr& mat = r.EffectiveMaterial();
    if (!mesh || !mat || mesh->Indices.empty()) return false;
    if (mat->Blend != BlendMode::Opaque || mat->IsTransparent()) return false;
    m.Owner = &r;
    m.Base = &r;
    m.TransformVersion = r.transform()->Version();
    m.MeshRef = mesh.get();
    m.MeshVersion = mesh->Version();
    m.MaterialRef = mat.get();
    m.Surface = ResolveSurface(*mat, nullptr);
    // See-through surfaces discard pixels per object; they keep their own draw.
    if (m.Surface.Dither) return false;
    m.Lit = mat->Lit;
    m.DoubleSided = mat->DoubleSided;
    m.ReceiveShadows = mat->ReceiveShadows;
    m.Fog = mat->Fog;
    m.MainTexture = mat->MainTexture.get();
    m.Queue = mat->EffectiveQueue();
    m.Layer = r.gameObject()->layer;
    m.CastShadows = r.CastShadows;
    return true;
}

bool StaticBatcher::SameState(const Member& a, const Member& b) {
    return a.Owner == b.Owner && a.TransformVersion == b.TransformVersion && a.MeshRef == b.MeshRef &&
           a.MeshVersion == b.MeshVersion && a.MaterialRef == b.MaterialRef &&
           SameSurface(a.Surface, b.Surface) && a.Lit == b.Lit && a.DoubleSided == b.DoubleSided &&
           a.ReceiveShadows == b.ReceiveShadows && a.Fog == b.Fog && a.MainTexture == b.MainTexture &&
           a.Queue == b.Queue && a.Layer == b.Layer && a.CastShadows == b.CastShadows;
}

bool StaticBatcher::SameBatchKey(const Member& a, const Member& b) {
    // Everything the shader gets per draw except the colour, which goes into the
    // vertices.
    return a.Surface.Emission == b.Surface.Emission && a.Surface.MainTexST == b.Surface.MainTexST &&
           a.Surface.Offset == b.Surface.Offset && a.Lit == b.Lit && a.DoubleSided == b.DoubleSided &&
           a.ReceiveShadows == b.ReceiveShadows && a.Fog == b.Fog && a.MainTexture == b.MainTexture &&
           a.Queue == b.Queue && a.Layer == b.Layer && a.CastShadows == b.CastShadows;
}

void StaticBatcher::Clear() {
    m_members.clear();
    m_batches.clear();
    m_cursor = 0;
}

void StaticBatcher::Prepare(std::span<Renderer* const> live) {
    m_cursor = 0;
    size_t k = 0;
    bool stale = false;
    Member m;
    for (Renderer* r : live) {
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        if (!mr || !mr->IsStatic || !Describe(*mr, m)) continue;
        if (k >= m_members.size() || !SameState(m, m_members[k])) {
            stale = true;
            break;
        }
        ++k;
    }
    // Batches give their CPU copies up once uploaded (nothing else reads them; a town
    // holds megabytes of them); a renderer that does not have them (a new GL
    // context) gets them made again.
    const uint32_t generation = GpuGarbage::CurrentGeneration();
    for (const Batch& b : m_batches)
        if (b.MeshData->CpuCopyReleased() && b.MeshData->Gpu().Generation != generation) stale = true;
    if (stale || k != m_members.size()) Rebuild(live);
    for (Batch& b : m_batches) {
        b.SeenBy = 0;
        Mesh& mesh = *b.MeshData;
        const GpuSlot& gpu = mesh.Gpu();
        if (!mesh.CpuCopyReleased() && generation != 0 && gpu.Generation == generation &&
            gpu.UploadedVersion == mesh.Version())
            mesh.ReleaseCpuCopy();
    }
}

void StaticBatcher::Rebuild(std::span<Renderer* const> live) {
    Clear();
    ++m_builds;
    for (Renderer* r : live) {
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        Member m;
        if (!mr || !mr->IsStatic || !Describe(*mr, m)) continue;
        const Bounds wb = mr->WorldBounds();
        const Vec3 c = wb.Center();
        const int cx = CellOf(c.x), cz = CellOf(c.z);
        uint32_t bi = 0;
        for (; bi < m_batches.size(); ++bi) {
            const Batch& b = m_batches[bi];
            if (b.CellX == cx && b.CellZ == cz && SameBatchKey(m_members[b.FirstMember], m)) break;
        }
        if (bi == m_batches.size()) {
            Batch& b = m_batches.emplace_back();
            b.CellX = cx;
            b.CellZ = cz;
            b.Layer = m.Layer;
            b.CastShadows = m.CastShadows;
            b.FirstMember = uint32_t(m_members.size());
            b.Surface = m.MaterialRef->Clone();
            b.Surface->Name = "StaticBatch";
            b.Surface->SetColor(Colors::White);
            b.MeshData = std::make_shared<bl::Mesh>("StaticBatch");
        }
        Batch& b = m_batches[bi];
        b.WorldBounds.Encapsulate(wb);
        m.Batch = bi;
        m_members.push_back(m);
    }
    // Bake: positions and normals into world space (the normal matrix the shader
    // would apply), the colour into the tint the shader multiplies by.
    for (const Member& m : m_members) {
        Mesh& out = *m_batches[m.Batch].MeshData;
        AppendWorldSpace(*m.MeshRef, m.Owner->transform()->LocalToWorldMatrix(), m.Surface.BaseColor,
                         out.Vertices, out.Indices);
    }
    for (Batch& b : m_batches)
        b.MeshData->MarkChanged();
}

// Call at most once per member after Prepare, in the order of m_members, as nothing here
// identifies the renderer. Masks are OR-ed: members seen by 1 and 4 give the batch 5.
void StaticBatcher::Absorb(uint32_t seenBy) {
    m_batches[m_members[m_cursor].Batch].SeenBy |= seenBy;
    ++m_cursor;
}

// The items point into m_batches, so they must not be used after the next rebuild or Clear.
void StaticBatcher::Emit(std::vector<DrawItem>& items) const {
    // Every batch goes in, seen or not: members out of view still cast shadows into
    // it. Cameras skip a batch whose bits say no member is seen by them.
    for (const Batch& b : m_batches) {
        DrawItem& item = items.emplace_back();
        item.MeshRef = b.MeshData.get();
        item.MaterialRef = b.Surface.get();
        // Identity, because the vertices are already in world space.
        item.Model = Mat4(1);
        item.WorldBounds = b.WorldBounds;
        item.Layer = b.Layer;
        item.CastShadows = b.CastShadows;
        item.VisibleCameras = b.SeenBy;
    }
}

} // namespace bl
