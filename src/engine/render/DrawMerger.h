#pragma once
// Merges a camera's (or the shadow map's) small opaque draws that differ only in
// pose and colour into one draw each: their vertices are moved into world space
// and their colours baked into the vertex tint on the CPU, every frame, the way the
// static batcher does once for statics. Pedestrians, cars and the bus are dozens of
// boxes and spheres of a few materials; a software rasteriser (in a browser above
// all) pays a fixed cost per draw, while moving a few thousand vertices costs little.
//
// The result is a list of runs in drawing order: a run is either one item drawn as
// it is or a merged group, drawn where its first member was in the order (draws are
// opaque and depth-tested, so only exact ties in depth could tell the difference).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderFrame.h"

namespace bl {

class DrawMerger {
public:
    // Meshes larger than this draw themselves: copying them each frame would cost
    // more than the draw it saves.
    static constexpr size_t kMaxVertices = 640;

    struct Run {
        uint32_t Item = 0;   // into RenderFrame::Items: the item, or the group's first member
        bool Merged = false; // draw Indices [FirstIndex, FirstIndex + IndexCount) of Vertices()
        uint32_t FirstIndex = 0;
        uint32_t IndexCount = 0;
        uint32_t Members = 1;
        int Triangles = 0;
    };

    // Colour passes: `order` is a camera's opaque queue. Members share everything the
    // shader gets per draw but the pose and the colour.
    void MergeSurfaces(const RenderFrame& frame, std::span<const uint32_t> order);
    // Depth-only passes: members share only their culling (double-sided or not).
    void MergeDepth(const RenderFrame& frame, std::span<const uint32_t> order);

    // Off: every item is a run of its own (for comparison).
    void SetEnabled(bool on) { m_enabled = on; }
    bool Enabled() const { return m_enabled; }

    std::span<const Run> Runs() const { return m_runs; }
    // World-space vertices of the merged runs (tint = colour x vertex tint), and
    // their indices into them.
    const std::vector<Vertex>& Vertices() const { return m_vertices; }
    const std::vector<uint32_t>& Indices() const { return m_indices; }

    // Whether `item` may join a merged colour draw: opaque, not see-through, not
    // showing a render target, a small mesh whose vertices are on the CPU.
    static bool CanMergeSurface(const DrawItem& item);
    // The same with the item's surface already resolved.
    static bool CanMergeSurface(const DrawItem& item, const ResolvedSurface& surface);

private:
    struct Group {
        const DrawItem* First = nullptr;
        ResolvedSurface Surface;
        uint32_t Members = 0;
        uint32_t Run = 0;
        uint32_t Head = 0, Tail = 0; // first and last member, as entries of the order
    };
    void Merge(const RenderFrame& frame, std::span<const uint32_t> order, bool depth);
    static bool SameDraw(const DrawItem& a, const ResolvedSurface& sa, const DrawItem& b,
                         const ResolvedSurface& sb, bool depth);

    std::vector<Run> m_runs;
    std::vector<Group> m_groups;
    // Per entry of the order: the next member of its group (or kNone), and its colour.
    std::vector<uint32_t> m_nextInGroup;
    std::vector<Color> m_colorOf;
    std::vector<Vertex> m_vertices;
    std::vector<uint32_t> m_indices;
    bool m_enabled = true;
};

} // namespace bl
