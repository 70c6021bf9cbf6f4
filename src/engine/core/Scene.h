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
    int RootCount() const { return static_cast<int>(m_roots.size()); }
    // Every object of the scene, in creation order (includes inactive ones).
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return m_objects; }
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

    std::string m_name;
    int m_handle = 0;
    bool m_loaded = false;
    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<Transform*> m_roots;
};

} // namespace bl
