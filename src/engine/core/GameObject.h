#pragma once
// An object in a scene: a Transform, a list of components and child objects.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace bl {

class Scene;

class GameObject : public Object {
public:
    // Creates an active object in `scene` (the active scene when null) or under
    // `parent` (then in the parent's scene, keeping a zero local pose).
    static GameObject* Create(std::string name, Scene* scene = nullptr);
    static GameObject* Create(std::string name, Transform* parent);

    ~GameObject() override;

    Transform* transform() const { return m_transform; }
    Scene* scene() const { return m_scene; }

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    // Reads and assigns as an int. An assignment that changes a layer bumps
    // LayerChanges(), so a cache of many objects' layers (the render step's static
    // array) compares one number per frame instead of reading every object.
    class LayerField {
    public:
        LayerField() = default;
        LayerField(const LayerField&) = delete;
        operator int() const { return m_value; }
        LayerField& operator=(int value) {
            if (value != m_value) {
                m_value = value;
                NoteLayerChange();
            }
            return *this;
        }
        LayerField& operator=(const LayerField& other) { return *this = int(other); }

    private:
        int m_value = 0;
    };
    LayerField layer;
    std::string tag;
    static uint64_t LayerChanges();

    // Adding a Transform subclass (RectTransform) replaces the object's transform
    // and keeps its place in the hierarchy.
    template <class T, class... A> T* AddComponent(A&&... args);
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }
    // Whether any component here listens for visibility callbacks: the render step
    // asks this before it records or delivers a renderer's change, so the objects
    // nobody listens on cost a flag write when they pop in and out of view.
    bool HasVisibilityListeners() const { return m_visibilityListeners > 0; }
    // Bumped whenever any object's HasVisibilityListeners() changes: the headless render
    // step tracks only the renderers of listened objects and re-sorts them on a change.
    static uint64_t VisibilityListenerChanges();

    // Lookup across loaded scenes. Find takes a name or a path "Root/Child" and only
    // sees active objects; the type finders see objects active in the hierarchy.
    static GameObject* Find(std::string_view nameOrPath);
    template <class T> static T* FindObjectOfType(bool includeInactive = false);
    template <class T> static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    // Deferred: the object (or component) is removed at the end of the frame; with a
    // delay, at the end of the frame in which the delay (game time) has passed.
    static void Destroy(Object* object, float delaySeconds = 0);
    // Moves a root object (its whole subtree) into the scene that survives loads.
    static void DontDestroyOnLoad(GameObject* object);

    // Deep copy of a live object and its children. References between objects and
    // components inside the copied subtree point at the copies; others stay.
    static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    friend class Lifecycle;
    friend class Behaviour;
    explicit GameObject(std::string name);
    void ReplaceTransform(std::unique_ptr<Transform> t);
    bool ParentActive() const;
    // Re-derives "active in hierarchy" for this subtree and delivers Awake,
    // OnEnable (parent first) or OnDisable (children first) where it changed.
    void RefreshActivation(bool parentActive);
    static std::vector<GameObject*> AllObjects(bool includeInactive);
    static void NoteLayerChange();
    void AddVisibilityListeners(int delta);

    Transform* m_transform = nullptr;
    Scene* m_scene = nullptr;
    std::size_t m_sceneSlot = 0; // place in the scene's object list
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    int m_visibilityListeners = 0; // components here with ListensForVisibility()
    std::vector<std::unique_ptr<Component>> m_components;
};

// ---- templates ------------------------------------------------------------

template <class T, class... A> T* GameObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    if constexpr (std::is_base_of_v<Transform, T>) {
        auto t = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = t.get();
        ReplaceTransform(std::move(t));
        return raw;
    } else {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<A>(args)...)));
    }
}

template <class T> T* GameObject::GetComponent() const {
    for (auto& c : m_components)
        if (c && !c->IsDestroying())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : m_components)
        if (c && !c->IsDestroying())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : m_transform->Children())
        if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !m_activeInHierarchy) return out;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : m_transform->Children())
        for (auto* t : child->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T> T* GameObject::GetComponentInParent() const {
    for (const Transform* t = m_transform; t; t = t->Parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <class T> T* GameObject::FindObjectOfType(bool includeInactive) {
    for (GameObject* go : AllObjects(includeInactive))
        if (auto* c = go->GetComponent<T>()) return c;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (GameObject* go : AllObjects(includeInactive))
        for (auto* c : go->GetComponents<T>()) out.push_back(c);
    return out;
}

} // namespace bl

#include "engine/core/Component.inl"
