/*
 * Switches a list of objects on or off together, and can fill that list from the hierarchy below
 * its own object.
 */
#include "game/driving/CarLight.h"

#include "engine/core/Transform.h"

namespace {
void CollectDescendants(bl::Transform* parent, std::vector<bl::Ref<bl::GameObject>>& out) {
    for (bl::Transform* child : parent->Children()) {
        out.emplace_back(child->gameObject());
        CollectDescendants(child, out);
    }
}
} // namespace

void CarLight::Show() {
    for (auto& visual : Visuals)
        if (visual) visual->SetActive(true);
}

void CarLight::Hide() {
    for (auto& visual : Visuals)
        if (visual) visual->SetActive(false);
}

void CarLight::AddAllChildren() {
    // Cleared first so that a repeated call adds no duplicates; entries added by hand are lost.
    Visuals.clear();
    CollectDescendants(transform(), Visuals);
}
