#pragma once
// Static batching for the GL path: mesh renderers marked IsStatic whose surfaces
// differ at most in colour are merged, per grid cell of the world, into one mesh
// drawn as a single item (colours baked into the vertex tint, transforms into the
// positions). A software rasteriser pays a fixed cost per draw, and a town is
// hundreds of small boxes that never move.
//
// The batches are built on the first frame that has static renderers and rebuilt
// whenever the set of eligible renderers, or any member's pose, mesh, material or
// layer, changes. Steady frames only compare and allocate nothing. Once on the GPU a
// batch frees its CPU copy; a renderer without the GPU copy gets the batches rebuilt. Visibility stays
// per renderer: the render system still tests every member; a batch is drawn by
// the cameras that see at least one of its members (with more than 32 cameras,
// where no bits are kept, by those whose frustum meets its bounds).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderFrame.h"

namespace bl {

class MeshRenderer;
class Renderer;

class StaticBatcher {
public:
    // Side of the square world cells batches are split into, metres: small enough
    // that cameras and the shadow map still cull most of a town, large enough to
    // merge a block of buildings.
    static constexpr float kCellSize = 40.f;

    // Checks the batches against the live renderers (rebuilding when stale) and
    // starts a frame: clears the batches' camera bits.
    void Prepare(std::span<Renderer* const> live);
    // Walking the live renderers in order after Prepare: true when `r` is drawn by a
    // batch (its own item is left out); then Absorb gives its camera bits and moves on.
    bool IsNextMember(const Renderer* r) const {
        return m_cursor < m_members.size() && m_members[m_cursor].Base == r;
    }
    void Absorb(uint32_t seenBy);
    // Appends one item per batch, carrying the camera bits of its members.
    void Emit(std::vector<DrawItem>& items) const;
    // Leaves every renderer to draw itself (the null renderer counts those).
    void Clear();

    size_t BatchCount() const { return m_batches.size(); }
    // Times the batches were built (tests: a moved member causes one rebuild).
    int Builds() const { return m_builds; }

private:
    // What a member's batch depends on; any difference means a rebuild.
    struct Member {
        const MeshRenderer* Owner = nullptr;
        const Renderer* Base = nullptr; // the same object, for comparing with the live list
        uint64_t TransformVersion = 0;
        const Mesh* MeshRef = nullptr;
        uint32_t MeshVersion = 0;
        const Material* MaterialRef = nullptr;
        ResolvedSurface Surface;
        bool Lit = true, DoubleSided = false, ReceiveShadows = true, Fog = true;
        const Texture* MainTexture = nullptr;
        int Queue = 2000;
        int Layer = 0;
        bool CastShadows = true;
        uint32_t Batch = 0;
    };
    struct Batch {
        MeshPtr MeshData;
        MaterialPtr Surface;
        Bounds WorldBounds;
        int Layer = 0;
        bool CastShadows = true;
        int CellX = 0, CellZ = 0;
        uint32_t FirstMember = 0;
        uint32_t SeenBy = 0;
    };

    // Fills `m` from `r`; false when r cannot be batched (not static, no mesh, a
    // property block, a transparent or see-through surface).
    static bool Describe(MeshRenderer& r, Member& m);
    static bool SameState(const Member& a, const Member& b);
    static bool SameBatchKey(const Member& a, const Member& b);
    void Rebuild(std::span<Renderer* const> live);

    std::vector<Member> m_members; // in live-renderer order
    std::vector<Batch> m_batches;
    size_t m_cursor = 0;
    int m_builds = 0;
};

} // namespace bl
