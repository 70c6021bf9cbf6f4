#pragma once
#include "engine/core/GameObject.h"

namespace bl {

namespace detail {
template <class H> bool HasHandler(const GameObject& go) {
    for (auto& c : go.Components()) {
        if (!c || c->IsDestroying() || !c->Enabled()) continue;
        if (dynamic_cast<H*>(c.get())) return true;
    }
    return false;
}
} // namespace detail

template <class H> GameObject* FindEventHandler(GameObject* start) {
    for (GameObject* go = start; go;) {
        if (go->ActiveInHierarchy() && detail::HasHandler<H>(*go)) return go;
        Transform* p = go->transform()->Parent();
        go = p ? p->gameObject() : nullptr;
    }
    return nullptr;
}

template <class H, class F> GameObject* ExecuteHierarchy(GameObject* start, F&& fn) {
    GameObject* go = FindEventHandler<H>(start);
    if (!go) return nullptr;
    Ref<GameObject> keep(go);
    // Index loop: a handler may add components.
    for (size_t i = 0; i < go->Components().size() && keep; ++i) {
        Component* c = go->Components()[i].get();
        if (!c || c->IsDestroying() || !c->Enabled()) continue;
        if (auto* h = dynamic_cast<H*>(c)) fn(*h);
    }
    return go;
}

} // namespace bl
