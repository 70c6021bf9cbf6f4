/*
 * Combines group settings by walking from an object to the root, skipping groups that are disabled
 * or being destroyed.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

namespace bl {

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
