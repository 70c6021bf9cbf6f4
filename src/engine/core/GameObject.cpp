/*
 * Switches objects on and off and delivers the lifecycle callbacks that follow, and also creates,
 * finds, copies and re-homes objects. A change of activation runs through RefreshActivation, which
 * walks the subtree and hands components to Lifecycle; AwakeIfActive must come before UpdateLive
 * there, since a component that was never awoken cannot go live. A new object is given to a scene,
 * which owns it, and its Transform sits in component slot 0. Instantiate builds its copy switched
 * off, redirects references and only then activates it. Destruction is passed to the engine.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <atomic>

#include "engine/core/Behaviour.h"
#include "engine/core/CloneHooks.h"
#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace bl {

namespace {
CloneHooks g_cloneHooks;

void CatchAndLog(const char* what, Component& c, auto&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Errorf("{} of '{}' failed: {}", what, c.gameObject() ? c.gameObject()->name : "", e.what());
    }
}
} // namespace

void SetCloneHooks(CloneHooks hooks) { g_cloneHooks = hooks; }
const CloneHooks& GetCloneHooks() { return g_cloneHooks; }

// ---- lifecycle delivery ---------------------------------------------------

void Lifecycle::AwakeIfActive(Component& c) {
    if (c.m_awoken || !c.m_gameObject || !c.m_gameObject->ActiveInHierarchy()) return;
    // Set before the call, so an Awake that switches its own object off and on does not bring
    // about a second Awake.
    c.m_awoken = true;
    CatchAndLog("Awake", c, [&] { c.Awake(); });
}

void Lifecycle::UpdateLive(Component& c) {
    bool shouldLive = c.m_awoken && c.m_enabled && c.m_gameObject && c.m_gameObject->ActiveInHierarchy() &&
                      !c.m_destroying;
    if (shouldLive == c.m_live) return;
    // Stored before the callbacks, so a nested call from inside OnEnable sees the component as
    // live and can deliver the matching OnDisable.
    c.m_live = shouldLive;
    auto* b = c.m_isBehaviour ? static_cast<Behaviour*>(&c) : nullptr;
    auto& engine = Engine::Current();
    if (shouldLive) {
        if (b) {
            engine.RegisterLive(b);
            engine.QueueStart(b);
        }
        CatchAndLog("OnEnable", c, [&] { c.OnEnable(); });
    } else {
        if (b) engine.UnregisterLive(b);
        CatchAndLog("OnDisable", c, [&] { c.OnDisable(); });
    }
}

void Lifecycle::CallOnDestroy(Component& c) {
    if (!c.m_awoken) return;
    c.m_awoken = false;
    CatchAndLog("OnDestroy", c, [&] { c.OnDestroy(); });
}

bool Lifecycle::IsAwoken(const Component& c) { return c.m_awoken; }

Component* Lifecycle::CloneInto(const Component& c, GameObject& target) { return c.CloneInto(target); }

// ---- GameObject -----------------------------------------------------------

namespace {
// A copy of a transform's child list on one stack shared by every activation in
// progress, so switching objects on and off (pedestrians, traffic) does not touch the
// heap once the stack has grown to the deepest hierarchy. Nested activations (a
// callback switching another object) push above and pop before the outer one reads
// on; entries are read by index because a nested push may move the storage.
class ChildSnapshot {
public:
    explicit ChildSnapshot(const Transform& t) : m_begin(Stack().size()) {
        const auto& children = t.Children();
        Stack().insert(Stack().end(), children.begin(), children.end());
        m_size = children.size();
    }
    // Snapshots must end in the reverse order of their creation, as locals do. An outer copy of 3
    // children holds entries 0 to 2, a nested one of 2 holds 3 and 4, and the end of the nested
    // one shrinks the stack back to 3.
    ~ChildSnapshot() { Stack().resize(m_begin); }
    ChildSnapshot(const ChildSnapshot&) = delete;
    ChildSnapshot& operator=(const ChildSnapshot&) = delete;
    size_t Size() const { return m_size; }
    Transform* operator[](size_t i) const { return Stack()[m_begin + i]; }

private:
    static std::vector<Transform*>& Stack() {
        thread_local std::vector<Transform*> stack;
        return stack;
    }
    size_t m_begin;
    size_t m_size;
};
} // namespace

GameObject::GameObject(std::string n) {
    name = std::move(n);
}

GameObject::~GameObject() {
    // Components go first, the transform (slot 0) last, so a component's destructor
    // may still read its transform.
    for (size_t i = m_components.size(); i-- > 1;) m_components[i].reset();
    m_components.clear();
}

GameObject* GameObject::Create(std::string n, Scene* scene) {
    auto& engine = Engine::Current();
    if (!scene) scene = engine.ActiveScene();
    if (!scene) {
        scene = engine.CreateScene("Untitled");
        engine.SetActiveScene(scene);
    }
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(n)));
    GameObject* go = owned.get();
    auto t = std::make_unique<Transform>();
    t->m_gameObject = go;
    go->m_transform = t.get();
    // Slot 0 must be the Transform: the destructor, ReplaceTransform and CloneTree count on it.
    go->m_components.push_back(std::move(t));
    scene->Adopt(std::move(owned));
    scene->AddRoot(go->m_transform);
    go->m_activeInHierarchy = true;
    Lifecycle::AwakeIfActive(*go->m_transform);
    return go;
}

GameObject* GameObject::Create(std::string n, Transform* parent) {
    GameObject* go = Create(std::move(n), parent ? parent->gameObject()->scene() : nullptr);
    if (parent) go->m_transform->SetParent(parent, false);
    return go;
}

bool GameObject::ParentActive() const {
    Transform* p = m_transform ? m_transform->Parent() : nullptr;
    return p ? p->gameObject()->m_activeInHierarchy : true;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    // Kept even below an inactive parent: RefreshActivation then changes nothing now, and the
    // setting takes effect when the parent is activated.
    m_activeSelf = active;
    RefreshActivation(ParentActive());
}

void GameObject::RefreshActivation(bool parentActive) {
    bool now = parentActive && m_activeSelf && !m_destroying;
    // Children depend on this object only through its m_activeInHierarchy, so an unchanged value
    // ends the walk here. A child whose own switch is off thereby keeps its whole subtree off.
    if (now == m_activeInHierarchy) return;
    if (now) {
        m_activeInHierarchy = true;
        // Index loop: Awake/OnEnable may add components.
        for (size_t i = 0; i < m_components.size(); ++i) {
            Component* c = m_components[i].get();
            if (!c || c->IsDestroying()) continue;
            Lifecycle::AwakeIfActive(*c);
            if (!m_activeInHierarchy) return; // deactivated from inside Awake
            Lifecycle::UpdateLive(*c);
            if (!m_activeInHierarchy) return;
        }
        // The children as they are now: callbacks below may add or remove children.
        const ChildSnapshot children(*m_transform);
        for (size_t i = 0; i < children.Size(); ++i)
            if (m_activeInHierarchy) children[i]->gameObject()->RefreshActivation(true);
    } else {
        const ChildSnapshot children(*m_transform);
        for (size_t i = children.Size(); i-- > 0;)
            children[i]->gameObject()->RefreshActivation(false);
        // Must be cleared before the loop below, because UpdateLive reads it. The children's
        // OnDisable has run by now and still saw this object as active.
        m_activeInHierarchy = false;
        for (size_t i = m_components.size(); i-- > 0;)
            if (m_components[i]) Lifecycle::UpdateLive(*m_components[i]);
        if (Engine::HasCurrent()) Engine::Current().StopTasksOf(*this);
    }
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    if (auto* t = dynamic_cast<Transform*>(component.get())) {
        component.release();
        ReplaceTransform(std::unique_ptr<Transform>(t));
        return t;
    }
    Component* raw = component.get();
    raw->m_gameObject = this;
    if (raw->m_listensForVisibility) AddVisibilityListeners(1); // asked for before it was added
    m_components.push_back(std::move(component));
    if (m_activeInHierarchy) {
        Lifecycle::AwakeIfActive(*raw);
        Lifecycle::UpdateLive(*raw);
    }
    return raw;
}

// Puts a new Transform, such as one of a subclass, in place of the current one. It takes over the
// local pose and the links, and then the pointers to the old one are turned over: in the children,
// in the parent's list (at the same position) or the scene's roots, and in m_transform. Pointers
// to the old Transform kept elsewhere become invalid.
void GameObject::ReplaceTransform(std::unique_ptr<Transform> t) {
    Transform* old = m_transform;
    t->m_gameObject = this;
    t->m_localPosition = old->m_localPosition;
    t->m_localRotation = old->m_localRotation;
    t->m_localScale = old->m_localScale;
    t->m_watched = old->m_watched; // caches watching the object go on watching it
    t->m_parent = old->m_parent;
    t->m_children = std::move(old->m_children);
    for (Transform* c : t->m_children) c->m_parent = t.get();
    if (old->m_parent) {
        auto& sib = old->m_parent->m_children;
        std::replace(sib.begin(), sib.end(), old, t.get());
    } else if (m_scene) {
        m_scene->ReplaceRoot(old, t.get());
    }
    m_transform = t.get();
    t->MarkDirty();
    Transform* raw = t.get();
    // Frees the old Transform, so it must follow the last use of old.
    m_components[0] = std::move(t);
    if (m_activeInHierarchy) Lifecycle::AwakeIfActive(*raw);
}

namespace {
// Change stamps: compared with an earlier reading they show that something changed. Relaxed order
// covers the count itself and does not make the change behind it visible to another thread.
std::atomic<uint64_t> g_layerChanges{0};
std::atomic<uint64_t> g_listenerChanges{0};
} // namespace

uint64_t GameObject::VisibilityListenerChanges() {
    return g_listenerChanges.load(std::memory_order_relaxed);
}

void GameObject::AddVisibilityListeners(int delta) {
    const bool had = m_visibilityListeners > 0;
    m_visibilityListeners += delta;
    // Counts only when the object gains its first listener or loses its last: 0 to 1 and 1 to 0
    // move the counter, 1 to 2 does not.
    if (had != (m_visibilityListeners > 0)) g_listenerChanges.fetch_add(1, std::memory_order_relaxed);
}

uint64_t GameObject::LayerChanges() {
    return g_layerChanges.load(std::memory_order_relaxed);
}

void GameObject::NoteLayerChange() {
    g_layerChanges.fetch_add(1, std::memory_order_relaxed);
}

std::vector<GameObject*> GameObject::AllObjects(bool includeInactive) {
    std::vector<GameObject*> out;
    auto& engine = Engine::Current();
    auto visit = [&](Scene* s) {
        if (!s) return;
        for (auto& go : s->Objects())
            if (!go->IsDestroying() && (includeInactive || go->ActiveInHierarchy())) out.push_back(go.get());
    };
    for (auto& s : engine.Scenes()) visit(s.get());
    visit(engine.PersistentScene());
    return out;
}

GameObject* GameObject::Find(std::string_view path) {
    auto& engine = Engine::Current();
    // "Car/Wheel" splits into "Car", which must be a root, and "Wheel", looked up below it. A
    // plain "Car" leaves rest empty and matches an object at any depth by its whole name. So does
    // "Car/", which then looks for a name with the slash in it.
    std::string_view first = path.substr(0, path.find('/'));
    std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view{};
    auto search = [&](Scene* s) -> GameObject* {
        if (!s) return nullptr;
        if (!rest.empty()) {
            for (GameObject* root : s->GetRootGameObjects())
                if (root->name == first && root->ActiveInHierarchy())
                    if (Transform* t = root->transform()->Find(rest); t && t->gameObject()->ActiveInHierarchy())
                        return t->gameObject();
            return nullptr;
        }
        for (auto& go : s->Objects())
            if (go->name == path && go->ActiveInHierarchy() && !go->IsDestroying()) return go.get();
        return nullptr;
    };
    for (auto& s : engine.Scenes())
        if (auto* go = search(s.get())) return go;
    return search(engine.PersistentScene());
}

void GameObject::Destroy(Object* object, float delaySeconds) {
    if (!object) return;
    Engine::Current().RequestDestroy(object, delaySeconds);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    Transform* root = object->transform()->Root();
    if (root != object->transform())
        Log::Warnf("DontDestroyOnLoad: '{}' is not a root object; its root '{}' is kept instead", object->name,
                   root->gameObject()->name);
    GameObject* go = root->gameObject();
    Scene* persistent = Engine::Current().PersistentScene();
    Scene* from = go->scene();
    if (from == persistent) return;
    from->RemoveRoot(root);
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // Ownership changes hands object by object, while parent and child links stay as they are;
        // only the root is entered in the scene's root list.
        if (auto owned = from->Release(g)) persistent->Adopt(std::move(owned));
        for (Transform* c : g->transform()->Children()) stack.push_back(c->gameObject());
    }
    persistent->AddRoot(root);
}

namespace {
// Copies one object, then its children by recursion. map links source objects and components to
// their copies for the later remap, and copies lists the components to be remapped.
GameObject* CloneTree(const GameObject* src, Transform* parent, Scene* scene, ObjectMap& map,
                      std::vector<Component*>& copies) {
    GameObject* dst = parent ? GameObject::Create(src->name, parent) : GameObject::Create(src->name, scene);
    // Built inactive so nothing wakes up before references are remapped.
    dst->SetActive(false);
    dst->layer = src->layer;
    dst->tag = src->tag;
    map[src] = dst;
    const auto& comps = src->Components();
    for (size_t i = 0; i < comps.size(); ++i) {
        const Component* c = comps[i].get();
        if (!c || c->IsDestroying()) continue;
        if (i == 0) {
            // Transform: a subclass (RectTransform) is copied by its own hook.
            Component* copy = nullptr;
            // The hook may put a new Transform in slot 0, so dst->transform() is read again below
            // and the pose is set after it.
            if (typeid(*c) != typeid(Transform) && GetCloneHooks().copy) copy = GetCloneHooks().copy(*c, *dst);
            auto* st = static_cast<const Transform*>(c);
            dst->transform()->SetLocalPosition(st->LocalPosition());
            dst->transform()->SetLocalRotation(st->LocalRotation());
            dst->transform()->SetLocalScale(st->LocalScale());
            map[c] = copy ? copy : dst->transform();
            if (copy) copies.push_back(copy);
            continue;
        }
        Component* copy = nullptr;
        // The component's own CloneInto goes first and the installed hook second. If neither gives
        // a copy there is no entry in map, so references to the component have nothing to be
        // turned to.
        copy = Lifecycle::CloneInto(*c, *dst);
        if (!copy && GetCloneHooks().copy) copy = GetCloneHooks().copy(*c, *dst);
        if (!copy) {
            Log::Warnf("Instantiate: component {} on '{}' cannot be copied and is left out",
                       c->TypeName().empty() ? typeid(*c).name() : std::string(c->TypeName()), src->name);
            continue;
        }
        // Done while the copy is inactive, so a disabled component gets Awake on activation but no
        // OnEnable.
        copy->SetEnabled(c->Enabled());
        map[c] = copy;
        copies.push_back(copy);
    }
    for (Transform* child : src->transform()->Children()) {
        GameObject* childCopy = CloneTree(child->gameObject(), dst->transform(), scene, map, copies);
        // Only the copy's own switch is restored; its parent is still off, so nothing wakes.
        childCopy->SetActive(child->gameObject()->ActiveSelf());
    }
    return dst;
}
} // namespace

GameObject* GameObject::Instantiate(const GameObject* original, Transform* parent) {
    if (!original) return nullptr;
    ObjectMap map;
    std::vector<Component*> copies;
    Scene* scene = parent ? parent->gameObject()->scene() : Engine::Current().ActiveScene();
    GameObject* root = CloneTree(original, parent, scene, map, copies);
    // CloneTree copied the local pose, which means something else without the original's parent. A
    // child at local x 2 under an unrotated, unscaled parent at x 10 has its copy placed at 12.
    // Scale stays the local one.
    if (!parent) {
        root->transform()->SetPosition(original->transform()->Position());
        root->transform()->SetRotation(original->transform()->Rotation());
    }
    // Waits for the whole tree, since a component may refer to an object copied after it.
    if (GetCloneHooks().remap)
        for (Component* c : copies) GetCloneHooks().remap(*c, map);
    root->SetActive(original->ActiveSelf());
    return root;
}

} // namespace bl
