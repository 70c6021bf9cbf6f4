#pragma once
// Base of everything drawn in a scene (mesh, sprite, particle renderers). Keeps the
// live list the render system walks and the visibility state behind
// OnBecameVisible/OnBecameInvisible, which are delivered to the behaviours of the
// renderer's object that listen for them (Behaviour::SetListensForVisibility) when
// any camera starts/stops seeing it (also headless).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "engine/render/RenderFrame.h"

namespace bl {

class Renderer : public Component {
public:
    ~Renderer() override;

    // True while at least one enabled camera whose culling mask has this object's
    // layer sees the world bounds (as of the last render step). Headless the step keeps
    // this only for the objects that listen for visibility; for the others it is worked
    // out when asked, from the bounds as they are then against the last step's cameras.
    bool IsVisible() const;
    // World-space box used for culling and visibility.
    virtual Bounds WorldBounds() const = 0;
    bool CastShadows = true;

    // Every live (enabled, active) renderer, in enabling order.
    static std::span<Renderer* const> LiveRenderers();
    // Bumped whenever a renderer joins or leaves the live list.
    static uint64_t LiveEpoch();
    // Bumped whenever something a static renderer's cached culling data depends on
    // changes (a static renderer joins or leaves, a mesh or its size is replaced,
    // any mesh's bounds are recomputed).
    static uint64_t StaticEpoch();
    static void MarkStaticDataChanged();

protected:
    Renderer() = default;
    void OnEnable() override;
    void OnDisable() override;
    // The world box of `local` scaled by `localScale` in the object's space, kept
    // until the transform moves or either argument changes: most renderers of a
    // level never move, and the render step asks for their bounds every frame.
    const Bounds& CachedWorldBounds(const Bounds& local, const Vec3& localScale = Vec3(1)) const;
    // The same for a caller that already holds this renderer's transform.
    const Bounds& CachedWorldBounds(const Transform& t, const Bounds& local,
                                    const Vec3& localScale = Vec3(1)) const;

    // Never moves or changes its bounds (see MeshRenderer::IsStatic): the render
    // step may cull it from a cached flat array instead of asking it every frame.
    virtual bool IsStaticCandidate() const { return false; }

private:
    friend class RenderSystem;
    // The last kLiveChangesKept joins and leaves of the live list, numbered from 0
    // (change n is kept at n % kLiveChangesKept until overwritten): a render system
    // that read up to some number updates its list of moving renderers from them
    // instead of walking every live one, and walks only when it fell too far behind.
    struct LiveChange {
        Renderer* Who = nullptr; // compared only, never followed: it may be gone
        bool Joined = false;
    };
    static constexpr uint64_t kLiveChangesKept = 256;
    static const LiveChange& LiveChangeAt(uint64_t n);
    static uint64_t LiveChangeCount(); // the number the next change gets
    void NoteLiveChange(bool joined);
    static LiveChange* LiveChangeRing();
    // Adds this renderer's draw data to the frame (the render system's arrays).
    virtual void Collect(std::vector<DrawItem>& items, std::vector<BillboardItem>& billboards) = 0;
    void Unlist();
    int m_liveIndex = -1;
    bool m_visible = false;
    bool m_seenNow = false;               // any camera sees it in the frame being built
    mutable uint64_t m_boundsVersion = 0; // transform version the cache was made at (0 = none)
    mutable Bounds m_boundsLocal;
    mutable Vec3 m_boundsScale{1};
    mutable Bounds m_boundsWorld;
    bool m_pendingInvisible = false; // disabled while visible: told at the next render step
    bool m_inStaticSet = false;      // the render system culls it from its static array
    bool m_onRequest = false;        // headless, not tracked by the step: IsVisible works it out
};

} // namespace bl
