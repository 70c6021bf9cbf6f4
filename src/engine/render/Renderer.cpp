#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"

namespace bl {
namespace {
std::vector<Renderer*>& Live() {
    static std::vector<Renderer*> live;
    return live;
}
} // namespace

std::vector<Ref<Renderer>>& PendingInvisibleRenderers() {
    static std::vector<Ref<Renderer>> pending;
    return pending;
}

Renderer::~Renderer() { Unlist(); }

std::span<Renderer* const> Renderer::LiveRenderers() { return Live(); }

void Renderer::OnEnable() {
    if (m_liveIndex >= 0) return;
    m_liveIndex = int(Live().size());
    Live().push_back(this);
}

void Renderer::OnDisable() {
    Unlist();
    if (m_visible) {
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
    for (size_t i = size_t(m_liveIndex); i < live.size(); ++i) live[i]->m_liveIndex = int(i);
    m_liveIndex = -1;
}

} // namespace bl
