#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace bl {

Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(m_roots.size());
    for (Transform* t : m_roots) out.push_back(t->gameObject());
    return out;
}

void Scene::Adopt(std::unique_ptr<GameObject> go) {
    go->m_scene = this;
    m_objects.push_back(std::move(go));
}

std::unique_ptr<GameObject> Scene::Release(GameObject* go) {
    auto it = std::find_if(m_objects.begin(), m_objects.end(), [go](auto& p) { return p.get() == go; });
    if (it == m_objects.end()) return nullptr;
    auto owned = std::move(*it);
    m_objects.erase(it);
    owned->m_scene = nullptr;
    return owned;
}

void Scene::AddRoot(Transform* t, int index) {
    if (index < 0 || index >= static_cast<int>(m_roots.size()))
        m_roots.push_back(t);
    else
        m_roots.insert(m_roots.begin() + index, t);
}

void Scene::RemoveRoot(Transform* t) { std::erase(m_roots, t); }

} // namespace bl
