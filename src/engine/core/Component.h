#pragma once
// A piece of behaviour or data attached to a GameObject. Every component gets the
// lifecycle calls; only Behaviours are updated every frame.
#include <string_view>

#include "engine/core/Object.h"

namespace bl {

class GameObject;
class Transform;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return m_gameObject; }
    Transform* transform() const;

    // Component-level enable switch. Enabled and on an active object = "live".
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // The registered type name ("" for components only built in code).
    virtual std::string_view TypeName() const { return {}; }

    // A behaviour that asked for OnBecameVisible/OnBecameInvisible
    // (Behaviour::SetListensForVisibility); false for every other component.
    bool ListensForVisibility() const { return m_listensForVisibility; }

protected:
    Component() = default;

    // Lifecycle (see Engine.h for the frame order):
    // Awake once, when the object first becomes active (at once for active objects);
    // OnEnable/OnDisable whenever "live" changes; OnDestroy once, before removal,
    // only for components that were awoken.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Copies this component's data into a fresh copy for Instantiate of a live
    // object. Registered components are copied through their field table; a code-only
    // component overrides this, or it is left out of the copy.
    virtual Component* CloneInto(GameObject& target) const { return nullptr; }

private:
    friend class GameObject;
    friend class Engine;
    friend class Lifecycle;
    friend class Behaviour;
    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_live = false; // OnEnable delivered and not yet OnDisable
    bool m_listensForVisibility = false;
    // Set by Behaviour's constructor: activation and destruction, which run for every
    // component of every object switched on or off, tell behaviours without a cast.
    bool m_isBehaviour = false;
};

} // namespace bl

