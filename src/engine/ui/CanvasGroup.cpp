#include "engine/ui/CanvasGroup.h"

#include <atomic>

#include "engine/core/GameObject.h"

namespace bl {

namespace {
std::atomic<uint64_t> g_groupChanges{0};
} // namespace

// Made and destroyed: a group comes into (or leaves) an object's components right
// after its constructor (before its destructor), with nothing run in between.
CanvasGroup::CanvasGroup() {
    g_groupChanges.fetch_add(1, std::memory_order_relaxed);
}

CanvasGroup::~CanvasGroup() {
    g_groupChanges.fetch_add(1, std::memory_order_relaxed);
}

uint64_t CanvasGroup::StructureChanges() {
    // Both only grow, so their sum changes whenever either does.
    return g_groupChanges.load(std::memory_order_relaxed) + Transform::ParentChanges();
}

bool CanvasGroup::Chain::AllowsInteraction(const GameObject& go) {
    const uint64_t structure = StructureChanges();
    if (structure != m_structure || &go != m_object || m_count < 0) {
        m_structure = structure;
        m_object = &go;
        m_count = 0;
        for (const Transform* t = go.transform(); t && m_count >= 0; t = t->Parent()) {
            for (auto& c : t->gameObject()->Components()) {
                auto* g = dynamic_cast<const CanvasGroup*>(c.get());
                if (!g) continue;
                if (m_count == kMaxGroups) {
                    m_count = -1;
                    break;
                }
                m_groups[m_count++] = g;
            }
        }
        if (m_count < 0) return CanvasGroup::AllowsInteraction(go);
    }
    // The same rules as the walk, over the groups it would meet, nearest first.
    for (int i = 0; i < m_count; ++i) {
        const CanvasGroup* g = m_groups[i];
        if (!g->Enabled() || g->IsDestroying()) continue;
        if (!g->Interactable) return false;
        if (g->IgnoreParentGroups) return true;
    }
    return true;
}

bool CanvasGroup::AllowsInteraction(const GameObject& go) {
    for (const Transform* t = go.transform(); t; t = t->Parent()) {
        for (auto& c : t->gameObject()->Components()) {
            auto* g = dynamic_cast<const CanvasGroup*>(c.get());
            if (!g || !g->Enabled() || g->IsDestroying()) continue;
            // Checked before IgnoreParentGroups, so a group that ignores its parents can still
            // refuse interaction itself.
            if (!g->Interactable) return false;
            if (g->IgnoreParentGroups) return true;
        }
    }
    return true;
}

float CanvasGroup::GroupAlpha(const GameObject& go) {
    float a = 1;
    for (const Transform* t = go.transform(); t; t = t->Parent()) {
        for (auto& c : t->gameObject()->Components()) {
            auto* g = dynamic_cast<const CanvasGroup*>(c.get());
            if (!g || !g->Enabled() || g->IsDestroying()) continue;
            a *= g->Alpha;
            // The group's own alpha is already included: 0.5 under a 0.5 parent gives 0.5 here,
            // otherwise 0.25.
            if (g->IgnoreParentGroups) return a;
        }
    }
    return a;
}

} // namespace bl
