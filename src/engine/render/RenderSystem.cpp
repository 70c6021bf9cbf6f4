#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Renderer.h"

namespace bl {

std::vector<Ref<Renderer>>& PendingInvisibleRenderers(); // Renderer.cpp

namespace {
// The bit a camera's culling mask has for `layer` (none outside 0..31).
uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}
} // namespace

RenderSystem::RenderSystem() : m_null(CreateNullRenderer()) {
    m_cameras.reserve(8);
    m_items.reserve(1024);
    m_billboards.reserve(64);
    m_changes.reserve(64);
    m_changed.reserve(64);
}

RenderSystem::~RenderSystem() = default;

void RenderSystem::SetRenderer(IRenderer* renderer) {
    m_renderer = renderer;
}

void RenderSystem::SetScreenSize(int widthPx, int heightPx) {
    m_screenW = widthPx;
    m_screenH = heightPx;
    Camera::SetScreenSize(widthPx, heightPx);
}

int RenderSystem::ScreenWidth() const {
    return m_screenW > 0 ? m_screenW : Device::ScreenWidth();
}
int RenderSystem::ScreenHeight() const {
    return m_screenH > 0 ? m_screenH : Device::ScreenHeight();
}

void RenderSystem::AddOverlayDrawer(IOverlayDrawer* drawer) {
    if (drawer && std::find(m_drawers.begin(), m_drawers.end(), drawer) == m_drawers.end())
        m_drawers.push_back(drawer);
}

void RenderSystem::RemoveOverlayDrawer(IOverlayDrawer* drawer) {
    m_drawers.erase(std::remove(m_drawers.begin(), m_drawers.end(), drawer), m_drawers.end());
}

void RenderSystem::Animate(float deltaSeconds, float) {
    // Copy first: a particle callback path must not reshuffle the list under us.
    m_particleScratch.assign(ParticleSystem::LiveSystems().begin(), ParticleSystem::LiveSystems().end());
    for (ParticleSystem* ps : m_particleScratch)
        ps->Step(deltaSeconds);
}

uint32_t RenderSystem::CamerasSeeing(const Bounds& b, int layer, bool& any) const {
    // Every camera is tested (the bits go to the renderers); past 32 only `any` counts.
    uint32_t bits = 0;
    any = false;
    for (size_t i = 0; i < m_cameras.size(); ++i) {
        if (!LayerInMask(layer, m_cameras[i].CullingMask) || !m_frustums[i].Intersects(b)) continue;
        any = true;
        if (i < 32)
            bits |= 1u << i;
        else
            break;
    }
    return bits;
}

void RenderSystem::BuildCameras() {
    if (m_screenW <= 0) Camera::SetScreenSize(ScreenWidth(), ScreenHeight());
    // Cameras that draw first, those skipping their draw after them: the frame lists
    // only the first, while visibility (and the items' camera bits) counts them all.
    m_cameras.clear();
    for (Camera* c : Camera::AllCameras())
        if (!c->SkipDraw) m_cameras.push_back(c->MakeItem());
    m_drawnCameras = m_cameras.size();
    for (Camera* c : Camera::AllCameras())
        if (c->SkipDraw) m_cameras.push_back(c->MakeItem());
    m_frustums.clear();
    for (const CameraItem& c : m_cameras)
        m_frustums.emplace_back(c.ViewProjection());
}

void RenderSystem::BuildFrame() {
    m_framePending = false;
    BuildCameras();
    m_items.clear();
    m_billboards.clear();
    // Visibility is decided here, once per renderer and camera: the renderers'
    // visible flags and the items' camera bits come from the same test, so the
    // draw queues need not test the frustums again.
    const bool batching = !CurrentRenderer().IsNull();
    if (batching)
        m_batcher.Prepare(Renderer::LiveRenderers());
    else
        m_batcher.Clear();
    for (Renderer* r : Renderer::LiveRenderers()) {
        if (batching && m_batcher.IsNextMember(r)) {
            // A batched renderer's draw is its batch's; its visibility stays its own.
            m_batcher.Absorb(CamerasSeeing(r->WorldBounds(), r->gameObject()->layer, r->m_seenNow));
            continue;
        }
        const size_t first = m_items.size();
        r->Collect(m_items, m_billboards);
        const Bounds b = r->WorldBounds();
        const int layer = r->gameObject()->layer;
        const uint32_t seenBy = CamerasSeeing(b, layer, r->m_seenNow);
        for (size_t i = first; i < m_items.size(); ++i) {
            DrawItem& item = m_items[i];
            bool any = false;
            item.VisibleCameras = item.WorldBounds == b && item.Layer == layer
                                      ? seenBy
                                      : CamerasSeeing(item.WorldBounds, item.Layer, any);
        }
    }
    if (batching) m_batcher.Emit(m_items);
    m_frame = RenderFrame{};
    m_frame.Cameras = std::span<const CameraItem>(m_cameras.data(), m_drawnCameras);
    m_frame.Items = m_items;
    m_frame.Billboards = m_billboards;
    m_frame.CameraVisibilityKnown = m_cameras.size() <= 32;
    if (Light* sun = Light::Sun()) {
        m_frame.HasSun = true;
        m_frame.Sun = sun->MakeSun();
    }
    if (SceneLighting* env = SceneLighting::Current()) m_frame.Env = env->Settings;
}

void RenderSystem::Deliver(Renderer& r, bool visible) {
    // The object's listening behaviours get the call, in component order. Indexed,
    // re-reading the size: a callback may add components (removal is deferred by the
    // engine), and no copy is made so objects popping in and out of view cost no
    // allocation.
    GameObject* go = r.gameObject();
    if (!go || !go->HasVisibilityListeners()) return;
    const auto& comps = go->Components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c || !c->ListensForVisibility()) continue;
        auto* b = static_cast<Behaviour*>(c); // only behaviours can listen
        if (b->IsDestroying() || !b->IsActiveAndEnabled()) continue;
        if (visible)
            b->OnBecameVisible();
        else
            b->OnBecameInvisible();
    }
}

void RenderSystem::UpdateVisibility() {
    BuildFrame();
    DeliverVisibility();
}

bool RenderSystem::DeliverVisibility() {
    m_changes.clear();
    m_visibilityChanges = 0;
    for (Ref<Renderer>& ref : PendingInvisibleRenderers()) {
        if (ref && ref->m_pendingInvisible) {
            ref->m_pendingInvisible = false;
            m_changes.push_back({ref, false});
        }
    }
    PendingInvisibleRenderers().clear();

    for (Renderer* r : Renderer::LiveRenderers()) {
        const bool seen = r->m_seenNow; // decided in BuildFrame, just before
        r->m_onRequest = false;         // drawing, every renderer's flag is kept
        if (seen != r->m_visible) {
            r->m_visible = seen;
            r->m_pendingInvisible = false;
            ++m_visibilityChanges;
            if (r->gameObject()->HasVisibilityListeners()) m_changes.push_back({Ref<Renderer>(r), seen});
        }
    }
    // Visible flags changed outside the static array's mirror.
    m_staticsValid = false;
    const bool any = !m_changes.empty();
    for (auto& [ref, visible] : m_changes)
        if (ref) Deliver(*ref, visible);
    m_changes.clear();
    return any;
}

void RenderSystem::Render() {
    IRenderer& r = CurrentRenderer();
    const int w = ScreenWidth(), h = ScreenHeight();
    if (&r == m_null.get()) {
        // Nothing is drawn: visibility now, draw items and statistics on request.
        CullHeadless();
        r.BeginFrame(w, h);
        m_framePending = true;
        r.DeferStats(&m_deferredStats);
    } else {
        BuildFrame();
        // Callbacks may have changed the scene; draw what is there now.
        if (DeliverVisibility()) BuildFrame();
        r.BeginFrame(w, h);
        r.Render(m_frame);
    }
    m_overlayPending = false;
    if (r.IsNull()) {
        // Headless nothing shows the overlay: it is built only if someone asks for
        // it (Overlay(), the UI's draw statistics) before the next render step.
        m_overlayPending = true;
        m_pendingRenderer = &r;
        m_pendingW = w;
        m_pendingH = h;
        for (IOverlayDrawer* d : m_drawers)
            d->OverlaySkipped();
    } else {
        BuildOverlay(w, h);
        r.RenderOverlay(m_overlay);
    }
    r.EndFrame();
}

void RenderSystem::EnsureFrameBuilt() {
    if (m_framePending) BuildFrame();
}

const RenderFrame& RenderSystem::LastFrame() {
    EnsureFrameBuilt();
    return m_frame;
}

void RenderSystem::DeferredStats::ProvideStats() {
    // Only ever deferred on the built-in null renderer, by the step just before.
    m_rs.EnsureFrameBuilt();
    m_rs.m_null->Render(m_rs.m_frame);
}

bool RenderSystem::SeenByLastCameras(const Renderer& r) const {
    bool any = false;
    CamerasSeeing(r.WorldBounds(), r.gameObject()->layer, any);
    return any;
}

bool RenderSystem::Track(Renderer& r) {
    if (!r.gameObject()->HasVisibilityListeners()) {
        r.m_onRequest = true;
        return false;
    }
    if (r.m_onRequest) {
        // Tracked from now on, as if just switched on: a new listener is told of the
        // view it finds (what the renderer showed while untracked is not known).
        r.m_visible = false;
        r.m_onRequest = false;
    }
    return true;
}

void RenderSystem::RefreshRendererSets() {
    const uint64_t live = Renderer::LiveEpoch();
    const bool rebuilt = !m_staticsValid || Renderer::StaticEpoch() != m_staticEpochSeen ||
                         Transform::WatchedChanges() != m_watchedSeen ||
                         GameObject::VisibilityListenerChanges() != m_listenersSeen;
    if (live == m_liveEpochSeen && !rebuilt) return;
    if (rebuilt) RebuildStatics();
    // Only renderers joining or leaving (pedestrians and traffic switched on and
    // off): the moving list follows them without a walk over every live renderer.
    // Visibility changes are delivered in live order whatever the list's order.
    if (!rebuilt && ApplyLiveChanges()) {
        m_liveEpochSeen = live;
        return;
    }
    m_liveChangesSeen = Renderer::LiveChangeCount();
    // A rebuild may have moved renderers in or out of the array (IsStatic changed).
    if (rebuilt || live != m_liveEpochSeen) {
        m_dynamics.clear();
        bool late = false; // marked static after it was enabled: not in the array yet
        for (Renderer* r : Renderer::LiveRenderers()) {
            if (r->m_inStaticSet) continue;
            late = late || r->IsStaticCandidate();
            if (Track(*r)) m_dynamics.push_back({r, LayerBit(r->gameObject()->layer)});
        }
        m_liveEpochSeen = live;
        if (late) {
            RebuildStatics();
            m_dynamics.clear();
            for (Renderer* r : Renderer::LiveRenderers())
                if (!r->m_inStaticSet && Track(*r))
                    m_dynamics.push_back({r, LayerBit(r->gameObject()->layer)});
        }
    }
}

bool RenderSystem::ApplyLiveChanges() {
    const uint64_t end = Renderer::LiveChangeCount();
    if (end - m_liveChangesSeen > Renderer::kLiveChangesKept) return false;
    // Joined ones go to the back; a leave removes its entry keeping the order, so the
    // entries joined in this batch (the only ones not yet read) stay at the back.
    size_t fresh = 0;
    for (uint64_t n = m_liveChangesSeen; n < end; ++n) {
        const Renderer::LiveChange& c = Renderer::LiveChangeAt(n);
        if (c.Joined) {
            m_dynamics.push_back({c.Who, 0});
            ++fresh;
            continue;
        }
        for (size_t i = m_dynamics.size(); i-- > 0;) {
            if (m_dynamics[i].Owner != c.Who) continue;
            if (i >= m_dynamics.size() - fresh) --fresh;
            m_dynamics.erase(m_dynamics.begin() + long(i));
            break;
        }
    }
    m_liveChangesSeen = end;
    // Those joined and still here are live: read them now, keeping those the step tracks.
    bool late = false; // a static candidate joined: the static array must take it
    size_t kept = m_dynamics.size() - fresh;
    for (size_t i = kept; i < m_dynamics.size(); ++i) {
        Renderer* r = m_dynamics[i].Owner;
        late = late || r->IsStaticCandidate();
        if (!Track(*r)) continue;
        m_dynamics[kept].Owner = r;
        m_dynamics[kept].LayerBit = LayerBit(r->gameObject()->layer);
        ++kept;
    }
    m_dynamics.resize(kept);
    return !late;
}

void RenderSystem::RebuildStatics() {
    ++m_staticRebuilds;
    m_staticEpochSeen = Renderer::StaticEpoch();
    m_statics.clear();
    m_cells.clear();
    m_groups.clear();
    m_cellKeys.clear();
    m_staticScratch.clear();
    m_listenersSeen = GameObject::VisibilityListenerChanges();
    for (Renderer* r : Renderer::LiveRenderers()) {
        r->m_inStaticSet = r->IsStaticCandidate();
        if (!r->m_inStaticSet || !Track(*r)) continue;
        // Any move of a member (or a parent of one) shows in one counter.
        r->transform()->SetWatched();
        StaticEntry e;
        e.WorldBounds = r->WorldBounds();
        e.Center = e.WorldBounds.Center();
        e.Extents = e.WorldBounds.Extents();
        e.Owner = r;
        e.Object = r->gameObject();
        e.LayerBit = LayerBit(e.Object->layer);
        e.Visible = r->m_visible;
        const Vec3 c = e.WorldBounds.IsEmpty() ? Vec3(0) : e.WorldBounds.Center();
        const auto cx = int32_t(std::floor(c.x / StaticBatcher::kCellSize));
        const auto cz = int32_t(std::floor(c.z / StaticBatcher::kCellSize));
        const uint64_t key = (uint64_t(uint32_t(cx)) << 32) | uint32_t(cz);
        // The sub-cell within the cell (0..3 on each axis; clamped against rounding).
        const auto gx = std::clamp(int32_t(std::floor(c.x / kGroupSize)) - cx * 4, 0, 3);
        const auto gz = std::clamp(int32_t(std::floor(c.z / kGroupSize)) - cz * 4, 0, 3);
        m_cellKeys.emplace_back(key, uint32_t(gx * 4 + gz), uint32_t(m_staticScratch.size()));
        m_staticScratch.push_back(e);
    }
    // Members of a cell side by side, and of a group within it (ties in live order),
    // so a culled cell or group skips a contiguous run.
    std::sort(m_cellKeys.begin(), m_cellKeys.end());
    const size_t n = m_staticScratch.size();
    for (size_t i = 0; i < n; ++i)
        m_statics.push_back(m_staticScratch[std::get<2>(m_cellKeys[i])]);
    for (size_t i = 0; i < n; ++i) {
        const bool newCell = i == 0 || std::get<0>(m_cellKeys[i]) != std::get<0>(m_cellKeys[i - 1]);
        if (newCell) {
            StaticCell cell;
            cell.First = uint32_t(i);
            cell.FirstGroup = uint32_t(m_groups.size());
            m_cells.push_back(cell);
        }
        StaticCell& cell = m_cells.back();
        if (newCell || std::get<1>(m_cellKeys[i]) != std::get<1>(m_cellKeys[i - 1])) {
            StaticGroup group;
            group.First = uint32_t(i);
            m_groups.push_back(group);
            ++cell.GroupCount;
        }
        ++cell.Count;
        ++m_groups.back().Count;
        cell.WorldBounds.Encapsulate(m_statics[i].WorldBounds);
        m_groups.back().WorldBounds.Encapsulate(m_statics[i].WorldBounds);
        if (m_statics[i].Visible) ++cell.VisibleCount;
    }
    SummariseCellLayers();
    m_watchedSeen = Transform::WatchedChanges();
    m_staticsValid = true;
}

void RenderSystem::SummariseCellLayers() {
    for (StaticCell& cell : m_cells) {
        cell.Center = cell.WorldBounds.Center();
        cell.Extents = cell.WorldBounds.Extents();
    }
    for (StaticGroup& group : m_groups) {
        group.Center = group.WorldBounds.Center();
        group.Extents = group.WorldBounds.Extents();
    }
    // Groups and cells summarise their runs of statics alike.
    auto summarise = [this](auto& ranges) {
        for (auto& range : ranges) {
            range.Layers = 0;
            range.AllDrawable = true;
            for (uint32_t k = range.First; k < range.First + range.Count; ++k) {
                const StaticEntry& e = m_statics[k];
                range.Layers |= e.LayerBit;
                range.AllDrawable = range.AllDrawable && e.LayerBit != 0 && !e.WorldBounds.IsEmpty();
            }
        }
    };
    summarise(m_groups);
    summarise(m_cells);
}

void RenderSystem::RefreshLayers() {
    // Some object's layer changed somewhere (rare: display models, tests): re-read
    // the cached layers, the only time culling reads the objects themselves.
    m_layersSeen = GameObject::LayerChanges();
    for (StaticEntry& e : m_statics)
        e.LayerBit = LayerBit(e.Object->layer);
    for (DynamicEntry& d : m_dynamics)
        d.LayerBit = LayerBit(d.Owner->gameObject()->layer);
    SummariseCellLayers();
}

void RenderSystem::RecordChange(Renderer& r, bool seen) {
    r.m_visible = seen;
    r.m_pendingInvisible = false;
    ++m_visibilityChanges;
    if (r.gameObject()->HasVisibilityListeners()) m_changed.push_back(&r);
}

void RenderSystem::SetCellSeen(StaticCell& cell, bool seen) {
    if (cell.VisibleCount == (seen ? cell.Count : 0)) return;
    SetRangeSeen(cell, cell.First, cell.Count, seen);
}

void RenderSystem::SetEntrySeen(StaticCell& cell, StaticEntry& e, bool seen) {
    if (e.Visible == seen) return;
    e.Visible = seen;
    if (seen)
        ++cell.VisibleCount;
    else
        --cell.VisibleCount;
    RecordChange(*e.Owner, seen);
}

void RenderSystem::SetRangeSeen(StaticCell& cell, uint32_t first, uint32_t count, bool seen) {
    for (uint32_t k = first; k < first + count; ++k) {
        StaticEntry& e = m_statics[k];
        SetEntrySeen(cell, e, seen);
    }
}

void RenderSystem::CullMembers(StaticCell& cell, const StaticGroup& group) {
    const size_t cams = m_cameras.size();
    for (uint32_t k = group.First; k < group.First + group.Count; ++k) {
        StaticEntry& e = m_statics[k];
        bool seen = false;
        if (!e.WorldBounds.IsEmpty()) {
            for (size_t i = 0; i < cams && !seen; ++i) {
                if (m_groupTests[i] == Containment::Outside || (e.LayerBit & m_cameras[i].CullingMask) == 0)
                    continue;
                seen = m_groupTests[i] == Containment::Inside ||
                       m_frustums[i].Intersects(e.Center, e.Extents, m_groupPlanes[i]);
            }
        }
        SetEntrySeen(cell, e, seen);
    }
}

void RenderSystem::CullStatics() {
    const size_t cams = m_cameras.size();
    m_cellTests.resize(cams);
    m_groupTests.resize(cams);
    m_cellPlanes.resize(cams);
    m_groupPlanes.resize(cams);
    for (StaticCell& cell : m_cells) {
        // A camera that cannot see any member's layer need not test the cell.
        bool anyView = false, allSeen = false;
        for (size_t i = 0; i < cams; ++i) {
            const uint32_t mask = m_cameras[i].CullingMask;
            m_cellPlanes[i] = Frustum::kAllPlanes;
            m_cellTests[i] = (cell.Layers & mask) != 0 && !cell.WorldBounds.IsEmpty()
                                 ? m_frustums[i].Classify(cell.Center, cell.Extents, m_cellPlanes[i])
                                 : Containment::Outside;
            anyView = anyView || m_cellTests[i] != Containment::Outside;
            // Wholly inside a camera that sees every member's layer: all seen.
            allSeen = allSeen || (m_cellTests[i] == Containment::Inside && cell.AllDrawable &&
                                  (cell.Layers & ~mask) == 0);
        }
        if (!anyView || allSeen) {
            SetCellSeen(cell, allSeen);
            continue;
        }
        // Some camera cuts through the cell: the same decision one level down, for
        // each group, then member by member only in the groups a camera cuts through.
        for (uint32_t g = cell.FirstGroup; g < cell.FirstGroup + cell.GroupCount; ++g) {
            const StaticGroup& group = m_groups[g];
            bool groupView = false, groupSeen = false;
            for (size_t i = 0; i < cams; ++i) {
                const uint32_t mask = m_cameras[i].CullingMask;
                Containment t = m_cellTests[i];
                m_groupPlanes[i] = m_cellPlanes[i];
                if (t == Containment::Intersects)
                    t = (group.Layers & mask) != 0 && !group.WorldBounds.IsEmpty()
                            ? m_frustums[i].Classify(group.Center, group.Extents, m_groupPlanes[i])
                            : Containment::Outside;
                m_groupTests[i] = t;
                groupView = groupView || t != Containment::Outside;
                groupSeen = groupSeen ||
                            (t == Containment::Inside && group.AllDrawable && (group.Layers & ~mask) == 0);
            }
            if (!groupView || groupSeen)
                SetRangeSeen(cell, group.First, group.Count, groupSeen);
            else
                CullMembers(cell, group);
        }
    }
}

void RenderSystem::CullHeadless() {
    // The sets first: a renderer the step starts to track takes its visible flag from
    // the last step's cameras.
    RefreshRendererSets();
    if (GameObject::LayerChanges() != m_layersSeen) RefreshLayers();
    BuildCameras();
    // Renderers disabled while visible are told first, as in the drawing step.
    m_changes.clear();
    for (Ref<Renderer>& ref : PendingInvisibleRenderers()) {
        if (ref && ref->m_pendingInvisible) {
            ref->m_pendingInvisible = false;
            m_changes.push_back({ref, false});
        }
    }
    PendingInvisibleRenderers().clear();
    m_changed.clear();
    m_visibilityChanges = 0;
    CullStatics();
    const size_t cams = m_cameras.size();
    for (const DynamicEntry& d : m_dynamics) {
        Renderer* r = d.Owner;
        const Bounds b = r->WorldBounds();
        bool seen = false;
        for (size_t i = 0; i < cams && !seen; ++i)
            seen = (d.LayerBit & m_cameras[i].CullingMask) != 0 && m_frustums[i].Intersects(b);
        if (seen != r->m_visible) RecordChange(*r, seen);
    }
    DeliverChanges();
}

void RenderSystem::DeliverChanges() {
    // In live-list order, as a walk over every renderer would have found them.
    std::sort(m_changed.begin(), m_changed.end(),
              [](const Renderer* a, const Renderer* b) { return a->m_liveIndex < b->m_liveIndex; });
    for (Renderer* r : m_changed)
        m_changes.push_back({Ref<Renderer>(r), r->m_visible});
    m_changed.clear();
    for (auto& [ref, visible] : m_changes)
        if (ref) Deliver(*ref, visible);
    m_changes.clear();
}

void RenderSystem::BuildOverlay(int widthPx, int heightPx) {
    m_overlay.Begin(widthPx, heightPx);
    for (size_t i = 0; i < m_drawers.size(); ++i)
        m_drawers[i]->DrawOverlay(m_overlay);
}

void RenderSystem::FlushOverlay() {
    if (!m_overlayPending) return;
    m_overlayPending = false;
    BuildOverlay(m_pendingW, m_pendingH);
    // Still that step's renderer (compared, never followed: it may be gone): count
    // the overlay in its statistics as the step would have.
    IRenderer& r = CurrentRenderer();
    if (&r == m_pendingRenderer) r.RenderOverlay(m_overlay);
}

const OverlayBatch& RenderSystem::Overlay() {
    FlushOverlay();
    return m_overlay;
}

} // namespace bl
