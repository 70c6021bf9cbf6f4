/*
 * Keeps the process-wide list of enabled renderers and tells the render system when it changes.
 * Enabling appends a renderer to the list; disabling or destroying removes it, and both raise an
 * epoch and log the change in a ring, so a reader can patch its own arrays instead of rescanning.
 * A renderer's world box is cached here too, and visibility is answered from a stored flag or, for
 * untracked renderers, worked out on request.
 */
#include "engine/render/Renderer.h"

#include <atomic>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"

namespace bl {
namespace {
std::vector<Renderer*>& Live() {
    static std::vector<Renderer*> live;
    return live;
}
// Relaxed atomics: engines on several test threads share them, and a spurious
// bump only costs a cache check.
std::atomic<uint64_t> g_liveEpoch{1};
// Both epochs start at 1 and RenderSystem's seen values at 0, so a new system starts out of date.
std::atomic<uint64_t> g_staticEpoch{1};
std::atomic<uint64_t> g_liveChangeCount{0};
} // namespace

Renderer::LiveChange* Renderer::LiveChangeRing() {
    static LiveChange ring[kLiveChangesKept];
    return ring;
}
const Renderer::LiveChange& Renderer::LiveChangeAt(uint64_t n) {
    // Only the latest kLiveChangesKept changes survive; a reader further behind than that would
    // get newer entries in place of the ones it missed.
    return LiveChangeRing()[n % kLiveChangesKept];
}
uint64_t Renderer::LiveChangeCount() {
    return g_liveChangeCount.load(std::memory_order_relaxed);
}
void Renderer::NoteLiveChange(bool joined) {
    // fetch_add returns the old count, so the first change is number 0 and the count is then 1.
    const uint64_t n = g_liveChangeCount.fetch_add(1, std::memory_order_relaxed);
    LiveChangeRing()[n % kLiveChangesKept] = {this, joined};
}

uint64_t Renderer::LiveEpoch() {
    return g_liveEpoch.load(std::memory_order_relaxed);
}
uint64_t Renderer::StaticEpoch() {
    return g_staticEpoch.load(std::memory_order_relaxed);
}
void Renderer::MarkStaticDataChanged() {
    g_staticEpoch.fetch_add(1, std::memory_order_relaxed);
}

std::vector<Ref<Renderer>>& PendingInvisibleRenderers() {
    static std::vector<Ref<Renderer>> pending;
    return pending;
}

Renderer::~Renderer() {
    Unlist();
}

const Bounds& Renderer::CachedWorldBounds(const Bounds& local, const Vec3& localScale) const {
    return CachedWorldBounds(*transform(), local, localScale);
}

const Bounds& Renderer::CachedWorldBounds(const Transform& t, const Bounds& local,
                                          const Vec3& localScale) const {
    // Recomputes only when the transform version, local box or scale differs from the cached key.
    if (t.Version() != m_boundsVersion || !(local == m_boundsLocal) || localScale != m_boundsScale) {
        const Mat4& world = t.LocalToWorldMatrix();
        m_boundsWorld = localScale == Vec3(1) ? local.Transformed(world)
                                              : local.Transformed(glm::scale(world, localScale));
        m_boundsVersion = t.Version();
        m_boundsLocal = local;
        m_boundsScale = localScale;
    }
    return m_boundsWorld;
}

bool Renderer::IsVisible() const {
    // m_visible is not kept up to date for on-request renderers, so those ask the last step's
    // cameras.
    if (!m_onRequest) return m_visible;
    if (m_liveIndex < 0 || !Engine::HasCurrent()) return false;
    const RenderSystem* rs = Engine::Current().FindSystem<RenderSystem>();
    return rs && rs->SeenByLastCameras(*this);
}

std::span<Renderer* const> Renderer::LiveRenderers() {
    return Live();
}

void Renderer::OnEnable() {
    if (m_liveIndex >= 0) return;
    m_liveIndex = int(Live().size());
    m_inStaticSet = false; // joins the render system's static array at its next rebuild
    Live().push_back(this);
    g_liveEpoch.fetch_add(1, std::memory_order_relaxed);
    NoteLiveChange(true);
    if (IsStaticCandidate()) MarkStaticDataChanged();
}

void Renderer::OnDisable() {
    Unlist();
    // Clearing the flag also keeps a second disable from queueing the renderer twice.
    if (m_visible && !m_onRequest) {
        // A renderer that stops drawing is no longer seen; told in the next render
        // step so a deactivation cascade never runs game callbacks midway.
        m_visible = false;
        m_pendingInvisible = true;
        PendingInvisibleRenderers().push_back(Ref<Renderer>(this));
    }
}

void Renderer::Unlist() {
    if (m_liveIndex < 0) return;
    auto& live = Live();
    // Keep enabling order (draw order of equal items depends on it): erase, reindex.
    live.erase(live.begin() + m_liveIndex);
    // Removing index 1 of four moves 2 to 1 and 3 to 2.
    for (size_t i = size_t(m_liveIndex); i < live.size(); ++i)
        live[i]->m_liveIndex = int(i);
    m_liveIndex = -1;
    g_liveEpoch.fetch_add(1, std::memory_order_relaxed);
    NoteLiveChange(false);
    // Tests membership, not candidacy: the static array holds a plain pointer to this renderer and
    // must be rebuilt without it.
    if (m_inStaticSet) MarkStaticDataChanged();
}

} // namespace bl
