#pragma once
// The engine's render step: steps particle systems (animation phase), gathers the
// live cameras, sun, ambient/fog and renderers of all scenes into a RenderFrame,
// computes visibility per renderer and delivers OnBecameVisible/OnBecameInvisible
// (to the behaviours that listen for them), then draws with the current renderer
// (the null one headless) and lets overlay drawers (the UI) add their quads on top.
//
// Headless (the built-in null renderer) a step computes visibility only, and only for
// the renderers of objects that listen for it (Renderer::IsVisible answers the others
// on request): static renderers are culled from a cached flat array grouped in world cells and 10 m
// groups within them (a cell or group out of every camera's view costs one box
// test for all its members), the others one by one. The frame's draw items and the
// null renderer's statistics are made on the first request after the step
// (LastFrame(), the renderer's Stats()), from the scene as it is then, as the
// overlay is.
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/render/Frustum.h"
#include "engine/render/IRenderer.h"
#include "engine/render/OverlayBatch.h"
#include "engine/render/StaticBatcher.h"

namespace bl {

class ParticleSystem;
class Renderer;

// Something that draws screen-space quads after the scene (the UI canvases).
class IOverlayDrawer {
public:
    virtual ~IOverlayDrawer() = default;
    virtual void DrawOverlay(OverlayBatch& batch) = 0;
    // The render step left the overlay out (headless); DrawOverlay runs later only
    // if something asks for the overlay.
    virtual void OverlaySkipped() {}
};

class RenderSystem : public EngineSystem {
public:
    RenderSystem();
    ~RenderSystem() override;
    int Order() const override { return 100; } // after other systems' late/render work

    // The renderer to draw with (not owned); null = the built-in null renderer.
    void SetRenderer(IRenderer* renderer);
    IRenderer& CurrentRenderer() { return m_renderer ? *m_renderer : *m_null; }
    // Screen size in pixels; the app sets it from the window (and on resize).
    void SetScreenSize(int widthPx, int heightPx);
    int ScreenWidth() const;
    int ScreenHeight() const;

    // Overlay drawers run in the order added; Remove before destroying one.
    void AddOverlayDrawer(IOverlayDrawer* drawer);
    void RemoveOverlayDrawer(IOverlayDrawer* drawer);

    void Animate(float deltaSeconds, float unscaledDeltaSeconds) override;
    void Render() override;

    // Only the visibility part of Render (tests; the render step runs it too).
    void UpdateVisibility();

    // The last step's frame (built on request headless; see above).
    const RenderFrame& LastFrame();
    // Times the static array was rebuilt (tests: steady frames never rebuild).
    int StaticRebuilds() const { return m_staticRebuilds; }
    // Renderers whose visibility changed in the last step (headless: of those the step
    // tracks, the renderers of objects that listen for visibility).
    int LastVisibilityChanges() const { return m_visibilityChanges; }
    // Whether a camera of the last step sees `r` where it is now (Renderer::IsVisible
    // of a renderer the headless step does not track).
    bool SeenByLastCameras(const Renderer& r) const;
    // Merges static mesh renderers for the GL renderer (never for the null one,
    // whose statistics count every renderer).
    const StaticBatcher& Batcher() const { return m_batcher; }
    // The overlay of the last render step. Headless it is built here, on the first
    // request after the step, rather than every frame for nobody.
    const OverlayBatch& Overlay();
    // Builds the last step's overlay now if it was left out (no-op otherwise).
    void FlushOverlay();

private:
    struct StaticEntry {
        Bounds WorldBounds;
        Vec3 Center{0}, Extents{0}; // of WorldBounds, for the frustum tests
        Renderer* Owner = nullptr;
        const GameObject* Object = nullptr; // Owner's, re-read for its layer when a layer changed
        uint32_t LayerBit = 0;              // 1 << the object's layer (0 when out of range)
        bool Visible = false; // mirrors Owner's visible flag, so unchanged members are not touched
    };
    // The members of a cell that share a sub-cell (kGroupSize), side by side: a cell
    // a camera cuts through tests these boxes before any member's.
    struct StaticGroup {
        Bounds WorldBounds;
        Vec3 Center{0}, Extents{0};    // of WorldBounds
        uint32_t First = 0, Count = 0; // members in m_statics
        uint32_t Layers = 0;           // as in StaticCell
        bool AllDrawable = false;
    };
    struct StaticCell {
        Bounds WorldBounds;
        Vec3 Center{0}, Extents{0};              // of WorldBounds
        uint32_t First = 0, Count = 0;           // members in m_statics
        uint32_t FirstGroup = 0, GroupCount = 0; // its groups in m_groups
        uint32_t VisibleCount = 0;
        uint32_t Layers = 0;      // union of the members' layer bits
        bool AllDrawable = false; // every member has a box and a layer a camera can see
    };
    static constexpr float kGroupSize = StaticBatcher::kCellSize / 4;
    class DeferredStats : public IStatsProvider {
    public:
        explicit DeferredStats(RenderSystem& rs) : m_rs(rs) {}
        void ProvideStats() override;

    private:
        RenderSystem& m_rs;
    };

    void BuildFrame();
    void BuildCameras();
    // The headless step: visibility of every live renderer, without draw items.
    void CullHeadless();
    void RefreshRendererSets();
    // Brings m_dynamics up to date from the renderers' live changes since the last
    // look; false when it cannot (too many, or a static candidate joined).
    bool ApplyLiveChanges();
    // Headless the step tracks a renderer only while its object listens for visibility:
    // true for those (one that starts to be tracked starts unseen, as one switched on
    // does), false for the others (IsVisible answers them on request).
    bool Track(Renderer& r);
    void RebuildStatics();
    void CullStatics();
    // Some object's layer changed: re-reads the cached layers of both arrays.
    void RefreshLayers();
    void SummariseCellLayers();
    // Sets every member of `cell` seen (or not), touching only those that change.
    void SetCellSeen(StaticCell& cell, bool seen);
    // The same for the members [first, first + count) of `cell`.
    // One static's visibility, its cell's count and the change to deliver, kept together.
    void SetEntrySeen(StaticCell& cell, StaticEntry& e, bool seen);
    void SetRangeSeen(StaticCell& cell, uint32_t first, uint32_t count, bool seen);
    // Tests the members of a group one by one against the cameras that see part of it.
    void CullMembers(StaticCell& cell, const StaticGroup& group);
    void RecordChange(Renderer& r, bool seen);
    void DeliverChanges();
    // Builds the draw items of a headless step now if they were left out.
    void EnsureFrameBuilt();
    void BuildOverlay(int widthPx, int heightPx);
    // Bits of the first 32 cameras of the frame that see `b` on `layer`; `any` for all.
    uint32_t CamerasSeeing(const Bounds& b, int layer, bool& any) const;
    // Returns true when any callback ran (the scene may have changed).
    bool DeliverVisibility();
    void Deliver(Renderer& r, bool visible);

    std::unique_ptr<IRenderer> m_null;
    IRenderer* m_renderer = nullptr;
    int m_screenW = 0, m_screenH = 0;
    std::vector<IOverlayDrawer*> m_drawers;
    OverlayBatch m_overlay;
    RenderFrame m_frame;
    std::vector<CameraItem> m_cameras; // the drawn ones first, then those skipping their draw
    size_t m_drawnCameras = 0;
    std::vector<DrawItem> m_items;
    std::vector<BillboardItem> m_billboards;
    std::vector<Frustum> m_frustums;
    std::vector<ParticleSystem*> m_particleScratch;
    StaticBatcher m_batcher;
    // A step on the null renderer left the overlay out (built on request).
    bool m_overlayPending = false;
    const IRenderer* m_pendingRenderer = nullptr;
    int m_pendingW = 0, m_pendingH = 0;
    std::vector<std::pair<Ref<Renderer>, bool>> m_changes;

    std::vector<StaticEntry> m_statics; // grouped by cell
    std::vector<StaticCell> m_cells;
    std::vector<StaticGroup> m_groups; // grouped by cell
    struct DynamicEntry {
        Renderer* Owner = nullptr;
        uint32_t LayerBit = 0; // as in StaticEntry
    };
    std::vector<DynamicEntry> m_dynamics; // live renderers outside m_statics (any order)
    std::vector<std::tuple<uint64_t, uint32_t, uint32_t>>
        m_cellKeys; // rebuild scratch: cell, group, live order
    std::vector<StaticEntry> m_staticScratch;
    std::vector<Renderer*> m_changed; // this step's visibility changes
    std::vector<Containment> m_cellTests, m_groupTests;
    // Per camera, the frustum planes the cell (group) being culled straddles: what lies
    // within it tests only those.
    std::vector<uint8_t> m_cellPlanes, m_groupPlanes;
    uint64_t m_liveEpochSeen = 0, m_staticEpochSeen = 0, m_watchedSeen = 0, m_layersSeen = 0;
    uint64_t m_listenersSeen = 0;   // GameObject::VisibilityListenerChanges() at the last rebuild
    uint64_t m_liveChangesSeen = 0; // Renderer::LiveChangeCount() as m_dynamics last matched it
    bool m_staticsValid = false;
    int m_staticRebuilds = 0;
    int m_visibilityChanges = 0;
    bool m_framePending = false; // a headless step left the draw items out
    DeferredStats m_deferredStats{*this};
};

} // namespace bl
