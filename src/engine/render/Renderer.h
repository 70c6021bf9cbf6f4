#pragma once
// Base of everything drawn in a scene (mesh, sprite, particle renderers). Keeps the
// live list the render system walks and the visibility state behind
// OnBecameVisible/OnBecameInvisible, which are delivered to the behaviours of the
// renderer's object when any camera starts/stops seeing it (also headless).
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
    // layer sees the world bounds (as of the last render step).
    bool IsVisible() const { return m_visible; }
    // World-space box used for culling and visibility.
    virtual Bounds WorldBounds() const = 0;
    bool CastShadows = true;

    // Every live (enabled, active) renderer, in enabling order.
    static std::span<Renderer* const> LiveRenderers();

protected:
    Renderer() = default;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    // Adds this renderer's draw data to the frame (the render system's arrays).
    virtual void Collect(std::vector<DrawItem>& items, std::vector<BillboardItem>& billboards) = 0;
    void Unlist();
    int m_liveIndex = -1;
    bool m_visible = false;
    bool m_pendingInvisible = false; // disabled while visible: told at the next render step
};

} // namespace bl
