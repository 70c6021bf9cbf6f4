#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Renderer.h"

namespace bl {

std::vector<Ref<Renderer>>& PendingInvisibleRenderers(); // Renderer.cpp

RenderSystem::RenderSystem() : m_null(CreateNullRenderer()) {
    m_cameras.reserve(8);
    m_items.reserve(1024);
    m_billboards.reserve(64);
    m_changes.reserve(64);
}

RenderSystem::~RenderSystem() = default;

void RenderSystem::SetRenderer(IRenderer* renderer) { m_renderer = renderer; }

void RenderSystem::SetScreenSize(int widthPx, int heightPx) {
    m_screenW = widthPx;
    m_screenH = heightPx;
    Camera::SetScreenSize(widthPx, heightPx);
}

int RenderSystem::ScreenWidth() const { return m_screenW > 0 ? m_screenW : Device::ScreenWidth(); }
int RenderSystem::ScreenHeight() const { return m_screenH > 0 ? m_screenH : Device::ScreenHeight(); }

void RenderSystem::AddOverlayDrawer(IOverlayDrawer* drawer) {
    if (drawer && std::find(m_drawers.begin(), m_drawers.end(), drawer) == m_drawers.end()) m_drawers.push_back(drawer);
}

void RenderSystem::RemoveOverlayDrawer(IOverlayDrawer* drawer) {
    m_drawers.erase(std::remove(m_drawers.begin(), m_drawers.end(), drawer), m_drawers.end());
}

void RenderSystem::Animate(float deltaSeconds, float) {
    // Copy first: a particle callback path must not reshuffle the list under us.
    m_particleScratch.assign(ParticleSystem::LiveSystems().begin(), ParticleSystem::LiveSystems().end());
    for (ParticleSystem* ps : m_particleScratch) ps->Step(deltaSeconds);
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

void RenderSystem::BuildFrame() {
    if (m_screenW <= 0) Camera::SetScreenSize(ScreenWidth(), ScreenHeight());
    m_cameras.clear();
    m_items.clear();
    m_billboards.clear();
    for (Camera* c : Camera::AllCameras()) m_cameras.push_back(c->MakeItem());
    m_frustums.clear();
    for (const CameraItem& c : m_cameras) m_frustums.emplace_back(c.ViewProjection());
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
            item.VisibleCameras =
                item.WorldBounds == b && item.Layer == layer ? seenBy : CamerasSeeing(item.WorldBounds, item.Layer, any);
        }
    }
    if (batching) m_batcher.Emit(m_items);
    m_frame = RenderFrame{};
    m_frame.Cameras = m_cameras;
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
    // The object's behaviours get the call. Indexed, re-reading the size: a callback
    // may add components (removal is deferred by the engine), and no copy is made so
    // objects popping in and out of view cost no allocation.
    GameObject* go = r.gameObject();
    if (!go) return;
    const auto& comps = go->Components();
    for (size_t i = 0; i < comps.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(comps[i].get());
        if (!b || b->IsDestroying() || !b->IsActiveAndEnabled()) continue;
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
    for (Ref<Renderer>& ref : PendingInvisibleRenderers()) {
        if (ref && ref->m_pendingInvisible) {
            ref->m_pendingInvisible = false;
            m_changes.push_back({ref, false});
        }
    }
    PendingInvisibleRenderers().clear();

    for (Renderer* r : Renderer::LiveRenderers()) {
        const bool seen = r->m_seenNow; // decided in BuildFrame, just before
        if (seen != r->m_visible) {
            r->m_visible = seen;
            r->m_pendingInvisible = false;
            m_changes.push_back({Ref<Renderer>(r), seen});
        }
    }
    const bool any = !m_changes.empty();
    for (auto& [ref, visible] : m_changes)
        if (ref) Deliver(*ref, visible);
    m_changes.clear();
    return any;
}

void RenderSystem::Render() {
    BuildFrame();
    // Callbacks may have changed the scene; draw what is there now.
    if (DeliverVisibility()) BuildFrame();
    IRenderer& r = CurrentRenderer();
    const int w = ScreenWidth(), h = ScreenHeight();
    r.BeginFrame(w, h);
    r.Render(m_frame);
    m_overlayPending = false;
    if (r.IsNull()) {
        // Headless nothing shows the overlay: it is built only if someone asks for
        // it (Overlay(), the UI's draw statistics) before the next render step.
        m_overlayPending = true;
        m_pendingRenderer = &r;
        m_pendingW = w;
        m_pendingH = h;
        for (IOverlayDrawer* d : m_drawers) d->OverlaySkipped();
    } else {
        BuildOverlay(w, h);
        r.RenderOverlay(m_overlay);
    }
    r.EndFrame();
}

void RenderSystem::BuildOverlay(int widthPx, int heightPx) {
    m_overlay.Begin(widthPx, heightPx);
    for (size_t i = 0; i < m_drawers.size(); ++i) m_drawers[i]->DrawOverlay(m_overlay);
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
