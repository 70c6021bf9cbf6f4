/*
 * Keeps a scene's owned objects and its ordered root transforms in two lists that tolerate null
 * gaps. Release and RemoveRoot leave a gap and count it; Objects and Roots close the gaps before
 * handing out a list. Objects and transforms remember their slot, so each step that shifts entries
 * must renumber them.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace bl {

Scene::~Scene() = default;

namespace {
// Gaps are closed once they make up half of a list, keeping memory bounded when
// nobody reads the list in between.
bool WorthCompacting(std::size_t gaps, std::size_t size) {
    // With 40 gaps, a list of 70 is compacted (80 > 70) but one of 100 is not; the floor of 32
    // spares short lists repeated work.
    return gaps > 32 && gaps * 2 > size;
}
} // namespace

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(m_roots.size() - m_removedRoots);
    for (Transform* t : m_roots)
        if (t) out.push_back(t->gameObject());
    return out;
}

const std::vector<std::unique_ptr<GameObject>>& Scene::Objects() const {
    CompactObjects();
    return m_objects;
}

void Scene::CompactObjects() const {
    if (m_releasedObjects == 0) return;
    std::erase(m_objects, nullptr);
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        m_objects[i]->m_sceneSlot = i;
    m_releasedObjects = 0;
}

void Scene::Adopt(std::unique_ptr<GameObject> go) {
    if (WorthCompacting(m_releasedObjects, m_objects.size())) CompactObjects();
    go->m_scene = this;
    go->m_sceneSlot = m_objects.size();
    m_objects.push_back(std::move(go));
}

std::unique_ptr<GameObject> Scene::Release(GameObject* go) {
    std::size_t slot = go->m_sceneSlot;
    // The remembered slot is only a hint: if it does not hold this object, a linear search
    // decides, and an object not found here yields null.
    if (slot >= m_objects.size() || m_objects[slot].get() != go) {
        auto it = std::find_if(m_objects.begin(), m_objects.end(), [go](auto& p) { return p.get() == go; });
        if (it == m_objects.end()) return nullptr;
        slot = static_cast<std::size_t>(it - m_objects.begin());
    }
    // Moving out leaves a null entry, so the other objects keep their slots.
    auto owned = std::move(m_objects[slot]);
    ++m_releasedObjects;
    owned->m_scene = nullptr;
    return owned;
}

std::vector<Transform*>& Scene::Roots() const {
    if (m_removedRoots > 0) {
        std::erase(m_roots, nullptr);
        m_removedRoots = 0;
        RenumberRoots();
    }
    return m_roots;
}

void Scene::RenumberRoots(std::size_t from) const {
    for (std::size_t i = from; i < m_roots.size(); ++i)
        if (m_roots[i]) m_roots[i]->m_rootSlot = i;
}

void Scene::AddRoot(Transform* t, int index) {
    // A negative index or one past the last live root appends, which needs no gap closing.
    if (index < 0 || index >= RootCount()) {
        if (WorthCompacting(m_removedRoots, m_roots.size())) Roots();
        t->m_rootSlot = m_roots.size();
        m_roots.push_back(t);
        return;
    }
    // Gaps must be closed first, because index counts live roots only. The insert shifts all roots
    // from index on, so those are renumbered.
    auto& roots = Roots();
    roots.insert(roots.begin() + index, t);
    RenumberRoots(static_cast<std::size_t>(index));
}

void Scene::RemoveRoot(Transform* t) {
    std::size_t slot = t->m_rootSlot;
    if (slot >= m_roots.size() || m_roots[slot] != t) {
        auto it = std::find(m_roots.begin(), m_roots.end(), t);
        if (it == m_roots.end()) return;
        slot = static_cast<std::size_t>(it - m_roots.begin());
    }
    m_roots[slot] = nullptr;
    ++m_removedRoots;
}

void Scene::ReplaceRoot(Transform* old, Transform* replacement) {
    std::size_t slot = old->m_rootSlot;
    if (slot >= m_roots.size() || m_roots[slot] != old) {
        auto it = std::find(m_roots.begin(), m_roots.end(), old);
        if (it == m_roots.end()) return;
        slot = static_cast<std::size_t>(it - m_roots.begin());
    }
    // The replacement takes over the same sibling position, so no gap arises.
    m_roots[slot] = replacement;
    replacement->m_rootSlot = slot;
}

} // namespace bl
