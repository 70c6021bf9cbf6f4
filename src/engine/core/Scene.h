#pragma once
// A loaded scene: it owns its objects. Scenes are created and loaded by the
// SceneManager (engine/scene); the engine keeps the list of loaded ones.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace bl {

class GameObject;
class Transform;

class Scene {
public:
    explicit Scene(std::string name) : m_name(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return m_name; }
    int Handle() const { return m_handle; }
    bool IsLoaded() const { return m_loaded; }
    // Root objects in sibling order.
    std::vector<GameObject*> GetRootGameObjects() const;
    int RootCount() const { return static_cast<int>(m_roots.size() - m_removedRoots); }
    // Every object of the scene, in creation order (includes inactive ones).
    const std::vector<std::unique_ptr<GameObject>>& Objects() const;
    // Seconds of game time since the scene finished loading.
    double loadedAtTime = 0;

    // Ownership moves between scenes (reparenting, DontDestroyOnLoad); engine use.
    void Adopt(std::unique_ptr<GameObject> go);
    std::unique_ptr<GameObject> Release(GameObject* go);
    void AddRoot(Transform* t, int index = -1);
    void RemoveRoot(Transform* t);

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;

    // The roots in sibling order, without gaps (sibling-index work).
    std::vector<Transform*>& Roots() const;
    // After the order of Roots() changed.
    void RenumberRoots(size_t from = 0) const;
    void ReplaceRoot(Transform* old, Transform* replacement);
    void CompactObjects() const;

    std::string m_name;
    int m_handle = 0;
    bool m_loaded = false;
    // Removal leaves a null slot, closed up lazily: each object and root remembers
    // its slot, so adding and removing are constant time and loading or unloading
    // n objects stays linear. Readers see the lists without gaps.
    mutable std::vector<std::unique_ptr<GameObject>> m_objects;
    mutable std::size_t m_releasedObjects = 0;
    mutable std::vector<Transform*> m_roots;
    mutable std::size_t m_removedRoots = 0;
};

} // namespace bl
